#pragma once
// The runtime library's notch filter (OVK751RT): a second-order IIR notch
// with zeros on the unit circle at frequency, its -3 dB width width Hz and
// unity gain far from it. The caller writes the three settings directly; the
// next block designs for them.
#include <cstdint>

#include "ovk751rt.h"

struct KQNotchFilter2 {
  float samplingRate;  // Hz
  float frequency;     // Hz; 0 or at least half the rate: no notch
  float width;         // Hz; 0: no notch
  float designed[3];   // the settings the coefficients are for
  double b0, b1, b2, a1, a2;
  double x1, x2, y1, y2;
};

// Builds in the caller's storage, or in a new block when n is null:
// 48,000 Hz, no notch.
OVKRT KQNotchFilter2* KQNotchFilter2_Construct(KQNotchFilter2* n);
OVKRT void KQNotchFilter2_Destruct(KQNotchFilter2* n, int freeIt);
// Filters count samples in place.
OVKRT void KQNotchFilter2_Process16(KQNotchFilter2* n, int16_t* samples, uint32_t count);
