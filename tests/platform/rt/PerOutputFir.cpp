/*
 * Filters 16-bit samples block by block with 16-bit or 32-bit taps. Process appends the block to
 * the kept history, has PrepareRow reverse the taps and cut them into runs that can be summed
 * exactly, and takes one Dot per output. The sum is then rounded, shifted and saturated, and the
 * newest padded_ - 1 samples stay as history for the next call.
 */
#include "PerOutputFir.h"

#include <emmintrin.h>

#include <algorithm>

namespace rtbench {
namespace {

// Needs a count that is a multiple of 8: after the steps of 16 at most one group of eight is left.
// The 32-bit result is exact while the tap magnitudes add up to less than 65536, as 65535 * 32768
// is still below 2^31.
int32_t DotQ15(const int16_t* taps, const int16_t* samples, uint32_t count) {
  __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
  uint32_t m = 0;
  for (; m + 16 <= count; m += 16) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + m));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + m + 8));
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + m));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + m + 8));
    acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(t0, x0));
    acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(t1, x1));
  }
  if (m < count) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + m));
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + m));
    acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(t0, x0));
  }
  __m128i acc = _mm_add_epi32(acc0, acc1);
  // Folds the four lanes into the lowest one, first by halves and then by neighbours.
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(acc);
}

// For groups too large for 32-bit sums. One product is at most 2^30 and fits an int32_t; only the
// total needs 64 bits.
int64_t DotQ15Plain(const int16_t* taps, const int16_t* samples, uint32_t count) {
  int64_t acc = 0;
  for (uint32_t m = 0; m < count; ++m) acc += int32_t{taps[m]} * samples[m];
  return acc;
}

double DotWide(const double* taps, const double* samples, uint32_t count) {
  __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd(), acc2 = _mm_setzero_pd(), acc3 = _mm_setzero_pd();
  for (uint32_t m = 0; m < count; m += 8) {
    acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(taps + m), _mm_loadu_pd(samples + m)));
    acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_loadu_pd(taps + m + 2), _mm_loadu_pd(samples + m + 2)));
    acc2 = _mm_add_pd(acc2, _mm_mul_pd(_mm_loadu_pd(taps + m + 4), _mm_loadu_pd(samples + m + 4)));
    acc3 = _mm_add_pd(acc3, _mm_mul_pd(_mm_loadu_pd(taps + m + 6), _mm_loadu_pd(samples + m + 6)));
  }
  const __m128d acc = _mm_add_pd(_mm_add_pd(acc0, acc1), _mm_add_pd(acc2, acc3));
  return _mm_cvtsd_f64(_mm_add_sd(acc, _mm_unpackhi_pd(acc, acc)));
}

}  // namespace

// A non-null taps32 selects the wide path. The taps are not copied, so the caller's array has to
// outlive this object. The count must be at least 1; ten taps pad to 16 and start with 15 zero
// samples of history.
PerOutputFir::PerOutputFir(const int16_t* taps16, const int32_t* taps32, uint32_t count)
    : taps16_(taps16), taps32_(taps32), count_(count), padded_((count + 7) / 8 * 8), samples_(padded_ - 1, 0) {}

void PerOutputFir::PrepareRow() {
  // Samples reach 2^15 in magnitude, so these limits keep a run's sum within 2^53 in doubles and
  // 2^31 in 32-bit lanes.
  const int64_t limit = taps32_ ? int64_t{1} << 38 : 65536;
  std::vector<int64_t> sums(padded_ / 8, 0);
  rowQ15_.assign(taps32_ ? 0 : padded_, 0);
  rowWide_.assign(taps32_ ? padded_ : 0, 0.0);
  for (uint32_t k = 0; k < count_; ++k) {
    // Tap 0 goes last, against the newest sample of the window, and the padding stays as zeros in
    // front.
    const uint32_t m = padded_ - 1 - k;
    const int64_t tap = taps32_ ? taps32_[k] : taps16_[k];
    if (taps32_) rowWide_[m] = double(tap);
    else rowQ15_[m] = static_cast<int16_t>(tap);
    sums[m / 8] += tap < 0 ? -tap : tap;
  }
  runs_.clear();
  int64_t sum = 0;
  for (uint32_t g = 0; g < sums.size(); ++g) {
    // A group that reaches the limit alone gets its own run. Eight 32-bit taps add up to at most
    // 2^34, so this happens only with 16-bit taps and Dot need not check fast for wide rows.
    if (sums[g] >= limit) {
      runs_.push_back({g * 8, 8, false});
      sum = 0;
      continue;
    }
    if (runs_.empty() || !runs_.back().fast || sum + sums[g] >= limit) {
      runs_.push_back({g * 8, 0, true});
      sum = 0;
    }
    runs_.back().count += 8;
    sum += sums[g];
  }
  // Takes the samples as they stand, so Process has to append the block before it calls
  // PrepareRow.
  if (taps32_) samplesWide_.assign(samples_.begin(), samples_.end());
}

int64_t PerOutputFir::Dot(uint32_t j) const {
  int64_t acc = 0;
  for (const Run& run : runs_) {
    if (taps32_) {
      acc += static_cast<int64_t>(DotWide(rowWide_.data() + run.first, samplesWide_.data() + j + run.first, run.count));
    } else {
      const int16_t* x = samples_.data() + j + run.first;
      acc += run.fast ? DotQ15(rowQ15_.data() + run.first, x, run.count)
                      : DotQ15Plain(rowQ15_.data() + run.first, x, run.count);
    }
  }
  return acc;
}

void PerOutputFir::Process(int16_t* out, const int16_t* in, uint32_t count) {
  const uint32_t history = padded_ - 1;
  samples_.resize(history + count);
  // The whole input is copied before the first output is written, so in and out may be the same
  // buffer.
  for (uint32_t j = 0; j < count; ++j) samples_[history + j] = in[j];
  PrepareRow();
  const int shift = taps32_ ? 31 : 15;
  for (uint32_t j = 0; j < count; ++j) {
    // Adding half a step before the shift rounds halves upwards: in Q15, 49152 (1.5) gives 2 and
    // -49152 gives -1.
    const int64_t y = (Dot(j) + (int64_t{1} << (shift - 1))) >> shift;
    out[j] = static_cast<int16_t>(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX));
  }
  samples_.erase(samples_.begin(), samples_.end() - history);
}

}  // namespace rtbench
