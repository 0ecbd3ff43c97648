/*
 * Turns a TColor into a COLORREF; negative values name system colours, so 0x80000005 asks for
 * system colour 5.
 */
#include "vcl/Colors.h"

COLORREF ColorToRGB(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return static_cast<COLORREF>(Color) & 0xFFFFFF;
}
