#include "FirKernels.h"

#include <emmintrin.h>

namespace ovkrt {

std::vector<FirRun> CutRow(const int64_t* groupSums, uint32_t groups, int64_t limit) {
  std::vector<FirRun> runs;
  int64_t sum = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t first = g * kFirTapGroup;
    if (groupSums[g] >= limit) {
      runs.push_back({first, kFirTapGroup, false});
      sum = 0;
      continue;
    }
    if (runs.empty() || !runs.back().fast || sum + groupSums[g] >= limit) {
      runs.push_back({first, 0, true});
      sum = 0;
    }
    runs.back().count += kFirTapGroup;
    sum += groupSums[g];
  }
  return runs;
}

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
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(acc);
}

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

}  // namespace ovkrt
