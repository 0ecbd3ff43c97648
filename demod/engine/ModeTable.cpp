/*
 * Holds the mode rows in button order and finds a row by linear search, so a row's index doubles
 * as its button number.
 */
#include "ModeTable.h"

const ModeRow ModeTable[kModeRows] = {
    {{'A', 'M', 0, 0}, 0, 0, 1, 1, 0},   {{'A', 'M', 'S', 0}, 2, 1, 8, 8, 1},  {{'L', 'S', 'B', 0}, 5, 3, 4, 4, 2},
    {{'U', 'S', 'B', 0}, 4, 3, 5, 5, 3}, {{'D', 'S', 'B', 0}, 3, 1, 13, 9, 1}, {{'I', 'S', 'B', 0}, 6, 2, 14, 10, 4},
    {{'C', 'W', 0, 0}, 7, 3, 0, 0, 3},   {{'F', 'M', 0, 0}, 8, 4, 2, 2, 5},
};

int RowOfModeId(int32_t modeId) {
  for (int i = 0; i < kModeRows; ++i)
    if (ModeTable[i].modeId == modeId) return i;
  return -1;
}

// Host mode 13 gives row 4, DSB; its alternate code 9 gives -1.
int RowOfHostMode(int32_t hostMode) {
  for (int i = 0; i < kModeRows; ++i)
    if (ModeTable[i].hostMode == hostMode) return i;
  return -1;
}
