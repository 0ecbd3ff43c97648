// The filters' coefficient banks. The DSP reads each filter from one of two
// banks; the panel designs on its own thread, and the block thread writes
// the new taps into the bank the DSP does not read and then names that bank.
// After a switch the bank rests for eight blocks, so the DSP has surely left
// the old bank before it is overwritten; designs made meanwhile are taken
// together at the end of the rest.
#include <algorithm>
#include <vector>

#include "DemodPanel.h"
#include "KQ_FilterView.h"
#include "SetupDialog.h"

namespace {

constexpr int32_t kBankRestBlocks = 8;
constexpr uint32_t kIfHalfTaps = 192;     // of 383, the centre tap last
constexpr uint32_t kAudioHalfTaps = 128;  // of 255

// Sign-extended taps as the DSP reads them: two words each, low first.
void ToWords(const int32_t* taps, uint32_t count, uint16_t* words) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(taps[i]);
    words[2 * i] = static_cast<uint16_t>(v & 0xFFFF);
    words[2 * i + 1] = static_cast<uint16_t>(v >> 16);
  }
}

}  // namespace

void DemodPanel::HandIfTaps() {
  {
    std::lock_guard<std::mutex> guard(TapsLock);
    for (uint32_t i = 0; i < kIfHalfTaps; ++i) IfTaps[i] = i < IfFir.tapsNum ? IfFir.taps16[i] : 0;
  }
  IfBankPending.exchange(1);
}

void DemodPanel::HandAudioTaps(const int16_t* taps) {
  {
    std::lock_guard<std::mutex> guard(TapsLock);
    for (uint32_t i = 0; i < kAudioHalfTaps; ++i) AudioTaps[i] = taps[i];
  }
  AudioBankPending.exchange(1);
}

// The user's filter of the setup dialog; while the dialog has no filter
// view the runtime designs the mode's stored filter (without de-emphasis).
void DemodPanel::DesignAudioFilterView() {
  if (SetupWindow && SetupWindow->filterView) {
    std::vector<int16_t> taps(std::max<uint32_t>(SetupWindow->filterView->TapsNum(), kAudioHalfTaps), 0);
    SetupWindow->filterView->GetTaps16(taps.data());
    HandAudioTaps(taps.data());
    return;
  }
  const AudioFilterEntry& f = Settings.AudioFilterSettings[Settings.ModeId];
  KQFIR_FIRType(&AudioFir, KQFIR_NONE);
  KQFIR_CutOffLow(&AudioFir, f.BandPass ? f.CutOffLow : 0.0f);
  KQFIR_CutOffHigh(&AudioFir, f.CutOffHigh);
  KQFIR_FIRType(&AudioFir, f.BandPass ? KQFIR_BAND_PASS : KQFIR_LOW_PASS);
  HandAudioTaps(AudioFir.taps16);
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
    const float half = IfFir.cutOffHigh;
    type = KQFIR_BAND_PASS;
    low = static_cast<float>(Settings.CwToneFrequency) - half;
    high = static_cast<float>(Settings.CwToneFrequency) + half;
  }
  // One design for the whole change: no type while the edges move.
  KQFIR_FIRType(&AudioFir, KQFIR_NONE);
  KQFIR_CutOffLow(&AudioFir, low);
  KQFIR_CutOffHigh(&AudioFir, high);
  KQFIR_FIRType(&AudioFir, type);
  HandAudioTaps(AudioFir.taps16);
}

namespace {

struct Bank {
  int32_t& countdown;
  std::atomic<uint8_t>& pending;
  uint8_t& select;
  const int32_t* taps;
  uint32_t count;
  const uint32_t* addresses;
  uint32_t selectAddress;
};

}  // namespace

void DemodPanel::HandOverBanks() {
  Bank banks[2] = {
      {IfBankCountdown, IfBankPending, IfBank, IfTaps, kIfHalfTaps, DspAddrIfCoefficients, DspAddrIfFirBank},
      {AudioBankCountdown, AudioBankPending, AudioBank, AudioTaps, kAudioHalfTaps, DspAddrAudioCoefficients,
       DspAddrAudioFirBank}};
  for (Bank& b : banks) {
    if (b.countdown != 0) {
      --b.countdown;
      continue;
    }
    if (!b.pending.exchange(0)) continue;
    b.select ^= 1;
    uint16_t words[2 * kIfHalfTaps];
    {
      std::lock_guard<std::mutex> guard(TapsLock);
      ToWords(b.taps, b.count, words);
    }
    const uint32_t address = b.addresses[b.select];
    ApiClient.DspWrite(address, words, 2 * b.count);
    WriteDspWord(b.selectAddress, static_cast<int32_t>(address));
    b.countdown = kBankRestBlocks;
  }
}
