// The FIR kernels of every instruction set this processor runs (the filters
// use only the fastest), against a plain loop: rows cut at the exactness
// limits, random and full-scale samples, windows one and several samples
// apart, and the rounding of rows of several runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "FirKernels.h"

namespace {

using namespace ovkrt;

// Kernels of one instruction set, held as pointers so that the same checks run through whichever
// set they come from.
struct Isa {
  const char* name;
  DotQ15Kernel dot;
  RoundedQ15Kernel rounded;
  DotWideKernel wide;
};

// SSE2 goes in unconditionally because every x86-64 processor has it. The AVX2 kernels need both
// CPU flags, since an instruction the processor lacks would end the whole test run.
std::vector<Isa> Present() {
  std::vector<Isa> isas = {{"SSE2", DotQ15Sse2, RoundedQ15Sse2, DotWideSse2}};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    isas.push_back({"AVX2", DotQ15Avx2, RoundedQ15Avx2, DotWideAvx2});
  return isas;
}

// The tap is widened before the multiplication: a 32-bit tap times a sample can reach 2^46, far
// past 32 bits.
template <typename Tap>
int64_t Plain(const Tap* taps, const int16_t* x, uint32_t count) {
  int64_t acc = 0;
  for (uint32_t m = 0; m < count; ++m) acc += int64_t{taps[m]} * x[m];
  return acc;
}

// Adds up the tap magnitudes of each group and lets CutRow join groups into runs under the limit.
// The row length must be a multiple of kFirTapGroup, or the last taps would index past sums.
// Widening before the negation keeps INT32_MIN from overflowing.
template <typename Tap>
std::vector<FirRun> Cut(const std::vector<Tap>& row, int64_t limit) {
  std::vector<int64_t> sums(row.size() / kFirTapGroup, 0);
  for (size_t m = 0; m < row.size(); ++m) sums[m / kFirTapGroup] += row[m] < 0 ? -int64_t{row[m]} : int64_t{row[m]};
  return CutRow(sums.data(), static_cast<uint32_t>(sums.size()), limit);
}

struct Row {
  const char* name;
  uint32_t taps;
  int32_t scale;  // taps drawn from -scale to scale
};

TEST(FirKernels, EveryInstructionSetMatchesThePlainLoop) {
  const Row rows[] = {
      {"64 taps up to 1/4: runs of one or two groups", 64, 8192},
      {"384 taps up to 1/16: several fast runs", 384, 2048},
      {"392 taps up to 1/64: one fast run, a group left over", 392, 512},
  };
  std::mt19937 rng(49);
  for (const Isa& isa : Present()) {
    for (const Row& r : rows) {
      // With every sample at INT16_MIN the products have the largest magnitude a row can give,
      // which presses hardest on the run limits.
      for (const bool bottom : {false, true}) {
        for (const uint32_t stride : {1u, 3u}) {
          SCOPED_TRACE(testing::Message() << isa.name << ", " << r.name << (bottom ? ", input at -1.0" : "")
                                          << ", windows " << stride << " apart");
          std::uniform_int_distribution<int32_t> tap(-r.scale, r.scale);
          std::vector<int16_t> row(r.taps);
          for (auto& t : row) t = static_cast<int16_t>(tap(rng));
          const uint32_t outputs = 4 * kFirOutputs;
          // The last window starts (outputs - 1) * stride samples in and reads r.taps from there,
          // so this length covers it.
          std::vector<int16_t> x(r.taps + outputs * stride);
          std::uniform_int_distribution<int32_t> sample(INT16_MIN, INT16_MAX);
          for (auto& v : x) v = static_cast<int16_t>(bottom ? INT16_MIN : sample(rng));
          const auto runs = Cut(row, kQ15RunLimit);
          bool allFast = true;
          for (const FirRun& run : runs) {
            allFast = allFast && run.fast;
            // The dot kernel returns 32-bit sums, so it gets only runs that CutRow marked fast.
            // One run that is not fast also rules out the rounded check below.
            if (!run.fast) continue;
            int32_t sums[kFirOutputs];
            isa.dot(row.data() + run.first, x.data() + run.first, stride, run.count, sums);
            for (uint32_t k = 0; k < kFirOutputs; ++k)
              ASSERT_EQ(sums[k], Plain(row.data() + run.first, x.data() + run.first + k * stride, run.count));
          }
          if (allFast) {
            std::vector<int16_t> out(outputs);
            isa.rounded(row.data(), runs.data(), static_cast<uint32_t>(runs.size()), x.data(), stride,
                        outputs / kFirOutputs, out.data());
            for (uint32_t i = 0; i < outputs; ++i)
              ASSERT_EQ(out[i], RoundSaturate(Plain(row.data(), x.data() + i * stride, r.taps), 15)) << "output " << i;
          }
          // 32-bit taps in doubles: products of full-scale taps and samples.
          std::vector<double> wide(r.taps), xWide(x.begin(), x.end());
          std::vector<int32_t> wideTaps(r.taps);
          // The subtraction is unsigned: tap 0 is INT32_MIN, tap 1 is 2147483646 and tap 3 is
          // 2147483645. Passing through wideTaps makes the value signed before it becomes a
          // double.
          for (uint32_t m = 0; m < r.taps; ++m) wide[m] = wideTaps[m] = (m % 3 ? INT32_MAX : INT32_MIN) - m;
          for (const FirRun& run : Cut(wideTaps, kWideRunLimit)) {
            double sums[kFirOutputs];
            // Doubles hold whole numbers exactly up to 2^53, so the sums are compared as integers
            // with no tolerance.
            isa.wide(wide.data() + run.first, xWide.data() + run.first, stride, run.count, sums);
            for (uint32_t k = 0; k < kFirOutputs; ++k)
              ASSERT_EQ(static_cast<int64_t>(sums[k]),
                        Plain(wideTaps.data() + run.first, x.data() + run.first + k * stride, run.count));
          }
        }
      }
    }
  }
}

}  // namespace
