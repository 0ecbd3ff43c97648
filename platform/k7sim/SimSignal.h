#pragma once
// The simulated demodulator program's signal: an IF carrier with its
// modulation and noise, made block after block with its phases kept, and the
// program's demodulation of it to 16,000 Hz audio.
#include <cstdint>

#include "k7simdsp.h"

class SimSignalModel {
 public:
  void Set(const SimSignal& signal);
  // 768 IF samples at 48,000 Hz.
  void MakeIf(int16_t* out);
  // 256 audio samples at 16,000 Hz from 768 IF samples, by demodulator
  // kind (AM 0 and 1, sideband 2 and 3, FM 4), before the volume.
  void Demodulate(const int16_t* ifSamples, uint16_t kind, int16_t* audio);
  uint16_t NoiseWord() const { return static_cast<uint16_t>(signal_.noise); }

 private:
  SimSignal signal_{};
  double carrierPhase_ = 0, tonePhase_ = 0, mixPhase_ = 0;
  double dc_ = 0;
  bool dcValid_ = false;
  double lastI_ = 1, lastQ_ = 0;
  double boxI_[4] = {}, boxQ_[4] = {};
  uint32_t boxAt_ = 0;
  uint32_t seed_ = 12345;
};
