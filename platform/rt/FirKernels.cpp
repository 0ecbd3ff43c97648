#include "FirKernels.h"

#include <immintrin.h>

#include <algorithm>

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

namespace {

static_assert(kFirOutputs == 4, "the kernels keep four accumulators");

__m128i LoadQ15(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The lane sums of four accumulators, in one vector: a transpose and two adds.
__m128i SumLanes(__m128i a0, __m128i a1, __m128i a2, __m128i a3) {
  const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(a0, a1), _mm_unpackhi_epi32(a0, a1));
  const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(a2, a3), _mm_unpackhi_epi32(a2, a3));
  return _mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
}

// The lane sums of two accumulators, in one vector.
__m128d SumLanes(__m128d a0, __m128d a1) { return _mm_add_pd(_mm_unpacklo_pd(a0, a1), _mm_unpackhi_pd(a0, a1)); }

// The AVX2 code is compiled for AVX2 alone and chosen at run time. Its 256-bit
// vectors stay in registers, inlined into the kernels (flatten): the 64-bit
// compiler cannot align the stack to 32 bytes for them.
#define OVK_AVX2 __attribute__((target("avx2,fma")))

OVK_AVX2 __m128i Fold(__m256i a) { return _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)); }
OVK_AVX2 __m128d Fold(__m256d a) { return _mm_add_pd(_mm256_castpd256_pd128(a), _mm256_extractf128_pd(a, 1)); }

// Holds the tap vector in a register to the end of its iteration: the 32-bit
// compiler, short of registers, otherwise loads it four times.
template <typename V>
inline __attribute__((always_inline)) void Keep(V& v) {
  asm("" : "+x"(v));
}

// How the kernels load taps and samples and multiply-add them, step taps at
// a time.
struct Q15x8 {
  static constexpr uint32_t kStep = 8;
  static __m128i Load(const int16_t* p) { return LoadQ15(p); }
  static __m128i MulAdd(__m128i t, __m128i x, __m128i a) { return _mm_add_epi32(_mm_madd_epi16(t, x), a); }
};

struct Wide2 {
  static constexpr uint32_t kStep = 2;
  static __m128d Load(const double* p) { return _mm_loadu_pd(p); }
  static __m128d MulAdd(__m128d t, __m128d x, __m128d a) { return _mm_add_pd(_mm_mul_pd(t, x), a); }
};

struct Q15x16 {
  static constexpr uint32_t kStep = 16;
  OVK_AVX2 static __m256i Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  OVK_AVX2 static __m256i MulAdd(__m256i t, __m256i x, __m256i a) {
    return _mm256_add_epi32(_mm256_madd_epi16(t, x), a);
  }
};

struct Wide4 {
  static constexpr uint32_t kStep = 4;
  OVK_AVX2 static __m256d Load(const double* p) { return _mm256_loadu_pd(p); }
  OVK_AVX2 static __m256d MulAdd(__m256d t, __m256d x, __m256d a) { return _mm256_fmadd_pd(t, x, a); }
};

// Accumulate is written once for every instruction set; its AVX2 forms are
// compiled only inlined into the AVX2 kernels (flatten), so the 256-bit
// calling convention the compiler warns about is never used.
#pragma GCC diagnostic ignored "-Wpsabi"

// Adds taps x window k to accumulator k for the four windows x + k x stride,
// as far as whole steps reach; taps and x are left where it stopped.
template <typename Ops, typename Sample, typename V>
inline void Accumulate(const Sample*& taps, const Sample* end, const Sample*& x, ptrdiff_t stride, V& a0, V& a1, V& a2,
                       V& a3) {
  for (; taps + Ops::kStep <= end; taps += Ops::kStep, x += Ops::kStep) {
    V t = Ops::Load(taps);
    Keep(t);
    a0 = Ops::MulAdd(t, Ops::Load(x), a0);
    a1 = Ops::MulAdd(t, Ops::Load(x + stride), a1);
    a2 = Ops::MulAdd(t, Ops::Load(x + 2 * stride), a2);
    a3 = Ops::MulAdd(t, Ops::Load(x + 3 * stride), a3);
  }
}

// The sums of one run of taps over the four windows, as vectors: the kernels'
// inner loops.
struct Sse2 {
  static __m128i Sums(const int16_t* taps, const int16_t* end, const int16_t* x, ptrdiff_t stride) {
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    Accumulate<Q15x8>(taps, end, x, stride, a0, a1, a2, a3);
    return SumLanes(a0, a1, a2, a3);
  }
  static void Wide(const double* taps, const double* end, const double* x, ptrdiff_t stride, __m128d& s01,
                   __m128d& s23) {
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    Accumulate<Wide2>(taps, end, x, stride, a0, a1, a2, a3);
    s01 = SumLanes(a0, a1);
    s23 = SumLanes(a2, a3);
  }
};

