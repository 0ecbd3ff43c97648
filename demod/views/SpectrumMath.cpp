/*
 * Turns a frequency range into FFT bins, transforms a trace and converts the bin powers into bar
 * heights in pixels. The range from SpectrumBinRange steers the later steps: SpectrumPowers leaves
 * scaled powers in the transform object, SpectrumHeights makes levels and heights of them, and
 * SmoothHeights evens the heights out in place. The last bin is inclusive, so an empty range is
 * stored as first > last and has to be tested before a loop. The averages array belongs to the
 * caller and carries levels from one call to the next.
 */
#include "SpectrumMath.h"

#include <cmath>

#include "ovk751rt.h"

SpectrumBins SpectrumBinRange(double minimumHz, double maximumHz, float sampleRate, uint32_t fftLength) {
  SpectrumBins bins;
  const double n1 = static_cast<double>(fftLength) - 1.0;
  const int64_t b0 = static_cast<int64_t>(minimumHz * n1 / sampleRate);
  int64_t b1 = static_cast<int64_t>(maximumHz * n1 / sampleRate);
  // The span is taken before the upper clamps, so bins keep the scale of the requested range. For
  // 0 to 48000 Hz at 48000 Hz and 1024 points it stays 1023 while b1 drops to 511, and the bars
  // fill only the left half.
  int64_t span = b1 - b0;
  if (span <= 0) span = 1;
  const int64_t half = fftLength / 2;
  if (span >= half) b1 = b0 + half - 1;
  if (b1 > half - 1) b1 = half - 1;
  bins.first = static_cast<uint32_t>(b0 < 0 ? 0 : b0);
  // A range entirely above the last bin leaves nothing to compute.
  if (b1 < b0) {
    bins.first = 1;
    bins.last = 0;
  } else {
    bins.last = static_cast<uint32_t>(b1);
  }
  bins.span = static_cast<uint32_t>(span);
  return bins;
}

double SpectrumPowerScale(int32_t sampleBits, uint32_t fftLength) {
  const double fullScale = std::ldexp(1.0, sampleBits) - 1.0;
  const double r = 4.0 / (fullScale * static_cast<double>(fftLength));
  return r * r;
}

float PowerToDb(float power) { return 10.0f * Log10_F32_Fxx(power + 1e-30f); }

int32_t SpectrumBarHeight(float level, const SpectrumScale& scale) {
  // In dB the floor maps to 0 and 0 dB to the full height: -25 dB over a floor of -100 gives 0.75,
  // or 150 of 200 pixels.
  const float f = scale.linear ? (level - scale.linearBottom) / (scale.linearTop - scale.linearBottom)
                               : 1.0f - level / static_cast<float>(scale.dbFloor);
  const float h = f * static_cast<float>(scale.height);
  // The negated test also catches NaN, and the next one keeps the conversion to int32_t in range.
  if (!(h > 0.0f)) return 0;
  if (h >= 2147483647.0f) return 2147483647;
  return static_cast<int32_t>(h);
}

void SpectrumHeights(const float* powers, const SpectrumBins& bins, const SpectrumScale& scale, float* averages,
                     int32_t* heights) {
  if (bins.Empty()) return;
  for (uint32_t k = bins.first; k <= bins.last; ++k) {
    float v = powers[k];
    if (!scale.linear) v = PowerToDb(v);
    if (scale.average) v = scale.weight * v + (1.0f - scale.weight) * averages[k];
    // The level is stored even with averaging off, so switching it on continues from the latest
    // level. The stored value is in dB or linear, whichever scale was in use.
    averages[k] = v;
    heights[k] = SpectrumBarHeight(v, scale);
  }
}

float SmoothingCoefficient(float smoothingHz, float sampleRate) {
  return Exp_Float(-2.0f * 3.14159265358979f * smoothingHz / sampleRate);
}

void SmoothHeights(int32_t* heights, const SpectrumBins& bins, float a) {
  if (bins.Empty()) return;
  const float b = 1.0f - a;
  for (uint32_t k = bins.first + 1; k <= bins.last; ++k)
    heights[k] = static_cast<int32_t>(heights[k] * b + heights[k - 1] * a);
  // The second pass runs back over the result of the first and cancels its shift to the right.
  // With a = 0.5, heights 0, 100, 0 become 0, 50, 25 and then 18, 37, 25.
  for (uint32_t k = bins.last; k-- > bins.first;)
    heights[k] = static_cast<int32_t>(heights[k] * b + heights[k + 1] * a);
}

void SpectrumPowers(KQFFT2Float* fft, const int32_t* samples, uint32_t fftLength, const SpectrumBins& bins,
                    double powerScale) {
  KQFFT2Float_BufferSize(fft, fftLength);
  const uint32_t half = fftLength / 2;
  uint32_t first = 0, last = half - 1;
  // An empty range takes the full transform, so first > last never reaches the bin-range call.
  if (SpectrumNeedsFullTransform(bins, fftLength) || bins.Empty()) {
    KQFFT2Float_Process_32(fft, samples, fftLength);
  } else {
    first = bins.first;
    last = bins.last;
    KQFFT2Float_ProcessBins_32(fft, samples, fftLength, first, last);
  }
  const float g = static_cast<float>(powerScale);
  for (uint32_t k = first; k <= last; ++k) fft->power[k] *= g;
}
