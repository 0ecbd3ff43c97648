// The runtime's FIR filter objects: their settings, their taps (16 or 32 bits
// wide) and the filtering of sample blocks.
#include "KQFIR.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vector>

#include "FirDesign.h"
#include "FirKernels.h"
#include "SampleHistory.h"

namespace {

struct FirState {
  // The inputs the taps reach (tapsNum - 1, padded to whole tap groups), then
  // the block.
  ovkrt::SampleHistory samples;
  uint32_t phase = 0;  // inputs since the last kept output, modulo decimation
  // The taps oldest first, zero taps in front up to the padded count, as the
  // kernels read them, and the taps they were made from: callers may write
  // the taps in place between blocks, so every block compares them.
  std::vector<int32_t> rowTaps;
  ovkrt::FirRow<int16_t> rowQ15;
  ovkrt::FirRow<double> rowWide;
  std::vector<ovkrt::FirRun> runs;
  std::vector<double> samplesWide;
  std::vector<int64_t> sums;  // of one block's outputs
};

FirState* State(KQFIR* fir) { return static_cast<FirState*>(fir->state); }

// Fixed point of a gain with full scale 1.0 = 2^(bits - 1), clamped.
int32_t ToFixed(double v, uint32_t bits) {
  const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1);
  return static_cast<int32_t>(std::llround(std::clamp(v, -1.0, (scale - 1.0) / scale) * scale));
}

void SetTap(KQFIR* fir, uint32_t n, double v) {
  if (fir->tapBits == 32) fir->taps32[n] = ToFixed(v, 32);
  else fir->taps16[n] = static_cast<int16_t>(ToFixed(v, 16));
}

void Redesign(KQFIR* fir) {
  if (fir->firType == KQFIR_NONE) return;
  const auto h = ovkrt::DesignFir(fir->firType, fir->cutOffLow, fir->cutOffHigh, fir->samplingRate, fir->tapsNum);
  for (uint32_t n = 0; n < fir->tapsNum; ++n) SetTap(fir, n, h[n]);
}

float ClampCutOff(const KQFIR* fir, float hz) {
  if (!(hz > 0.0f)) return 0.0f;
  return std::min(hz, fir->samplingRate / 2.0f);
}

void AllocateTaps(KQFIR* fir, uint32_t taps) {
  if (fir->tapBits == 32) fir->taps32 = new int32_t[taps]();
  else fir->taps16 = new int16_t[taps]();
}

void FreeTaps(KQFIR* fir) {
  if (fir->tapBits == 32) delete[] fir->taps32;
  else delete[] fir->taps16;
}

void ForgetSamples(KQFIR* fir) {
  FirState& s = *State(fir);
  s.samples.Reset(ovkrt::PaddedTaps(fir->tapsNum) - 1, fir->bufferSize);
  s.phase = 0;
}

KQFIR* Construct(KQFIR* fir, uint32_t bits) {
  if (!fir) fir = new KQFIR;
  *fir = KQFIR{};
  fir->samplingRate = 48000.0f;
  fir->tapsNum = 256;
  fir->bufferSize = 1;
  fir->tapBits = bits;
  AllocateTaps(fir, fir->tapsNum);
  fir->state = new FirState;
  ForgetSamples(fir);
  return fir;
}

// Lays the taps out oldest first behind zero taps up to the padded count,
// as the kernels read them, and cuts the row into exact runs; only when the
// taps changed.
template <typename Row, typename Tap>
void PrepareRow(FirState& s, Row& row, const Tap* taps, uint32_t count, uint32_t padded, int64_t limit) {
  if (std::equal(taps, taps + count, s.rowTaps.begin(), s.rowTaps.end())) return;
  s.rowTaps.assign(taps, taps + count);
  auto* r = row.Resize(padded);
  std::vector<int64_t> sums(padded / ovkrt::kFirTapGroup, 0);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t m = padded - 1 - k;
    r[m] = taps[k];
    sums[m / ovkrt::kFirTapGroup] += taps[k] < 0 ? -int64_t{taps[k]} : int64_t{taps[k]};
  }
  s.runs = ovkrt::CutRow(sums.data(), static_cast<uint32_t>(sums.size()), limit);
}

void PrepareRow(FirState& s, const int16_t* taps, uint32_t count, uint32_t padded) {
  PrepareRow(s, s.rowQ15, taps, count, padded, ovkrt::kQ15RunLimit);
}

// The wide kernel reads the inputs as doubles too.
void PrepareRow(FirState& s, const int32_t* taps, uint32_t count, uint32_t padded) {
  PrepareRow(s, s.rowWide, taps, count, padded, ovkrt::kWideRunLimit);
  const int16_t* first = s.samples.At(0) - (padded - 1);
  s.samplesWide.assign(first, s.samples.At(s.samples.Frames()));
}

