#pragma once
// The look shared by the toolkit's data views (grid, list box): black, with
// the small default font and a sunken frame.
#include "KQ_Window.h"

inline void ApplySunkenLook(KQ_Window* w) {
  w->SetBackgroundColor(0x000000);
  w->font.SetHeight(-11);
  w->font.SetWeight(400);
  w->SetFrameStyle(1);
  w->SetFrameColor(0x404040);
  w->SetBorderSize(2);
}
