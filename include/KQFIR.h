#pragma once
// The runtime library's FIR filters (OVK751RT): a filter object designs its
// own taps for its type, cut-offs, sampling rate and tap count (windowed
// sinc, Blackman window) whenever one of them changes while its type is not
// 0. Type 0 keeps the taps as they are, so setting the type to 0 and back
// designs anew.
#include <cstdint>

#include "ovk751rt.h"

enum KQFIR_Type : int32_t {
  KQFIR_NONE = 0,
  KQFIR_LOW_PASS = 1,
  KQFIR_HIGH_PASS = 2,
  KQFIR_BAND_PASS = 3,
  KQFIR_BAND_STOP = 4,
};

// One record for the filter kinds; the kind fixes the width of the taps.
struct KQFIR {
  int32_t firType;     // KQFIR_Type
  float cutOffLow;     // Hz
  float cutOffHigh;    // Hz
  float samplingRate;  // Hz
  uint32_t tapsNum;
  uint32_t bufferSize; // samples per processed block
  uint32_t tapBits;    // 16 for KQFIR1616
  union {
    int16_t* taps16;   // KQFIR1616: 1.0 = 32767 (Q15)
    int32_t* taps32;
  };
};
// 16-bit taps.
using KQFIR1616 = KQFIR;

// Builds in the caller's storage, or in a new block when fir is null:
// no type, 48,000 Hz, 256 taps, cut-offs 0.
OVKRT KQFIR* KQFIR1616_Construct(KQFIR* fir);
// Frees the taps, and the object itself when freeIt is non-zero.
OVKRT void KQFIR_Destruct(KQFIR* fir, int freeIt);
OVKRT void KQFIR_BufferSize(KQFIR* fir, uint32_t samples);
OVKRT void KQFIR_FIRType(KQFIR* fir, int32_t type);
OVKRT void KQFIR_SamplingRate(KQFIR* fir, float hz);
// At least 1 tap.
OVKRT void KQFIR_TapsNum(KQFIR* fir, uint32_t taps);
// Cut-offs are kept within 0 .. half the sampling rate.
OVKRT void KQFIR_CutOffLow(KQFIR* fir, float hz);
OVKRT void KQFIR_CutOffHigh(KQFIR* fir, float hz);
// Loads tapsNum float taps (1.0 = full scale, clamped) in place of a design.
OVKRT void KQFIR_LoadTaps(KQFIR* fir, const float* taps);
