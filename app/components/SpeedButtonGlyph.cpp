#include "SpeedButtonGlyph.h"

namespace {

int Half(int k) { return k / 2; }

// Column x from row y0 to row y1, both included; nothing when empty.
void Column(std::vector<TRect>& runs, int x, int y0, int y1) {
  if (y0 <= y1) runs.push_back(TRect(x, y0, x + 1, y1 + 1));
}

// A triangle pointing left or right: for column counter k the column
// Place(k) spans the rows that narrow by one every second column.
template <class F>
void Triangle(std::vector<TRect>& runs, int a, int py, F Place) {
  for (int k = 0; k < a; ++k) Column(runs, Place(k), py + Half(k), py + a - 1 - Half(k));
}

// The up and down arrows: rows narrowing by one pixel on each side; Row(i)
// places row i.
template <class F>
void Chevron(std::vector<TRect>& runs, int a, int px, F Row) {
  for (int i = 0; i <= a / 2 && i <= (a - 1) / 2; ++i) runs.push_back(TRect(px + i, Row(i), px + a - i, Row(i) + 1));
}

}  // namespace

std::vector<TRect> GlyphRuns(TQDButtonKind Kind, int A, int Px, int Py) {
  std::vector<TRect> runs;
  if (A <= 0) return runs;
  const int a = A, b = a / 2;
  switch (Kind) {
    case qdbkLeftArrow: Triangle(runs, a, Py, [&](int k) { return Px + a - 1 - k; }); break;
    case qdbkRightArrow: Triangle(runs, a, Py, [&](int k) { return Px + k; }); break;
    case qdbkUpArrow: Chevron(runs, a, Px, [&](int i) { return Py + a - a / 4 - i - 1; }); break;
    case qdbkDownArrow: Chevron(runs, a, Px, [&](int i) { return Py + a / 4 + i; }); break;
    case qdbkStop: runs.push_back(TRect(Px, Py, Px + a, Py + a)); break;
    case qdbkPause:
      // Columns in the outer thirds, by real division (k < a/3 or k >= 2a/3).
      for (int k = 0; k < a; ++k)
        if (3 * k < a || 3 * k >= 2 * a) Column(runs, Px + k, Py, Py + a - 1);
      break;
    case qdbkFastForward:
      Triangle(runs, a, Py, [&](int k) { return Px + Half(k); });
      Triangle(runs, a, Py, [&](int k) { return Px + Half(k) + b; });
      break;
    case qdbkRewind:
      Triangle(runs, a, Py, [&](int k) { return Px + a - 1 - Half(k); });
      Triangle(runs, a, Py, [&](int k) { return Px + b - Half(k); });
      break;
    case qdbkShortLeftArrow: Triangle(runs, a, Py, [&](int k) { return Px + a - Half(k); }); break;
    case qdbkShortRightArrow: Triangle(runs, a, Py, [&](int k) { return Px + Half(k); }); break;
    case qdbkNone: break;
  }
  return runs;
}
