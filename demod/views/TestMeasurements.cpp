/*
 * Measures distortion and noise of a test tone and does the arithmetic for zooming and placing the
 * shown span. Thd correlates the samples with the tone and its harmonics, while Sinad works on a
 * finished power spectrum and leaves out the bins that ToneBins picks. The span helpers take and
 * return plain values, so the caller holds the current span and marker.
 */
#include "TestMeasurements.h"

#include <cmath>

namespace testsignal {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kThdSamples = 256;
}  // namespace

int32_t HarmonicCount(double tone, double rate) {
  if (tone <= 0) return 0;
  // Only harmonics up to half the rate count: at 16000 Hz a 3000 Hz tone has 2, and a 10000 Hz
  // tone has none.
  const double h = std::trunc(rate / (2 * tone));
  return h > 10 ? 10 : static_cast<int32_t>(h);
}

double Thd(const int16_t* samples, uint32_t count, double tone, double rate) {
  const int32_t harmonics = HarmonicCount(tone, rate);
  if (harmonics == 0) return 0.0;
  const uint32_t n = count < kThdSamples ? count : kThdSamples;
  double all = 0, first = 0;
  for (int32_t k = 1; k <= harmonics; ++k) {
    // The phase step per sample of harmonic k. The sums need no scaling by n, because only their
    // ratio is used.
    const double w = 2 * kPi * k * tone / rate;
    double c = 0, s = 0;
    for (uint32_t i = 0; i < n; ++i) {
      c += samples[i] * std::cos(i * w);
      s += samples[i] * std::sin(i * w);
    }
    const double p = c * c + s * s;
    if (k == 1) first = p;
    all += p;
  }
  // With one harmonic the two sums are the same number, but with extended
  // precision their difference may come out a hair below zero.
  const double rest = all - first;
  if (all <= 0 || rest <= 0) return 0.0;
  // The divisor includes the fundamental, so powers of 99 and 1 give 10 percent.
  return 100.0 * std::sqrt(rest / all);
}

BinRange ToneBins(uint32_t fftLength, double tone) {
  const int32_t bins = static_cast<int32_t>(fftLength / 2);
  // A 1000 Hz tone in 512 points falls on bin 32, which leaves out bins 26 to 40.
  const auto c = static_cast<int32_t>(std::trunc(fftLength * tone / kAudioRate));
  BinRange r{c - 6, c + 8};
  if (r.first < 0) r.first = 0;
  if (r.last > bins - 1) r.last = bins - 1;
  return r;
}

double Sinad(const float* power, uint32_t fftLength, double tone) {
  const uint32_t bins = fftLength / 2;
  double total = 0;
  for (uint32_t k = 0; k < bins; ++k) total += power[k];
  double rest = total;
  const BinRange r = ToneBins(fftLength, tone);
  for (int32_t k = r.first; k <= r.last; ++k) rest -= power[k];
  // This also covers a silent spectrum and a remainder that rounding pushed below zero.
  if (rest <= 0) return 100.0;
  return 10.0 * std::log10(total / rest);
}

double ZoomedSpan(double span, int direction) {
  if (direction < 0 && span > 2000) return span - 1000;
  if (direction > 0 && span < 8000) return span + 1000;
  return span;
}

SpanRange CentredRange(double span, double marker) {
  SpanRange r{marker - span / 2, marker + span / 2};
  if (r.lo < 0) {
    // The upper end must move before lo is overwritten: a 4000 Hz span around 1000 Hz goes from
    // -1000..3000 to 0..4000.
    r.hi -= r.lo;
    r.lo = 0;
  } else if (r.hi > kTopFrequency) {
    r.lo = kTopFrequency - (r.hi - r.lo);
    r.hi = kTopFrequency;
  }
  return r;
}

double PullInto(double marker, SpanRange r) {
  if (marker < r.lo) return r.lo;
  if (marker > r.hi) return r.hi;
  return marker;
}

uint32_t FftLengthForSpan(double span) {
  // A span of 3000 Hz gives 1333 and so 2048 points; a span of zero or less takes the longest
  // length, 65536.
  const double target = span > 0 ? std::trunc(4000000.0 / span) : 65536;
  uint32_t n = 1;
  while (n < target && n < 65536) n <<= 1;
  return n;
}

uint32_t ThumbLength(double span, int32_t trackLength) {
  const auto s = static_cast<uint32_t>(span);
  return s * static_cast<uint32_t>(trackLength) / 8000u;
}

}  // namespace testsignal
