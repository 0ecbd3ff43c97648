#pragma once
// The toolkit's own 32 x 32 mouse cursors. One handle per shape is shared by
// every KQ_Cursor of that shape and destroyed with the last of them.
#include <windows.h>

#include <cstdint>

#include "KQ_Object.h"

enum KQ_CursorShape : int32_t {
  KQ_CURSOR_ARC_DOWN = 0,  // curved double arrow, arc open upwards
  KQ_CURSOR_ARC_UP = 1,    // the same mirrored
  KQ_CURSOR_MOVE = 2,
  KQ_CURSOR_COLUMN_SPLIT = 3,
  KQ_CURSOR_ROW_SPLIT = 4,
  KQ_CURSOR_SIZE_WE = 5,
  KQ_CURSOR_SIZE_NS = 6,
  KQ_CURSOR_SIZE_NWSE = 7,
  KQ_CURSOR_SIZE_NESW = 8,
  KQ_CURSOR_HAND = 9,
};

struct KQ_CursorEntry {
  int32_t hotX, hotY;
  uint8_t andMask[128];  // 32 rows of 4 bytes, most significant bit leftmost
  uint8_t xorMask[128];
  HCURSOR handle;
  int32_t refCount;
};

extern KQ_CursorEntry CursorTable[10];

class KQ_Cursor : public KQ_Object {
 public:
  explicit KQ_Cursor(int32_t shape);
  ~KQ_Cursor() override;

  HCURSOR handle = nullptr;
  int32_t index = 0;
};

// The shared cursors, alive from toolkit start-up to shutdown.
extern KQ_Cursor* CursorHand;
extern KQ_Cursor* CursorMove;
extern KQ_Cursor* CursorRowSplit;
extern KQ_Cursor* CursorColumnSplit;
extern KQ_Cursor* CursorSizeNS;
extern KQ_Cursor* CursorSizeWE;
extern KQ_Cursor* CursorSizeNWSE;
extern KQ_Cursor* CursorSizeNESW;

void CreateSharedCursors();
void DestroySharedCursors();
