#pragma once
// The main window started on one simulated receiver inside a test's child
// process, after the posted demodulator start (which finds none unless the
// plug-in folder has one) has given the active VFO back to the receiver.
#include <gtest/gtest.h>

#include "SimReceivers.h"
#include "StartupChild.h"
#include "TmyFrequencyEdit.h"
#include "vcltest/SeamFakes.h"

namespace formtest {

struct Started {
  explicit Started(const char* Serial, bool WithDemodulator = false) {
    Devices({Serial});
    boxes.Answer(IDOK);  // no calibration file in this folder
    r = CreateMainWindow();
    EXPECT_TRUE(r.EventSet && !r.Form->OpenFailed);
    if (!WithDemodulator) boxes.Answer(IDOK);  // no demodulator plug-in
    MSG m;
    while (PeekMessageA(&m, w().Handle(), WM_START_DEMODULATOR, WM_START_DEMODULATOR, PM_REMOVE)) DispatchMessageA(&m);
  }
  ~Started() { RunUntilClosed(r.Form, true); }
  TK7formParts& w() { return *r.Form; }
  void Tune(int64_t F) { w().myFrequencyEdit1->SetValue(F); }
  int64_t Freq() { return w().K7->GetFreq(); }
  vcltest::MessageBoxResponder boxes;
  StartResult r;
};

}  // namespace formtest
