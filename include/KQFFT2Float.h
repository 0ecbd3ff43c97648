#pragma once
// The runtime library's FFT of 16-bit samples (OVK751RT).
//
// Any length of 2 or more works (mixed radix). The transform leaves, for the
// bins 0 .. length/2 - 1, the real and imaginary outputs and the power
// re^2 + im^2 of the windowed, un-normalised transform: a full-scale sine
// (amplitude 32767) centred on a bin gives (32767 * length / 2 * g)^2 there,
// g being the window's coherent gain.
//
// Sign convention: X[k] = sum x[n] e^(-2 pi i n k / length). A cosine centred
// on bin k gives re > 0 and im = 0 there, a sine re = 0 and im < 0, so the Re/Im
// phase of a signal is its phase relative to a cosine.
#include <cstdint>

#include "ovk751rt.h"

// Window types and their coherent gain.
enum KQFFT_Window : int32_t {
  KQFFT_WINDOW_RECTANGULAR = 0,      // 1.0
  KQFFT_WINDOW_HAMMING = 1,          // 0.54
  KQFFT_WINDOW_BLACKMAN = 2,         // 0.42
  KQFFT_WINDOW_BLACKMAN_HARRIS = 3,  // 0.35875
  KQFFT_WINDOW_HANN = 4,             // 0.5
};

struct KQFFT2Float {
  uint32_t length;     // transform length
  int32_t windowType;  // KQFFT_Window
  float* power;        // length / 2 bins
  float* re;           // length / 2 bins
  float* im;           // length / 2 bins
  void* state;         // the runtime's own
};

// Builds in the caller's storage, or in a new block when fft is null.
OVKRT KQFFT2Float* KQFFT2Float_Construct(KQFFT2Float* fft);
// Frees the buffers, and the object itself when freeIt is non-zero.
OVKRT void KQFFT_Destruct(KQFFT2Float* fft, int freeIt);
// Sets the length (below 2 becomes 2); the resulting length is fft->length.
OVKRT void KQFFT2Float_BufferSize(KQFFT2Float* fft, uint32_t length);
OVKRT void KQFFT_WindowType(KQFFT2Float* fft, int32_t type);
// Transforms count samples (fewer than the length are padded with zeros,
// more are cut) into the bin arrays.
OVKRT void KQFFT2Float_Process_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count);
OVKRT void KQFFT2Float_Process_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count);
// The same for a range of bins; fills at least firstBin .. lastBin.
OVKRT void KQFFT2Float_ProcessBins_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count, uint32_t firstBin,
                                      uint32_t lastBin);
OVKRT void KQFFT2Float_ProcessBins_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count, uint32_t firstBin,
                                      uint32_t lastBin);