// The outputs whose oldest inputs lie stride apart from the one at block
// offset first (history before it), rounded and saturated.
void Outputs(FirState& s, const int16_t*, uint32_t padded, uint32_t first, uint32_t stride, uint32_t count,
             int16_t* out) {
  const int16_t* x = s.samples.At(first) - (padded - 1);
  if (std::all_of(s.runs.begin(), s.runs.end(), [](const ovkrt::FirRun& r) { return r.fast; }))
    return ovkrt::DotQ15Rounded(s.rowQ15.data(), s.runs, x, stride, count, out);
  s.sums.resize(count);
  ovkrt::DotQ15Row(s.rowQ15.data(), s.runs, x, stride, count, s.sums.data());
  for (uint32_t i = 0; i < count; ++i) out[i] = ovkrt::RoundSaturate(s.sums[i], 15);
}

void Outputs(FirState& s, const int32_t*, uint32_t padded, uint32_t first, uint32_t stride, uint32_t count,
             int16_t* out) {
  if (s.runs.size() == 1)
    return ovkrt::DotWideRounded(s.rowWide.data(), padded, s.samplesWide.data() + first, stride, count, out);
  s.sums.resize(count);
  ovkrt::DotWideRow(s.rowWide.data(), s.runs, s.samplesWide.data() + first, stride, count, s.sums.data());
  for (uint32_t i = 0; i < count; ++i) out[i] = ovkrt::RoundSaturate(s.sums[i], 31);
}

// Each output is the exact sum of tap x sample (2^46 at most per product),
// rounded and saturated to 16 bits.
template <typename Tap>
uint32_t Filter(KQFIR* fir, const Tap* taps, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                uint32_t decimation) {
  if (!in || !out) return 0;
  step = std::max<uint32_t>(step, 1);
  decimation = std::max<uint32_t>(decimation, 1);
  FirState& s = *State(fir);
  const uint32_t padded = ovkrt::PaddedTaps(fir->tapsNum);
  const uint32_t frames = s.samples.Append(in, count, step);
  PrepareRow(s, taps, fir->tapsNum, padded);
  // Block offsets first, first + decimation, ... are kept.
  const uint32_t first = (decimation - s.phase) % decimation;
  const uint32_t kept = first < frames ? (frames - 1 - first) / decimation + 1 : 0;
  s.phase = static_cast<uint32_t>((uint64_t{s.phase} + frames) % decimation);
  if (kept) Outputs(s, taps, padded, first, decimation, kept, out);
  s.samples.Keep();
  return kept;
}

uint32_t Process(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step, uint32_t decimation) {
  if (!fir) return 0;
  if (fir->tapBits == 32) return Filter(fir, fir->taps32, out, in, count, step, decimation);
  return Filter(fir, fir->taps16, out, in, count, step, decimation);
}
}  // namespace

KQFIR* KQFIR1616_Construct(KQFIR* fir) { return Construct(fir, 16); }

KQFIR* KQFIR3232_Construct(KQFIR* fir) { return Construct(fir, 32); }

void KQFIR_Destruct(KQFIR* fir, int freeIt) {
  if (!fir) return;
  FreeTaps(fir);
  delete State(fir);
  *fir = KQFIR{};
  if (freeIt) delete fir;
}

void KQFIR_BufferSize(KQFIR* fir, uint32_t samples) {
  if (!fir) return;
  fir->bufferSize = std::max<uint32_t>(samples, 1);
  State(fir)->samples.Reserve(fir->bufferSize);
}

void KQFIR_FIRType(KQFIR* fir, int32_t type) {
  if (!fir || type < KQFIR_NONE || type > KQFIR_BAND_STOP) return;
  fir->firType = type;
  Redesign(fir);
}

void KQFIR_SamplingRate(KQFIR* fir, float hz) {
  if (!fir || !(hz > 0.0f)) return;
  fir->samplingRate = hz;
  fir->cutOffLow = ClampCutOff(fir, fir->cutOffLow);
  fir->cutOffHigh = ClampCutOff(fir, fir->cutOffHigh);
  Redesign(fir);
}

void KQFIR_TapsNum(KQFIR* fir, uint32_t taps) {
  if (!fir) return;
  taps = std::max<uint32_t>(taps, 1);
  if (taps != fir->tapsNum) {
    KQFIR old = *fir;
    AllocateTaps(fir, taps);
    if (fir->tapBits == 32) std::copy_n(old.taps32, std::min(taps, old.tapsNum), fir->taps32);
    else std::copy_n(old.taps16, std::min(taps, old.tapsNum), fir->taps16);
    FreeTaps(&old);
    fir->tapsNum = taps;
    ForgetSamples(fir);
  }
  Redesign(fir);
}

void KQFIR_CutOffLow(KQFIR* fir, float hz) {
  if (!fir) return;
  fir->cutOffLow = ClampCutOff(fir, hz);
  Redesign(fir);
}

void KQFIR_CutOffHigh(KQFIR* fir, float hz) {
  if (!fir) return;
  fir->cutOffHigh = ClampCutOff(fir, hz);
  Redesign(fir);
}

void KQFIR_LoadTaps(KQFIR* fir, const float* taps) {
  if (!fir || !taps) return;
  for (uint32_t n = 0; n < fir->tapsNum; ++n) SetTap(fir, n, taps[n]);
}

uint32_t KQFIR1616_Process_16_16(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                                 uint32_t decimation) {
  return Process(fir, out, in, count, step, decimation);
}

uint32_t KQFIR3232_Process_16_16(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                                 uint32_t decimation) {
  return Process(fir, out, in, count, step, decimation);
}
