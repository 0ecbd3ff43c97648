/*
 * None of these structs adds a data member, so each keeps the layout of its Win32 record and can
 * be passed where that record is expected.
 */
#pragma once
// Points, rectangles and sizes: the Win32 records with constructors and the
// few helpers drawing code uses.
#include <windows.h>

struct TPoint : POINT {
  TPoint() : POINT{0, 0} {}
  TPoint(LONG X, LONG Y) : POINT{X, Y} {}
  TPoint(const POINT& p) : POINT(p) {}
  bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TSize : SIZE {
  TSize() : SIZE{0, 0} {}
  TSize(LONG Cx, LONG Cy) : SIZE{Cx, Cy} {}
};

struct TRect : RECT {
  TRect() : RECT{0, 0, 0, 0} {}
  TRect(LONG L, LONG T, LONG R, LONG B) : RECT{L, T, R, B} {}
  TRect(const RECT& r) : RECT(r) {}
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  // The right and bottom edges lie outside: Rect(0, 0, 10, 10) contains (9, 9) but not (10, 9).
  bool Contains(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

inline TPoint Point(LONG X, LONG Y) { return TPoint(X, Y); }
inline TRect Rect(LONG Left, LONG Top, LONG Right, LONG Bottom) { return TRect(Left, Top, Right, Bottom); }
// Takes a size where Rect takes the far corner: Bounds(10, 20, 30, 40) has right 40 and bottom 60.
inline TRect Bounds(LONG Left, LONG Top, LONG Width, LONG Height) {
  return TRect(Left, Top, Left + Width, Top + Height);
}