struct Avx2 {
  OVK_AVX2 static __m128i Sums(const int16_t* taps, const int16_t* end, const int16_t* x, ptrdiff_t stride) {
    __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
    Accumulate<Q15x16>(taps, end, x, stride, a0, a1, a2, a3);
    __m128i b0 = Fold(a0), b1 = Fold(a1), b2 = Fold(a2), b3 = Fold(a3);
    Accumulate<Q15x8>(taps, end, x, stride, b0, b1, b2, b3);  // one group left, or none
    return SumLanes(b0, b1, b2, b3);
  }
  OVK_AVX2 static void Wide(const double* taps, const double* end, const double* x, ptrdiff_t stride, __m128d& s01,
                            __m128d& s23) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    Accumulate<Wide4>(taps, end, x, stride, a0, a1, a2, a3);
    s01 = SumLanes(Fold(a0), Fold(a1));
    s23 = SumLanes(Fold(a2), Fold(a3));
  }
};

// Whole passes of four outputs over a row of fast runs, rounded from Q15 and
// saturated. Each run's sum lies within 32 bits, so the rounding stays there:
// sum((s_r + 2^14) >> 15) over runs r is sum(s_r >> 15) plus the carry of
// sum(s_r & 0x7FFF) + 2^14, and packing saturates.
template <typename Isa>
inline void RoundedPasses(const int16_t* row, const FirRun* runs, uint32_t runCount, const int16_t* x, ptrdiff_t stride,
                          uint32_t passes, int16_t* out) {
  const __m128i low = _mm_set1_epi32(0x7FFF);
  for (uint32_t p = 0; p < passes; ++p, x += kFirOutputs * stride, out += kFirOutputs) {
    __m128i high = _mm_setzero_si128(), rest = _mm_set1_epi32(1 << 14);
    for (uint32_t r = 0; r < runCount; ++r) {
      const int16_t* taps = row + runs[r].first;
      const __m128i s = Isa::Sums(taps, taps + runs[r].count, x + runs[r].first, stride);
      high = _mm_add_epi32(high, _mm_srai_epi32(s, 15));
      rest = _mm_add_epi32(rest, _mm_and_si128(s, low));
    }
    const __m128i y = _mm_add_epi32(high, _mm_srai_epi32(rest, 15));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(y, y));
  }
}

// Two exact sums of taps at full scale 2^31, rounded to the nearest and
// saturated, in the two lowest 32-bit lanes. Every step is exact, and none
// depends on the processor's rounding mode: (s + 2^30) / 2^31 clamped to 16
// bits, then the floor of that, as truncation corrected where it rounded up.
__m128i RoundWide(__m128d s) {
  __m128d v = _mm_mul_pd(_mm_add_pd(s, _mm_set1_pd(0x1p30)), _mm_set1_pd(0x1p-31));
  v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(INT16_MIN)), _mm_set1_pd(INT16_MAX));
  const __m128i t = _mm_cvttpd_epi32(v);
  const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(t), v));
  return _mm_add_epi32(t, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
}

// Whole passes of four outputs over a row of one run of 32-bit taps (its sums
// below 2^53, hence exact as doubles), rounded and saturated.
template <typename Isa>
inline void RoundedWidePasses(const double* row, uint32_t count, const double* x, ptrdiff_t stride, uint32_t passes,
                              int16_t* out) {
  for (uint32_t p = 0; p < passes; ++p, x += kFirOutputs * stride, out += kFirOutputs) {
    __m128d s01, s23;
    Isa::Wide(row, row + count, x, stride, s01, s23);
    const __m128i y = _mm_unpacklo_epi64(RoundWide(s01), RoundWide(s23));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(y, y));
  }
}

}  // namespace

void DotQ15Sse2(const int16_t* taps, const int16_t* x, ptrdiff_t stride, uint32_t count, int32_t* sums) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), Sse2::Sums(taps, taps + count, x, stride));
}

OVK_AVX2 __attribute__((flatten)) void DotQ15Avx2(const int16_t* taps, const int16_t* x, ptrdiff_t stride,
                                                  uint32_t count, int32_t* sums) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), Avx2::Sums(taps, taps + count, x, stride));
}

__attribute__((flatten)) void RoundedQ15Sse2(const int16_t* row, const FirRun* runs, uint32_t runCount,
                                             const int16_t* x, ptrdiff_t stride, uint32_t passes, int16_t* out) {
  RoundedPasses<Sse2>(row, runs, runCount, x, stride, passes, out);
}

OVK_AVX2 __attribute__((flatten)) void RoundedQ15Avx2(const int16_t* row, const FirRun* runs, uint32_t runCount,
                                                      const int16_t* x, ptrdiff_t stride, uint32_t passes,
                                                      int16_t* out) {
  RoundedPasses<Avx2>(row, runs, runCount, x, stride, passes, out);
}

void DotWideSse2(const double* taps, const double* x, ptrdiff_t stride, uint32_t count, double* sums) {
  __m128d s01, s23;
  Sse2::Wide(taps, taps + count, x, stride, s01, s23);
  _mm_storeu_pd(sums, s01);
  _mm_storeu_pd(sums + 2, s23);
}

OVK_AVX2 __attribute__((flatten)) void DotWideAvx2(const double* taps, const double* x, ptrdiff_t stride,
                                                   uint32_t count, double* sums) {
  __m128d s01, s23;
  Avx2::Wide(taps, taps + count, x, stride, s01, s23);
  _mm_storeu_pd(sums, s01);
  _mm_storeu_pd(sums + 2, s23);
}

