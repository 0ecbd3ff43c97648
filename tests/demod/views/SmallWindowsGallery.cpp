// Part of the views_gallery program, run by hand, not a test: shows the XY
// view and the About box for a look at them on a display
// (--gtest_filter=SmallWindowsGallery.*). The windows are titled "XY scope
// gallery" and "About".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AboutWindow.h"
#include "WindowHarness.h"
#include "XYScopeView.h"

using namespace kqtest;

namespace {

// A Lissajous figure of 3:2 with a phase that turns with the frame.
std::vector<int16_t> Figure(double phase, double amplitude) {
  std::vector<int16_t> xy(2 * 512);
  for (int k = 0; k < 512; ++k) {
    const double t = 2 * 3.14159265358979 * k / 511;
    xy[2 * k] = static_cast<int16_t>(amplitude * std::sin(3 * t + phase));
    xy[2 * k + 1] = static_cast<int16_t>(amplitude * std::sin(2 * t));
  }
  return xy;
}

}  // namespace

TEST(SmallWindowsGallery, ShowXYScopeAndAbout) {
  RootWindow root(460, 250);
  KQ_Window* w = root.get();
  w->SetText("XY scope gallery");
  MoveWindow(w->handle, 0, 0, 460, 250, TRUE);
  auto* scale = new XYScopeView(w, 10, 10, 205, 105);
  scale->AddStyle(XYS_SCALE);
  auto* grid = new XYScopeView(w, 230, 10, 205, 205);
  grid->AddStyle(XYS_GRID | XYS_SCALE);
  grid->SetGridColor(0x006000);
  grid->SetTraceColor(0x00FFFF);
  auto* plain = new XYScopeView(w, 10, 125, 205, 90);
  for (XYScopeView* v : {scale, grid, plain}) v->Show(SW_SHOW);
  auto* about = new AboutWindow(nullptr);
  about->Show(SW_SHOW);
  for (int i = 0; i < 100; ++i) {
    const auto xy = Figure(i / 20.0, 30000);
    for (XYScopeView* v : {scale, grid, plain}) v->SetSamples16(xy.data(), 512);
    Pump(60);
  }
  about->Close();
  Pump(20);
}
