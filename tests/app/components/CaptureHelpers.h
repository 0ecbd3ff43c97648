#pragma once
// Reading back what the components drew: the host window (with its
// windowless and windowed children) painted into a memory surface, and the
// box around the pixels of a region that differ from a background.
#include <windows.h>

#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace capturetest {

inline void Capture(TWinControl* control, DibSurface& surface) { control->PaintTo(surface.dc(), 0, 0); }

inline COLORREF Rgb(TColor color) { return ColorToRGB(color); }

// The smallest rectangle holding every pixel of Area whose colour is not
// Background; empty when there is none.
inline TRect InkBox(const DibSurface& s, const TRect& Area, COLORREF Background) {
  TRect box(Area.right, Area.bottom, Area.left, Area.top);
  for (int y = Area.top; y < Area.bottom; ++y)
    for (int x = Area.left; x < Area.right; ++x) {
      if (s.at(x, y) == Background) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  return box.IsEmpty() ? TRect() : box;
}

}  // namespace capturetest
