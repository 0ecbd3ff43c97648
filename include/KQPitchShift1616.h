#pragma once
// The runtime library's frequency shifter (OVK751RT): moves every component of
// a real 16-bit signal by shift Hz (single sideband: the analytic signal from
// a Hilbert FIR of tapsNum taps, turned by the shift). Components that would
// land below 0 Hz fold back, so callers high-pass first. The output lags the
// input by (tapsNum - 1) / 2 samples.
#include <cstdint>

#include "ovk751rt.h"

struct KQPitchShift1616 {
  uint32_t bufferSize;  // samples per processed block
  float samplingRate;   // Hz
  uint32_t tapsNum;     // odd; an even count is raised by one
  float shift;          // Hz; callers may write it at any time
  void* state;          // the runtime's own
};

// Builds in the caller's storage, or in a new block when p is null:
// 48,000 Hz, 255 taps, block 1, shift 0.
OVKRT KQPitchShift1616* KQPitchShift1616_Construct(KQPitchShift1616* p);
OVKRT void KQPitchShift1616_Destruct(KQPitchShift1616* p, int freeIt);
OVKRT void KQPitchShift1616_BufferSize(KQPitchShift1616* p, uint32_t samples);
OVKRT void KQPitchShift1616_SamplingRate(KQPitchShift1616* p, float hz);
OVKRT void KQPitchShift1616_TapsNum(KQPitchShift1616* p, uint32_t taps);
OVKRT void KQPitchShift1616_Shift(KQPitchShift1616* p, float hz);
// Shifts count input samples of which every step-th is taken (step 0 counts
// as 1) into count / step output samples; out may be in. Returns the number
// written.
OVKRT uint32_t KQPitchShift1616_Process_16_16(KQPitchShift1616* p, const int16_t* in, int16_t* out, uint32_t count,
                                              uint32_t step);
