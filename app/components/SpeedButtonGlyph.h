#pragma once
// The drawn glyphs of the speed button: arrows, stop, pause, fast forward
// and rewind, as runs of pixels inside a square of a x a pixels whose
// top-left corner is (px, py).
#include <vector>

#include "vcl/Types.h"

enum TQDButtonKind {
  qdbkNone,
  qdbkLeftArrow,
  qdbkRightArrow,
  qdbkUpArrow,
  qdbkDownArrow,
  qdbkStop,
  qdbkPause,
  qdbkFastForward,
  qdbkRewind,
  qdbkShortLeftArrow,
  qdbkShortRightArrow
};

// The glyph as rectangles one pixel wide (columns) or high (rows) that
// together cover its pixels; runs may overlap. The short arrows reach one
// column past the square on the right.
std::vector<TRect> GlyphRuns(TQDButtonKind Kind, int A, int Px, int Py);
