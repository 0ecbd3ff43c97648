// The audio filter's design on the panel's thread: the user's filter of the
// setup dialog, or the mode's band from the controls. The taps go to the
// block engine, which hands them to the DSP's banks (BlockEngineBanks.cpp).
#include <algorithm>
#include <vector>

#include "DemodPanel.h"
#include "KQ_FilterView.h"
#include "SetupDialog.h"

namespace {

constexpr uint32_t kAudioHalfTaps = 128;  // of 255

}  // namespace

// The user's filter of the setup dialog; while the dialog has no filter
// view the runtime designs the mode's stored filter (without de-emphasis).
void DemodPanel::DesignAudioFilterView() {
  if (SetupWindow && SetupWindow->filterView) {
    std::vector<int16_t> taps(std::max<uint32_t>(SetupWindow->filterView->TapsNum(), kAudioHalfTaps), 0);
    SetupWindow->filterView->GetTaps16(taps.data());
    Engine.HandAudioTaps(taps.data());
    return;
  }
  const AudioFilterEntry& f = Settings.AudioFilterSettings[Settings.ModeId];
  KQFIR_FIRType(&Engine.AudioFir, KQFIR_NONE);
  KQFIR_CutOffLow(&Engine.AudioFir, f.BandPass ? f.CutOffLow : 0.0f);
  KQFIR_CutOffHigh(&Engine.AudioFir, f.CutOffHigh);
  KQFIR_FIRType(&Engine.AudioFir, f.BandPass ? KQFIR_BAND_PASS : KQFIR_LOW_PASS);
  Engine.HandAudioTaps(Engine.AudioFir.taps16);
}

void DemodPanel::DesignAudioFir(float cutOff) {
  if (AudioFilterButton && AudioFilterButton->down) {
    DesignAudioFilterView();
    return;
  }
  const bool audioPlayback = PlayButton && PlayButton->down && !(IfButton && IfButton->down);
  int32_t type = KQFIR_LOW_PASS;
  float low = 0.0f, high = audioPlayback ? 7500.0f : cutOff;
  if (!audioPlayback && Settings.ModeId == kModeCw) {
    const float half = Engine.IfFir.cutOffHigh;
    type = KQFIR_BAND_PASS;
    low = static_cast<float>(Settings.CwToneFrequency) - half;
    high = static_cast<float>(Settings.CwToneFrequency) + half;
  }
  // One design for the whole change: no type while the edges move.
  KQFIR_FIRType(&Engine.AudioFir, KQFIR_NONE);
  KQFIR_CutOffLow(&Engine.AudioFir, low);
  KQFIR_CutOffHigh(&Engine.AudioFir, high);
  KQFIR_FIRType(&Engine.AudioFir, type);
  Engine.HandAudioTaps(Engine.AudioFir.taps16);
}
