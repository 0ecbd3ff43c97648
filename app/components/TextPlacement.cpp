/*
 * Turns alignment and layout values into DrawText flags by indexing small tables, so each table
 * must keep the order of its enum.
 */
#include "TextPlacement.h"

UINT AlignmentTextFlags(TAlignment Alignment) {
  static const UINT horizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  return horizontal[Alignment];
}

UINT CaptionTextFlags(TAlignment Alignment, TTextLayout Layout, bool Abbreviate) {
  static const UINT vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  UINT flags = DT_SINGLELINE | AlignmentTextFlags(Alignment) | vertical[Layout];
  if (Abbreviate) flags |= DT_END_ELLIPSIS;
  return flags;
}
