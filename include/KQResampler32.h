#pragma once
// The runtime library's sample-rate converter (OVK751RT): a windowed-sinc
// interpolator whose cut-off sits below the lower of the two Nyquist rates.
// Streams carry over from call to call; the output lags the input by about
// half the filter length.
#include <cstdint>

#include "ovk751rt.h"

struct KQResampler32 {
  float inRate;             // Hz
  float outRate;            // Hz
  float quality;            // phase resolution of the filter table, a fraction of a sample (0.0025 .. 0.0625)
  int32_t taps;             // filter length in input samples
  uint32_t bufferSize;      // input samples per ProcessIn block
  int16_t* output;          // the samples of the last ProcessIn
  uint32_t outputCapacity;  // samples the output has room for
  uint32_t outputCount;     // samples of the last ProcessIn
  void* state;              // the runtime's own
};

// Builds in the caller's storage, or in a new block when r is null:
// 48,000 to 48,000 Hz, quality 0.01, 127 taps, block 256.
OVKRT KQResampler32* KQResampler32_Construct(KQResampler32* r);
OVKRT void KQResampler32_Destruct(KQResampler32* r, int freeIt);
// Sets the rates and the filter and starts a new stream. Rates that are not
// positive keep the old ones; taps are kept within 8 .. 1024.
OVKRT void KQResampler32_Setup(KQResampler32* r, float inRate, float outRate, float quality, int32_t taps);
// Sizes the output for blocks of this many input samples, so ProcessIn need
// not allocate.
OVKRT void KQResampler32_BufferSize(KQResampler32* r, uint32_t samples);
// Takes count mono input samples and leaves every output sample that is ready
// in r->output; returns their number (also in r->outputCount).
OVKRT uint32_t KQResampler32_ProcessIn_16_16(KQResampler32* r, const int16_t* in, uint32_t count);
// The number of input frames that the next ProcessOut call of outFrames
// frames will take; 0xFFFFFFFF when more than that (the ratio is taken
// within 1,024 either way).
OVKRT uint32_t KQResampler32_InSamples(KQResampler32* r, uint32_t outFrames);
// Makes count output samples (count / channels interleaved frames) from the
// input frames that InSamples names for them; returns count, or 0 (and
// makes nothing) when InSamples names 0xFFFFFFFF.
OVKRT uint32_t KQResampler32_ProcessOut_16_16(KQResampler32* r, int16_t* out, const int16_t* in, uint32_t count,
                                              uint32_t channels);
// The same for unsigned 8-bit samples (128 = silence); count in bytes.
OVKRT uint32_t KQResampler32_ProcessOut_8_8(KQResampler32* r, uint8_t* out, const uint8_t* in, uint32_t count,
                                            uint32_t channels);
