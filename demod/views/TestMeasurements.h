#pragma once
// The signal-parameter window's arithmetic: THD by direct correlation, SINAD
// from a power spectrum, the smoothing of both, and the zoom and scroll of
// the shown span.
#include <cstdint>

namespace testsignal {

constexpr double kAudioRate = 16000.0;
constexpr double kTopFrequency = 8000.0;

// Harmonics the THD sums for a tone: trunc(rate / 2f), at most 10.
int32_t HarmonicCount(double tone, double rate);
// THD in percent of the first 256 samples; 0 when there is no power or no
// harmonic.
double Thd(const int16_t* samples, uint32_t count, double tone, double rate);

// The bins SINAD leaves out around the tone (first and last included), kept
// within 0 .. bins - 1 (bins = M / 2).
struct BinRange {
  int32_t first, last;
};
BinRange ToneBins(uint32_t fftLength, double tone);
// SINAD in dB from the power of the M / 2 bins: 100 when nothing but the
// tone is left.
double Sinad(const float* power, uint32_t fftLength, double tone);

// Both read-outs move by 4 % of the distance on every call.
inline double Smooth(double present, double fresh) { return 0.96 * present + 0.04 * fresh; }

// The shown span after a zoom step (-1 in, +1 out, 0 none), kept between
// 2,000 and 8,000 Hz in 1,000 Hz steps.
double ZoomedSpan(double span, int direction);
struct SpanRange {
  double lo, hi;
};
// A span centred on the marker, shifted into 0 .. 8,000 Hz.
SpanRange CentredRange(double span, double marker);
// The marker pulled into a range.
double PullInto(double marker, SpanRange r);
// The display's FFT length for a span: the smallest power of two not below
// trunc(4,000,000 / span).
uint32_t FftLengthForSpan(double span);
// The scroll bar's thumb for a span and track.
uint32_t ThumbLength(double span, int32_t trackLength);

}  // namespace testsignal
