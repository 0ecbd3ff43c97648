// The demodulator's sample blocks: IF and audio to the client's callbacks,
// the IF spectrum peak and the DSP's measurements.
#include <algorithm>
#include <cmath>

#include "DemodDsp.h"
#include "Demodulator.h"
#include "KQFFT2Float.h"
#include "KQFIR.h"

using namespace demod;

namespace {

constexpr uint32_t kLastBlock = 5;
constexpr uint32_t kFftStartsAbove = 3327;
constexpr uint32_t kWrapAbove = 4095;
constexpr uint32_t kMeasurementWords = 6;

// The largest power within the IF filter's passband around the IF centre.
void UpdateSpectrumPeak(RADIO_SLOT* slot) {
  auto* fft = static_cast<KQFFT2Float*>(slot->demod.fft);
  const double fc = static_cast<KQFIR*>(slot->demod.ifFir)->cutOffHigh;
  KQFFT2Float_Process_16(fft, slot->demod.ifSamples, kFftLength);
  // One bin is 48000 / 4096 = 11.72 Hz wide. With a cutoff of 2500 Hz the band runs from 9500 to
  // 14500 Hz, so lo is 810 and hi is 1237, which the loop leaves out.
  const auto lo = static_cast<int32_t>((kIfCentreHz - fc) * kFftLength / kIfRate);
  const auto hi = static_cast<int32_t>((fc + kIfCentreHz) * kFftLength / kIfRate);
  float peak = 0.0f;
  for (int32_t k = std::max(lo, 0); k < std::min<int32_t>(hi, fft->length / 2); ++k)
    peak = std::max(peak, fft->power[k]);
  slot->demod.spectrumPeak = static_cast<float>(peak * 16.0 / (65534.0 * std::ldexp(1.0, 40)));
}

void ReadMeasurements(RADIO_SLOT* slot) {
  uint16_t w[kMeasurementWords];
  // A short read keeps the figures of the previous block.
  if (ReadWords(slot, kMeasurements, w, kMeasurementWords) != kMeasurementWords) return;
  const double unit = kAudioRate / 65536.0;
  // Low word first, in units of 1/65536 Hz: 6553600 gives a tuning error of 100 Hz.
  const auto error32 = static_cast<int32_t>(static_cast<uint32_t>(w[2]) | static_cast<uint32_t>(w[3]) << 16);
  const auto error = static_cast<int32_t>(error32 / static_cast<double>(kAudioRate) * kAudioRate / 65536.0);
  slot->demod.tuneError = error;
  // Two zero words would divide by zero, so the last depth stays. Words of 1000 and 3000 give 2000
  // * 1000 / 4000 = 500, a depth of 50.
  if (w[0] != 0 || w[1] != 0) {
    const int32_t ratio = (static_cast<int32_t>(w[1]) - w[0]) * 1000 / (static_cast<int32_t>(w[1]) + w[0]);
    slot->demod.amDepth = static_cast<int32_t>(ratio * 0.1);
  }
  const auto lo = static_cast<int16_t>(static_cast<int32_t>(static_cast<int16_t>(w[4]) * unit));
  const auto hi = static_cast<int16_t>(static_cast<int32_t>(static_cast<int16_t>(w[5]) * unit));
  // The larger distance from the tuning error: lo = -3100, hi = 3000 and error = 100 give 3200.
  slot->demod.fmDeviation = std::max(hi - error, error - lo);
}

// Steps shared by both receivers once the IF samples are at the write index.
void ProcessIf(RADIO_SLOT* slot) {
  uint32_t& w = slot->demod.sampleIndex;
  // Here w is still the start of the block just stored. The transform reads the buffer from index
  // 0, so it waits until the write index is near the end.
  if (w > kFftStartsAbove) UpdateSpectrumPeak(slot);
  // The client gets a pointer into the slot's own buffer, which later blocks overwrite.
  if (DEMOD_STREAM_CALLBACK cb = slot->demod.ifCallback)
    cb(slot->demod.ifUser, slot->demod.ifSamples + w, kIfSamples * sizeof(int16_t), kIfRate);
  w += kIfSamples;
  if (w > kWrapAbove) w = 0;
}

void DeliverAudio(RADIO_SLOT* slot, const int16_t* audio) {
  if (DEMOD_STREAM_CALLBACK cb = slot->demod.audioCallback)
    cb(slot->demod.audioUser, audio, kAudioSamples * sizeof(int16_t), kAudioRate);
}

}  // namespace

void ProcessDemodBlock(RADIO_SLOT* slot, const int16_t* audio) {
  ProcessIf(slot);
  DeliverAudio(slot, audio);
  ReadMeasurements(slot);
}

void __stdcall DemodDspCallback(void* user) {
  RADIO_SLOT* slot = SlotFromHandle(HandleFromUser(user));
  if (!slot) return;
  const uint16_t b = ReadWord(slot, kBlockMailbox);
  // A block that arrives while the demodulator stops is only acknowledged.
  if (slot->advancedOn && b >= 1 && b <= kLastBlock) {
    // The samples must be at the write index before ProcessDemodBlock, which advances it.
    ReadWords(slot, IfBlock(b), reinterpret_cast<uint16_t*>(slot->demod.ifSamples + slot->demod.sampleIndex),
              kIfSamples);
    int16_t audio[kAudioSamples] = {};
    // Without an audio client the transfer is skipped and the block stays silent.
    if (slot->demod.audioCallback) ReadWords(slot, AudioBlock(b), reinterpret_cast<uint16_t*>(audio), kAudioSamples);
    ProcessDemodBlock(slot, audio);
  }
  // Clearing the mailbox comes last, after the block's words have been copied out.
  WriteWord(slot, kBlockMailbox, 0);
}