__attribute__((flatten)) void RoundedWideSse2(const double* row, uint32_t count, const double* x, ptrdiff_t stride,
                                              uint32_t passes, int16_t* out) {
  RoundedWidePasses<Sse2>(row, count, x, stride, passes, out);
}

OVK_AVX2 __attribute__((flatten)) void RoundedWideAvx2(const double* row, uint32_t count, const double* x,
                                                       ptrdiff_t stride, uint32_t passes, int16_t* out) {
  RoundedWidePasses<Avx2>(row, count, x, stride, passes, out);
}

namespace {

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

DotQ15Kernel BestQ15() {
  static const DotQ15Kernel kernel = HasAvx2() ? DotQ15Avx2 : DotQ15Sse2;
  return kernel;
}

DotWideKernel BestWide() {
  static const DotWideKernel kernel = HasAvx2() ? DotWideAvx2 : DotWideSse2;
  return kernel;
}

// The plain loop, for the runs no kernel sums exactly.
template <typename Sample>
int64_t PlainDot(const Sample* taps, const Sample* x, uint32_t count) {
  int64_t acc = 0;
  for (uint32_t m = 0; m < count; ++m) acc += static_cast<int64_t>(taps[m]) * static_cast<int64_t>(x[m]);
  return acc;
}

// Runs the kernel over outputs windows stride apart, kFirOutputs at a time,
// and over the last few one by one (all windows of their pass alike), so
// that no window starts past the last output's.
template <typename Part, typename Sample, typename Kernel>
void RowSums(Kernel kernel, const Sample* row, const std::vector<FirRun>& runs, const Sample* x, ptrdiff_t stride,
             uint32_t outputs, int64_t* sums) {
  std::fill_n(sums, outputs, 0);
  for (const FirRun& run : runs) {
    const Sample* taps = row + run.first;
    const Sample* at = x + run.first;
    Part part[kFirOutputs];
    uint32_t i = 0;
    for (; run.fast && i + kFirOutputs <= outputs; i += kFirOutputs) {
      kernel(taps, at + i * stride, stride, run.count, part);
      for (uint32_t k = 0; k < kFirOutputs; ++k) sums[i + k] += static_cast<int64_t>(part[k]);
    }
    for (; i < outputs; ++i) {
      if (run.fast) kernel(taps, at + i * stride, 0, run.count, part);
      sums[i] += run.fast ? static_cast<int64_t>(part[0]) : PlainDot(taps, at + i * stride, run.count);
    }
  }
}

}  // namespace

void DotQ15Row(const int16_t* row, const std::vector<FirRun>& runs, const int16_t* x, ptrdiff_t stride,
               uint32_t outputs, int64_t* sums) {
  RowSums<int32_t>(BestQ15(), row, runs, x, stride, outputs, sums);
}

void DotWideRow(const double* row, const std::vector<FirRun>& runs, const double* x, ptrdiff_t stride, uint32_t outputs,
                int64_t* sums) {
  RowSums<double>(BestWide(), row, runs, x, stride, outputs, sums);
}

namespace {

// Runs pass(offset, stride, passes, out) over whole passes of outputs, then
// over the last few one by one, all windows of their pass alike, so that no
// window starts past the last output's.
template <typename Pass>
void InPasses(const Pass& pass, ptrdiff_t stride, uint32_t outputs, int16_t* out) {
  const uint32_t passes = outputs / kFirOutputs;
  pass(0, stride, passes, out);
  for (uint32_t i = passes * kFirOutputs; i < outputs; ++i) {
    int16_t same[kFirOutputs];
    pass(i * stride, 0, 1, same);
    out[i] = same[0];
  }
}

}  // namespace

void DotQ15Rounded(const int16_t* row, const std::vector<FirRun>& runs, const int16_t* x, ptrdiff_t stride,
                   uint32_t outputs, int16_t* out) {
  static const RoundedQ15Kernel kernel = HasAvx2() ? RoundedQ15Avx2 : RoundedQ15Sse2;
  InPasses([&](ptrdiff_t at, ptrdiff_t step, uint32_t passes,
               int16_t* o) { kernel(row, runs.data(), static_cast<uint32_t>(runs.size()), x + at, step, passes, o); },
           stride, outputs, out);
}

void DotWideRounded(const double* row, uint32_t count, const double* x, ptrdiff_t stride, uint32_t outputs,
                    int16_t* out) {
  static const RoundedWideKernel kernel = HasAvx2() ? RoundedWideAvx2 : RoundedWideSse2;
  InPasses(
      [&](ptrdiff_t at, ptrdiff_t step, uint32_t passes, int16_t* o) { kernel(row, count, x + at, step, passes, o); },
      stride, outputs, out);
}

int16_t RoundSaturate(int64_t sum, int shift) {
  const int64_t y = (sum + (int64_t{1} << (shift - 1))) >> shift;
  return static_cast<int16_t>(y < INT16_MIN ? INT16_MIN : y > INT16_MAX ? INT16_MAX : y);
}

}  // namespace ovkrt
