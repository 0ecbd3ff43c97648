/*
 * Draws the cursor shapes in code and shares one system handle among all KQ_Cursor objects of a
 * shape. The first constructor call fills the masks of the whole CursorTable: BuildShape draws
 * white pixels into a Shape, and Write turns them into AND and XOR masks. A handle is created when
 * a shape is first used, counted in its table entry and destroyed when the count falls to zero.
 * The masks stay, so the handle can be made again later.
 */
#include "KQ_Cursor.h"

#include <cmath>
#include <cstdlib>

#include "Toolkit.h"

// The hot spots must match the drawn shapes. Entry 0 has its at y 27 because the arc's lowest
// point, 13 + 13.5 = 26.5, rounds to 27, and entry 9 has (8, 2), the middle of the fingertip's top
// row.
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
  // Pixels off the grid are dropped, so the drawing methods need no clipping of their own.
  void Dot(int px, int py) {
    if (px >= 0 && px < 32 && py >= 0 && py < 32) white_[py][px] = true;
  }
  // Bresenham's line with both ends included, in any direction. dy is kept negative so that one
  // error term serves both axes: (0, 0) to (3, 1) sets (0, 0), (1, 0), (2, 1) and (3, 1).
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
  // A filled arrow head: tip at (tx, ty), pointing along (dx, dy), len
  // pixels deep and 2 * half wide at its base.
  void Head(double tx, double ty, double dx, double dy, double len, double half) {
    const double norm = std::sqrt(dx * dx + dy * dy);
    dx /= norm, dy /= norm;
    const double bx = tx - dx * len, by = ty - dy * len;
    const double ax = bx - dy * half, ay = by + dx * half;
    const double cx = bx + dy * half, cy = by - dx * half;
    for (int py = 0; py < 32; ++py)
      for (int px = 0; px < 32; ++px)
        if (Inside(px, py, tx, ty, ax, ay, cx, cy)) Dot(px, py);
  }
  // A double arrow from (x0, y0) to (x1, y1) with a shaft two pixels wide.
  void DoubleArrow(int x0, int y0, int x1, int y1) {
    Line(x0, y0, x1, y1);
    if (x0 == x1) Line(x0 + 1, y0, x1 + 1, y1);
    else if (y0 == y1) Line(x0, y0 + 1, x1, y1 + 1);
    else Line(x0 + 1, y0, x1 + 1, y1);
    const bool diagonal = x0 != x1 && y0 != y1;
    // A straight shaft covers two pixel rows or columns, such as 15 and 16, so the heads are
    // centred on 15.5.
    const double off = x0 == x1 ? 0.5 : 0.0, offY = y0 == y1 ? 0.5 : 0.0;
    Head(x1 + off, y1 + offY, x1 - x0, y1 - y0, diagonal ? 7 : 6, diagonal ? 6 : 5);
    Head(x0 + off, y0 + offY, x0 - x1, y0 - y1, diagonal ? 7 : 6, diagonal ? 6 : 5);
  }
  // White is AND 0 with XOR 1, and the untouched background is AND 1 with XOR 0, which leaves the
  // screen as it is. Pixel (10, 3) is bit 0x20 of byte 3 * 4 + 1 = 13. Bits are only ever set, so
  // the masks must be zero beforehand.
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
  // A cross product whose sign tells on which side of the line through a and b the point lies;
  // zero is on the line.
  static double Side(double px, double py, double ax, double ay, double bx, double by) {
    return (px - bx) * (ay - by) - (ax - bx) * (py - by);
  }
  // Inside means that no two sides disagree in sign, so the corners may come in either turning
  // order and edge points count as inside.
  static bool Inside(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
    const double d1 = Side(px, py, ax, ay, bx, by), d2 = Side(px, py, bx, by, cx, cy),
                 d3 = Side(px, py, cx, cy, ax, ay);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  }
  bool white_[32][32] = {};
};

