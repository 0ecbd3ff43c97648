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
  uint32_t bufferSize;  // samples per processed block
  uint32_t tapBits;     // 16 for KQFIR1616, 32 for KQFIR3232
  union {
    int16_t* taps16;  // KQFIR1616: 1.0 = 32768 (Q15), at most 32767
    int32_t* taps32;  // KQFIR3232: 1.0 = 2^31 (Q31), at most 2^31 - 1
  };
  void* state;  // the runtime's own: the samples of the last blocks
};
// 16-bit taps.
using KQFIR1616 = KQFIR;
// 32-bit taps.
using KQFIR3232 = KQFIR;

// Builds in the caller's storage, or in a new block when fir is null:
// no type, 48,000 Hz, 256 taps, cut-offs 0.
OVKRT KQFIR* KQFIR1616_Construct(KQFIR* fir);
OVKRT KQFIR* KQFIR3232_Construct(KQFIR* fir);
// Frees the taps, and the object itself when freeIt is non-zero.
OVKRT void KQFIR_Destruct(KQFIR* fir, int freeIt);
// The usual block length (input samples); processing a longer block still
// works, but grows the object's buffer inside the call.
OVKRT void KQFIR_BufferSize(KQFIR* fir, uint32_t samples);
OVKRT void KQFIR_FIRType(KQFIR* fir, int32_t type);
OVKRT void KQFIR_SamplingRate(KQFIR* fir, float hz);
// At least 1 tap; a new count forgets the filter's past samples.
OVKRT void KQFIR_TapsNum(KQFIR* fir, uint32_t taps);
// Cut-offs are kept within 0 .. half the sampling rate.
OVKRT void KQFIR_CutOffLow(KQFIR* fir, float hz);
OVKRT void KQFIR_CutOffHigh(KQFIR* fir, float hz);
// Loads tapsNum float taps (1.0 = full scale, clamped) in place of a design.
OVKRT void KQFIR_LoadTaps(KQFIR* fir, const float* taps);

// Filters count 16-bit input samples of which every step-th belongs to the
// filtered channel (in[0], in[step], ...), keeping every decimation-th
// result; the filter's past samples and its decimation phase carry over
// from block to block. out may be in. Returns the number of samples written:
// count / step / decimation, one more now and then when a block does not
// divide evenly. Step and decimation 0 count as 1.
OVKRT uint32_t KQFIR1616_Process_16_16(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                                       uint32_t decimation);
OVKRT uint32_t KQFIR3232_Process_16_16(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                                       uint32_t decimation);
