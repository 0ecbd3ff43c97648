// Part of the demod_engine_gallery program, run by hand, not a test: the
// panel on a simulated PCI receiver sending an AM signal 2 kHz above the IF
// centre, then with a narrower bandwidth, then FM with little and with much
// noise, each for OVK_GALLERY_MS milliseconds (default 8000), for a look on
// a display (--gtest_filter=BlockEngineGallery.*).
#include <cstdio>

#include "GalleryTime.h"
#include "KQ_NumEdit.h"
#include "SimPanelFixture.h"

namespace simpanel {
namespace {

using BlockEngineGallery = SimPanelTest;

TEST_F(BlockEngineGallery, PciSignals) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  const unsigned ms = ovktest::GalleryMs(8000);
  SetWindowPos(panel->handle, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  panel->ModeButtons[0]->SetDown(1);  // AM
  panel->SetDemodMode(nullptr);
  SimSignal am{2000, 6000, kSimModAm, 50, 0, 1000, 20};
  SimDemodSignal(kPci, &am);
  SimDemodAutoRun(kPci, 16);
  std::printf("AM, bandwidth %g Hz\n", panel->IfBandwidthEdit->value);
  ovktest::PumpFor(ms);
  panel->IfBandwidthEdit->SetValue(3000);
  panel->OnIfBandwidthEdit(panel->IfBandwidthEdit, 3000);
  std::printf("AM, bandwidth %g Hz\n", panel->IfBandwidthEdit->value);
  ovktest::PumpFor(ms);
  panel->ModeButtons[7]->SetDown(1);  // FM
  panel->SetDemodMode(nullptr);
  for (int32_t noise : {810, 8100}) {
    SimSignal fm{2000, 6000, kSimModFm, 0, 3000, 1000, noise};
    SimDemodSignal(kPci, &fm);
    std::printf("FM, noise word %d\n", noise);
    ovktest::PumpFor(ms);
  }
  SimDemodAutoRun(kPci, 0);
}

}  // namespace
}  // namespace simpanel
