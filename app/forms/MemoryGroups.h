#pragma once
// The memory groups as the dialogs show them: group g (1..16) is bit 16 - g
// of a channel's group word, and each block of four groups has its colour.
#include <cstdint>

#include "vcl/Colors.h"

constexpr int MEMORY_GROUPS = 16;

constexpr uint32_t MemoryGroupBit(int Group) { return 1u << (MEMORY_GROUPS - Group); }

// The colour of a group that is set (bright) or not set (dark).
inline TColor MemoryGroupColor(int Group, bool Set) {
  static const TColor bright[4] = {clRed, clBlue, clLime, clYellow};
  static const TColor dark[4] = {clMaroon, clNavy, clGreen, clOlive};
  const int block = (Group - 1) / 4;
  return Set ? bright[block] : dark[block];
}
