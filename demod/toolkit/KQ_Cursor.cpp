#include "KQ_Cursor.h"

#include <cmath>
#include <cstdlib>

#include "Toolkit.h"

KQ_CursorEntry CursorTable[10] = {
    {16, 27, {}, {}, nullptr, 0}, {16, 4, {}, {}, nullptr, 0},  {16, 16, {}, {}, nullptr, 0},
    {16, 16, {}, {}, nullptr, 0}, {16, 16, {}, {}, nullptr, 0}, {16, 16, {}, {}, nullptr, 0},
    {16, 16, {}, {}, nullptr, 0}, {16, 16, {}, {}, nullptr, 0}, {16, 16, {}, {}, nullptr, 0},
    {8, 2, {}, {}, nullptr, 0},
};

KQ_Cursor* CursorHand = nullptr;
KQ_Cursor* CursorMove = nullptr;
KQ_Cursor* CursorRowSplit = nullptr;
KQ_Cursor* CursorColumnSplit = nullptr;
KQ_Cursor* CursorSizeNS = nullptr;
KQ_Cursor* CursorSizeWE = nullptr;
KQ_Cursor* CursorSizeNWSE = nullptr;
KQ_Cursor* CursorSizeNESW = nullptr;

namespace {

// The shapes are drawn as white figures on a 32 x 32 grid; the masks then
// get a one-pixel black outline around every white pixel.
class Shape {
 public:
  void Dot(int px, int py) {
    if (px >= 0 && px < 32 && py >= 0 && py < 32) white_[py][px] = true;
  }
  void Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Dot(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Box(int left, int top, int right, int bottom) {
    for (int py = top; py <= bottom; ++py) Line(left, py, right, py);
  }
  // An arrow head with its tip at (tx, ty) pointing along (ux, uy), a unit
  // step of -1, 0 or 1 per axis; size rows deep.
  void Head(int tx, int ty, int ux, int uy, int size) {
    for (int d = 0; d < size; ++d) {
      const int cx = tx - ux * d, cy = ty - uy * d;
      // Perpendicular to (ux, uy).
      Line(cx - uy * d, cy + ux * d, cx + uy * d, cy - ux * d);
      if (ux != 0 && uy != 0) Line(cx - uy * d, cy, cx, cy - ux * d), Line(cx + uy * d, cy, cx, cy + ux * d);
    }
  }
  // A double arrow from (x0, y0) to (x1, y1) along the unit step (ux, uy).
  void DoubleArrow(int x0, int y0, int x1, int y1, int ux, int uy) {
    Line(x0, y0, x1, y1);
    Head(x1, y1, ux, uy, 5);
    Head(x0, y0, -ux, -uy, 5);
  }
  void Write(KQ_CursorEntry& entry) const {
    for (int py = 0; py < 32; ++py) {
      for (int px = 0; px < 32; ++px) {
        const int byte = py * 4 + px / 8;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (px % 8));
        if (white_[py][px]) {
          entry.xorMask[byte] |= bit;
        } else if (NearWhite(px, py)) {
          // black: AND 0, XOR 0
        } else {
          entry.andMask[byte] |= bit;
        }
      }
    }
  }

 private:
  bool NearWhite(int px, int py) const {
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        const int qx = px + ox, qy = py + oy;
        if (qx >= 0 && qx < 32 && qy >= 0 && qy < 32 && white_[qy][qx]) return true;
      }
    return false;
  }
  bool white_[32][32] = {};
};

void Arc(Shape& s, bool openUpwards) {
  // Half a ring around the hot spot's column, ends pointing up (or down).
  const int cy = openUpwards ? 14 : 17;
  const int sign = openUpwards ? 1 : -1;
  for (int a = -60; a <= 60; ++a) {
    const double t = a * 3.14159265358979 / 180.0;
    const int px = 16 + static_cast<int>(12 * std::sin(t));
    const int py = cy + sign * static_cast<int>(12 * std::cos(t));
    s.Dot(px, py);
    s.Dot(px, py - sign);
  }
  const int endY = cy + sign * 6;
  s.Head(5, endY - sign * 3, -1, -sign, 5);
  s.Head(27, endY - sign * 3, 1, -sign, 5);
}

void BuildShape(int index, KQ_CursorEntry& entry) {
  Shape s;
  switch (index) {
    case 0: Arc(s, true); break;
    case 1: Arc(s, false); break;
    case 2:
      s.DoubleArrow(4, 16, 28, 16, 1, 0);
      s.DoubleArrow(16, 4, 16, 28, 0, 1);
      break;
    case 3:
      s.DoubleArrow(5, 16, 27, 16, 1, 0);
      s.Box(14, 7, 14, 25);
      s.Box(18, 7, 18, 25);
      break;
    case 4:
      s.DoubleArrow(16, 5, 16, 27, 0, 1);
      s.Box(7, 14, 25, 14);
      s.Box(7, 18, 25, 18);
      break;
    case 5: s.DoubleArrow(5, 16, 27, 16, 1, 0); break;
    case 6: s.DoubleArrow(16, 5, 16, 27, 0, 1); break;
    case 7: s.DoubleArrow(8, 8, 24, 24, 1, 1); break;
    case 8: s.DoubleArrow(24, 8, 8, 24, -1, 1); break;
    case 9:
      s.Box(7, 2, 9, 16);    // the raised finger, its tip at the hot spot
      s.Box(10, 10, 12, 16); // three bent fingers
      s.Box(13, 11, 15, 16);
      s.Box(16, 12, 18, 17);
      s.Box(4, 13, 6, 19);   // thumb
      s.Box(6, 16, 18, 25);  // palm
      break;
    default: break;
  }
  s.Write(entry);
}

void BuildMasks() {
  static bool built = false;
  if (built) return;
  built = true;
  for (int i = 0; i < 10; ++i) BuildShape(i, CursorTable[i]);
}

}  // namespace

KQ_Cursor::KQ_Cursor(int32_t shape) : index(shape) {
  BuildMasks();
  KQ_CursorEntry& entry = CursorTable[index];
  if (!entry.handle)
    entry.handle = CreateCursor(ModuleHandle, entry.hotX, entry.hotY, 32, 32, entry.andMask, entry.xorMask);
  ++entry.refCount;
  handle = entry.handle;
}

KQ_Cursor::~KQ_Cursor() {
  KQ_CursorEntry& entry = CursorTable[index];
  if (--entry.refCount == 0 && entry.handle) {
    DestroyCursor(entry.handle);
    entry.handle = nullptr;
  }
}

namespace {
KQ_Cursor** const kSharedOrder[] = {&CursorHand,   &CursorMove,   &CursorRowSplit, &CursorColumnSplit,
                                    &CursorSizeNS, &CursorSizeWE, &CursorSizeNWSE, &CursorSizeNESW};
const int32_t kSharedShapes[] = {KQ_CURSOR_HAND,    KQ_CURSOR_MOVE,    KQ_CURSOR_ROW_SPLIT,  KQ_CURSOR_COLUMN_SPLIT,
                                 KQ_CURSOR_SIZE_NS, KQ_CURSOR_SIZE_WE, KQ_CURSOR_SIZE_NWSE, KQ_CURSOR_SIZE_NESW};
}  // namespace

void CreateSharedCursors() {
  for (int i = 0; i < 8; ++i) *kSharedOrder[i] = new KQ_Cursor(kSharedShapes[i]);
}

void DestroySharedCursors() {
  for (int i = 7; i >= 0; --i) {
    delete *kSharedOrder[i];
    *kSharedOrder[i] = nullptr;
  }
}
