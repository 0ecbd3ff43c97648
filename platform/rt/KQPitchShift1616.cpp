// The runtime's frequency shifter: x cos(phi) - H{x} sin(phi), H being a
// windowed Hilbert FIR, which moves the positive frequencies by the shift.
#include "KQPitchShift1616.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "FirKernels.h"
#include "SampleHistory.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct ShiftState {
  std::vector<double> hilbert;  // odd-offset taps only are non-zero
  // Those taps in Q15, in the order of the samples they meet (oldest
  // first), zeros behind them to whole groups, and the runs the fast kernel
  // sums exactly.
  std::vector<int16_t> nonZero;
  std::vector<ovkrt::FirRun> runs;
  ovkrt::SampleHistory samples;    // the last tapsNum - 1 inputs, then the block
  std::vector<int16_t> even, odd;  // the samples at even and at odd places, for one block
  std::vector<int64_t> sums[2];    // the Hilbert sums of the block's even and odd outputs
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
  // Every other tap is zero: only the others are summed, over the samples
  // of one parity, which lie side by side once split by parity.
  const uint32_t firstTap = (static_cast<uint32_t>(centre) + 1) % 2;
  s.nonZero.clear();
  for (int64_t k = n - 1; k >= static_cast<int64_t>(firstTap); --k)
    if ((k - firstTap) % 2 == 0)
      s.nonZero.push_back(static_cast<int16_t>(std::lround(s.hilbert[static_cast<size_t>(k)] * 32768.0)));
  s.nonZero.resize(ovkrt::PaddedTaps(static_cast<uint32_t>(s.nonZero.size())), 0);
  std::vector<int64_t> sums(s.nonZero.size() / ovkrt::kFirTapGroup, 0);
  for (size_t i = 0; i < s.nonZero.size(); ++i) sums[i / ovkrt::kFirTapGroup] += std::abs(s.nonZero[i]);
  s.runs = ovkrt::CutRow(sums.data(), static_cast<uint32_t>(sums.size()), ovkrt::kQ15RunLimit);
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
  const uint32_t lastTap = history - (history - firstTap) % 2;
  const bool anyTaps = history > 0;
  const int16_t* x = s.samples.At(0) - history;
  const uint32_t total = history + frames;
  // Room behind the samples for the zero taps that end the row.
  s.even.resize(total / 2 + 1 + ovkrt::kFirTapGroup);
  s.odd.resize(total / 2 + 1 + ovkrt::kFirTapGroup);
  for (uint32_t t = 0; t < total; ++t) (t % 2 ? s.odd : s.even)[t / 2] = x[t];
  const double increment = p->samplingRate > 0.0f ? kTwoPi * p->shift / p->samplingRate : 0.0;
  // The carrier turns by a fixed step: one rotation per sample, started
  // afresh from the exact phase each block.
  double c = std::cos(s.phase), sn = std::sin(s.phase);
  const double stepC = std::cos(increment), stepS = std::sin(increment);
  // The Hilbert sums: the outputs' oldest samples alternate between the two
  // halves, each output's one place on from the last but one's.
  for (uint32_t parity = 0; parity < 2; ++parity) {
    s.sums[parity].assign((frames + 1 - parity) / 2, 0);
    if (!anyTaps) continue;
    const uint32_t oldest = history + parity - lastTap;
    const int16_t* windows = (oldest % 2 ? s.odd.data() : s.even.data()) + oldest / 2;
    ovkrt::DotQ15Row(s.nonZero.data(), s.runs, windows, 1, (frames + 1 - parity) / 2, s.sums[parity].data());
  }
  for (uint32_t j = 0; j < frames; ++j) {
    const double h = static_cast<double>(s.sums[j % 2][j / 2]) / 32768.0;
    const double xc = x[history + j - centre];
    const double y = xc * c - h * sn;
    out[j] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
    const double nc = c * stepC - sn * stepS;
    sn = sn * stepC + c * stepS;
    c = nc;
  }
  s.phase = std::remainder(s.phase + increment * frames, kTwoPi);
  s.samples.Keep();
  return frames;
}