void Arc(Shape& s, bool openUpwards) {
  // Part of a ring whose outermost point is the hot spot; the two ends turn
  // into heads pointing back up (or down) along the ring.
  const double sign = openUpwards ? 1 : -1;
  const double cx = 16, cy = openUpwards ? 13 : 17.5, radius = 13.5;
  constexpr double kPi = 3.14159265358979;
  for (int a = -55; a <= 55; ++a) {
    const double t = a * kPi / 180.0;
    // Half-pixel steps from 12.5 to 13.5 make the band solid after rounding.
    for (double r = radius - 1; r <= radius + 0.01; r += 0.5)
      s.Dot(static_cast<int>(std::lround(cx + r * std::sin(t))),
            static_cast<int>(std::lround(cy + sign * r * std::cos(t))));
  }
  for (int side = -1; side <= 1; side += 2) {
    // The tip sits at 70 degrees, past the arc's end at 55. A head 7 deep reaches back nearly 30
    // degrees at this radius, so its base overlaps the arc.
    const double t = side * 70 * kPi / 180.0;
    const double tx = cx + radius * std::sin(t), ty = cy + sign * radius * std::cos(t);
    // The tangent, pointing away from the middle of the arc.
    s.Head(tx, ty, side * std::cos(t), -sign * std::sin(t) * side, 7, 5);
  }
}

// The case numbers are the KQ_CursorShape values and the indexes of CursorTable, so all three must
// change together.
void BuildShape(int index, KQ_CursorEntry& entry) {
  Shape s;
  switch (index) {
    case 0: Arc(s, true); break;
    case 1: Arc(s, false); break;
    case 2:
      s.DoubleArrow(3, 15, 28, 15);
      s.DoubleArrow(15, 3, 15, 28);
      break;
    case 3:
      s.DoubleArrow(4, 15, 27, 15);
      s.Box(13, 6, 13, 25);
      s.Box(18, 6, 18, 25);
      break;
    case 4:
      s.DoubleArrow(15, 4, 15, 27);
      s.Box(6, 13, 25, 13);
      s.Box(6, 18, 25, 18);
      break;
    case 5: s.DoubleArrow(4, 15, 27, 15); break;
    case 6: s.DoubleArrow(15, 4, 15, 27); break;
    case 7: s.DoubleArrow(7, 7, 24, 24); break;
    case 8: s.DoubleArrow(24, 7, 7, 24); break;
    case 9:
      s.Box(7, 2, 9, 16);     // the raised finger, its tip at the hot spot
      s.Box(10, 10, 12, 16);  // three bent fingers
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

// shape indexes the table unchecked and must be 0 to 9. If CreateCursor fails, handle stays null
// and the next cursor of this shape tries again.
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
// This list and kSharedShapes are paired by position, so an entry added to or moved in one needs
// the same change in the other, and both loops below count on eight.
KQ_Cursor** const kSharedOrder[] = {&CursorHand,   &CursorMove,   &CursorRowSplit, &CursorColumnSplit,
                                    &CursorSizeNS, &CursorSizeWE, &CursorSizeNWSE, &CursorSizeNESW};
const int32_t kSharedShapes[] = {KQ_CURSOR_HAND,    KQ_CURSOR_MOVE,    KQ_CURSOR_ROW_SPLIT, KQ_CURSOR_COLUMN_SPLIT,
                                 KQ_CURSOR_SIZE_NS, KQ_CURSOR_SIZE_WE, KQ_CURSOR_SIZE_NWSE, KQ_CURSOR_SIZE_NESW};
}  // namespace

void CreateSharedCursors() {
  // Overwrites the pointers without deleting old cursors, so a second call must wait for
  // DestroySharedCursors.
  for (int i = 0; i < 8; ++i) *kSharedOrder[i] = new KQ_Cursor(kSharedShapes[i]);
}

void DestroySharedCursors() {
  for (int i = 7; i >= 0; --i) {
    delete *kSharedOrder[i];
    *kSharedOrder[i] = nullptr;
  }
}
