#pragma once
// The arithmetic of the spectrum plot, kept apart from the drawing so that
// bin ranges and bar heights can be checked on their own.
#include <cstdint>

#include "KQFFT2Float.h"

// Bins b0 .. b1 of an N-point transform cover the shown frequency range;
// span (at least 1) is the divisor that maps bin k to its column.
struct SpectrumBins {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t span = 1;
  bool Empty() const { return first > last; }
};

SpectrumBins SpectrumBinRange(double minimumHz, double maximumHz, float sampleRate, uint32_t fftLength);

// Few shown bins are cheaper through the bin-range transform.
inline bool SpectrumNeedsFullTransform(const SpectrumBins& bins, uint32_t fftLength) {
  return fftLength / 12 < bins.span;
}

// (4 / ((2^bits - 1) * N))^2: a full-scale sine centred on a bin reads the
// window's coherent gain. Computed in double: 2^32 - 1 does not fit 32 bits.
double SpectrumPowerScale(int32_t sampleBits, uint32_t fftLength);

// How one bin's power becomes a bar height.
struct SpectrumScale {
  bool linear = false;        // power itself instead of dB
  bool average = false;       // exponential average with the stored value
  float weight = 0.5f;        // weight of the new value
  int32_t dbFloor = -100;     // bottom of the dB axis (negative)
  float linearBottom = 0.0f;  // linear axis, bottom < top
  float linearTop = 1.0f;
  int32_t height = 0;  // usable pane height H
};

// dB of a power; 0 gives -300 dB.
float PowerToDb(float power);

// Height in pixels (at least 0, not capped at H) of a level in dB or linear.
int32_t SpectrumBarHeight(float level, const SpectrumScale& scale);

// Levels of bins first .. last into heights, updating the stored averages.
void SpectrumHeights(const float* powers, const SpectrumBins& bins, const SpectrumScale& scale, float* averages,
                     int32_t* heights);

// Zero-phase one-pole smoothing across bins, a = exp(-2 pi f / rate).
float SmoothingCoefficient(float smoothingHz, float sampleRate);
void SmoothHeights(int32_t* heights, const SpectrumBins& bins, float a);

// Transforms one trace of N int32 samples into scaled bin powers in
// fft->power: the full transform or only the shown bins.
void SpectrumPowers(KQFFT2Float* fft, const int32_t* samples, uint32_t fftLength, const SpectrumBins& bins,
                    double powerScale);

// Column of bin k in a plot of the given width: bins first .. first + span
// spread over columns 0 .. width - 1.
inline int32_t BinColumn(uint32_t k, const SpectrumBins& bins, int32_t width) {
  return static_cast<int32_t>((static_cast<int64_t>(k) - bins.first) * (width - 1) / bins.span);
}

// Panes stacked in a plot of height h: each pitch rows high, of which
// height rows are drawn into (one row between panes stays empty).
struct PaneLayout {
  int32_t count = 1;
  int32_t pitch = 0;
  int32_t height = 0;  // below 1: too small to plot
};

inline PaneLayout PanesFor(int32_t plotHeight, uint32_t panes) {
  PaneLayout p;
  p.count = panes < 1 ? 1 : static_cast<int32_t>(panes);
  p.pitch = (plotHeight + 1) / p.count;
  p.height = p.pitch - 2;
  return p;
}
