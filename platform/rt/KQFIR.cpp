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
  // kernels read them; rebuilt for every block, since callers may write the
  // taps in place.
  struct Q15Group {
    int16_t tap[8];
  };
  struct WideGroup {
    double tap[8];
  };
  std::vector<Q15Group> rowQ15;
  std::vector<WideGroup> rowWide;
  std::vector<ovkrt::FirRun> runs;
  std::vector<double> samplesWide;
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
// as the kernels read them, and cuts the row into exact runs.
template <typename Row, typename Tap>
void PrepareRow(std::vector<Row>& row, std::vector<ovkrt::FirRun>& runs, const Tap* taps, uint32_t count,
                uint32_t padded, int64_t limit) {
  row.resize(padded / ovkrt::kFirTapGroup);
  auto* r = row.data()->tap;
  std::vector<int64_t> sums(row.size(), 0);
  for (uint32_t m = 0; m < padded - count; ++m) r[m] = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t m = padded - 1 - k;
    r[m] = taps[k];
    sums[m / ovkrt::kFirTapGroup] += taps[k] < 0 ? -int64_t{taps[k]} : int64_t{taps[k]};
  }
  runs = ovkrt::CutRow(sums.data(), static_cast<uint32_t>(sums.size()), limit);
}

void PrepareRow(FirState& s, const int16_t* taps, uint32_t count, uint32_t padded) {
  PrepareRow(s.rowQ15, s.runs, taps, count, padded, ovkrt::kQ15RunLimit);
}

// The wide kernel reads the inputs as doubles too.
void PrepareRow(FirState& s, const int32_t* taps, uint32_t count, uint32_t padded) {
  PrepareRow(s.rowWide, s.runs, taps, count, padded, ovkrt::kWideRunLimit);
  const uint32_t history = padded - 1;
  const int16_t* first = s.samples.At(0) - history;
  s.samplesWide.assign(first, s.samples.At(s.samples.Frames()));
}

// Output j of the block, whose oldest input is oldest.
int64_t RowDot(const FirState& s, const int16_t*, uint32_t /*j*/, const int16_t* oldest) {
  const int16_t* row = s.rowQ15.data()->tap;
  int64_t acc = 0;
  for (const ovkrt::FirRun& run : s.runs) {
    acc += run.fast ? ovkrt::DotQ15(row + run.first, oldest + run.first, run.count)
                    : ovkrt::DotQ15Plain(row + run.first, oldest + run.first, run.count);
  }
  return acc;
}

int64_t RowDot(const FirState& s, const int32_t*, uint32_t j, const int16_t*) {
  const double* row = s.rowWide.data()->tap;
  const double* oldest = s.samplesWide.data() + j;
  int64_t acc = 0;
  for (const ovkrt::FirRun& run : s.runs)
    acc += static_cast<int64_t>(ovkrt::DotWide(row + run.first, oldest + run.first, run.count));
  return acc;
}

// Taps at full scale 2^shift; each output is the exact sum of tap x sample
// (2^46 at most per product), rounded and saturated to 16 bits.
template <typename Tap>
uint32_t Filter(KQFIR* fir, const Tap* taps, int shift, int16_t* out, const int16_t* in, uint32_t count,
                uint32_t step, uint32_t decimation) {
  if (!in || !out) return 0;
  step = std::max<uint32_t>(step, 1);
  decimation = std::max<uint32_t>(decimation, 1);
  FirState& s = *State(fir);
  const uint32_t padded = ovkrt::PaddedTaps(fir->tapsNum);
  const uint32_t history = padded - 1;
  const uint32_t frames = s.samples.Append(in, count, step);
  PrepareRow(s, taps, fir->tapsNum, padded);
  uint32_t written = 0;
  const int64_t half = int64_t{1} << (shift - 1);
  for (uint32_t j = 0; j < frames; ++j) {
    const bool keep = s.phase == 0;
    s.phase = (s.phase + 1) % decimation;
    if (!keep) continue;
    const int64_t y = (RowDot(s, taps, j, s.samples.At(j) - history) + half) >> shift;
    out[written++] = static_cast<int16_t>(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX));
  }
  s.samples.Keep();
  return written;
}

uint32_t Process(KQFIR* fir, int16_t* out, const int16_t* in, uint32_t count, uint32_t step, uint32_t decimation) {
  if (!fir) return 0;
  if (fir->tapBits == 32) return Filter(fir, fir->taps32, 31, out, in, count, step, decimation);
  return Filter(fir, fir->taps16, 15, out, in, count, step, decimation);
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
