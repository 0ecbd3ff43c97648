// The runtime's frequency shifter: x cos(phi) - H{x} sin(phi), H being a
// windowed Hilbert FIR, which moves the positive frequencies by the shift.
#include "KQPitchShift1616.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "SampleHistory.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct ShiftState {
  std::vector<double> hilbert;   // odd-offset taps only are non-zero
  ovkrt::SampleHistory samples;  // the last tapsNum - 1 inputs, then the block
  double phase = 0.0;
};

ShiftState* State(KQPitchShift1616* p) { return static_cast<ShiftState*>(p->state); }

// h[m] = 2 / (pi m) for odd m, Blackman-windowed: H{cos} = sin.
void Design(KQPitchShift1616* p) {
  ShiftState& s = *State(p);
  const uint32_t n = p->tapsNum;
  const int32_t centre = static_cast<int32_t>(n - 1) / 2;
  s.hilbert.assign(n, 0.0);
  for (uint32_t k = 0; k < n && n > 1; ++k) {
    const int32_t m = static_cast<int32_t>(k) - centre;
    if (m % 2 == 0) continue;
    const double x = kTwoPi * k / (n - 1);
    const double window = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    s.hilbert[k] = 2.0 / (std::numbers::pi * m) * window;
  }
  s.samples.Reset(n - 1, p->bufferSize);
}

}  // namespace

KQPitchShift1616* KQPitchShift1616_Construct(KQPitchShift1616* p) {
  if (!p) p = new KQPitchShift1616;
  *p = KQPitchShift1616{1, 48000.0f, 255, 0.0f, new ShiftState};
  Design(p);
  return p;
}

void KQPitchShift1616_Destruct(KQPitchShift1616* p, int freeIt) {
  if (!p) return;
  delete State(p);
  *p = KQPitchShift1616{};
  if (freeIt) delete p;
}

void KQPitchShift1616_BufferSize(KQPitchShift1616* p, uint32_t samples) {
  p->bufferSize = std::max<uint32_t>(samples, 1);
  State(p)->samples.Reserve(p->bufferSize);
}

void KQPitchShift1616_SamplingRate(KQPitchShift1616* p, float hz) {
  if (hz > 0.0f) p->samplingRate = hz;
}

void KQPitchShift1616_TapsNum(KQPitchShift1616* p, uint32_t taps) {
  taps = std::max<uint32_t>(taps, 1) | 1;
  if (taps == p->tapsNum) return;
  p->tapsNum = taps;
  Design(p);
}

void KQPitchShift1616_Shift(KQPitchShift1616* p, float hz) { p->shift = hz; }

uint32_t KQPitchShift1616_Process_16_16(KQPitchShift1616* p, const int16_t* in, int16_t* out, uint32_t count,
                                        uint32_t step) {
  if (!p || !in || !out) return 0;
  ShiftState& s = *State(p);
  step = std::max<uint32_t>(step, 1);
  const uint32_t history = p->tapsNum - 1, centre = history / 2;
  const uint32_t frames = s.samples.Append(in, count, step);
  const uint32_t firstTap = (centre + 1) % 2;  // the taps at odd distances from the centre
  const double increment = p->samplingRate > 0.0f ? kTwoPi * p->shift / p->samplingRate : 0.0;
  for (uint32_t j = 0; j < frames; ++j) {
    const int16_t* newest = s.samples.At(j);
    double h = 0.0;
    for (uint32_t k = firstTap; k <= history; k += 2) h += s.hilbert[k] * newest[-static_cast<ptrdiff_t>(k)];
    const double x = newest[-static_cast<ptrdiff_t>(centre)];
    const double y = x * std::cos(s.phase) - h * std::sin(s.phase);
    out[j] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
    s.phase = std::remainder(s.phase + increment, kTwoPi);
  }
  s.samples.Keep();
  return frames;
}
