#pragma once
// The inner products of the FIR filters, in SSE2 (AVX2 where the processor
// has it), with unaligned sample loads throughout (the 32-bit C library's
// blocks are only 8-byte aligned). A filter's taps are laid out oldest first
// in a row padded to whole groups of eight; the row is cut into runs whose
// sums the fast kernels compute exactly, so every output is exactly the
// integer sum a plain 64-bit multiply-add loop gives. The kernels compute
// kFirOutputs outputs per pass, so each tap load serves all of them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovkrt {

constexpr uint32_t kFirTapGroup = 8;
constexpr uint32_t kFirOutputs = 4;

inline uint32_t PaddedTaps(uint32_t taps) { return (taps + kFirTapGroup - 1) / kFirTapGroup * kFirTapGroup; }

// A run of the row: first tap and tap count (whole groups), and whether its
// kernel is exact for it.
struct FirRun {
  uint32_t first, count;
  bool fast;
};

// Cuts a row into runs whose absolute tap sums stay below limit; a single
// group at or above it is a run the plain loop computes.
std::vector<FirRun> CutRow(const int64_t* groupSums, uint32_t groups, int64_t limit);

// A row's storage, aligned to 32 bytes (the C library aligns to 8 only), so
// that tap loads seldom split a cache line.
template <typename T>
class FirRow {
 public:
  T* Resize(size_t n) {
    storage_.assign(n + kAlign / sizeof(T), T{});
    offset_ = (kAlign - reinterpret_cast<uintptr_t>(storage_.data()) % kAlign) % kAlign / sizeof(T);
    return data();
  }
  T* data() { return storage_.data() + offset_; }
  const T* data() const { return storage_.data() + offset_; }

 private:
  static constexpr size_t kAlign = 32;
  std::vector<T> storage_;
  size_t offset_ = 0;
};

// The kernels: sums[k] = the sum over m < count of taps[m] x x[k x stride + m],
// for k < kFirOutputs; count is a whole number of groups.

// 16-bit taps. Exact for a run whose taps' absolute values add up to less
// than 65,536: its true sum then lies within 32 bits, and the lanes' wrapping
// arithmetic gives it back whole.
constexpr int64_t kQ15RunLimit = 65536;
using DotQ15Kernel = void (*)(const int16_t* taps, const int16_t* x, ptrdiff_t stride, uint32_t count, int32_t* sums);
void DotQ15Sse2(const int16_t* taps, const int16_t* x, ptrdiff_t stride, uint32_t count, int32_t* sums);
void DotQ15Avx2(const int16_t* taps, const int16_t* x, ptrdiff_t stride, uint32_t count, int32_t* sums);

// Taps and samples as doubles. Exact for a run whose taps' absolute values
// add up to less than 2^38: every product and partial sum is then an integer
// below 2^53 (a fused multiply-add rounds nothing either). A group of 32-bit
// taps always is.
constexpr int64_t kWideRunLimit = int64_t{1} << 38;
using DotWideKernel = void (*)(const double* taps, const double* x, ptrdiff_t stride, uint32_t count, double* sums);
void DotWideSse2(const double* taps, const double* x, ptrdiff_t stride, uint32_t count, double* sums);
void DotWideAvx2(const double* taps, const double* x, ptrdiff_t stride, uint32_t count, double* sums);

// The sums of a row cut into runs for outputs whose oldest samples lie at
// x + i x stride, i < outputs: the fastest kernel this processor runs for the
// fast runs, a plain loop for the others.
void DotQ15Row(const int16_t* row, const std::vector<FirRun>& runs, const int16_t* x, ptrdiff_t stride,
               uint32_t outputs, int64_t* sums);
void DotWideRow(const double* row, const std::vector<FirRun>& runs, const double* x, ptrdiff_t stride, uint32_t outputs,
                int64_t* sums);

// The same for a 16-bit row of fast runs only (a designed filter's), each sum
// then rounded from Q15 and saturated to 16 bits, as the filters do; the
// kernels take whole passes of kFirOutputs outputs.
void DotQ15Rounded(const int16_t* row, const std::vector<FirRun>& runs, const int16_t* x, ptrdiff_t stride,
                   uint32_t outputs, int16_t* out);
using RoundedQ15Kernel = void (*)(const int16_t* row, const FirRun* runs, uint32_t runCount, const int16_t* x,
                                  ptrdiff_t stride, uint32_t passes, int16_t* out);
void RoundedQ15Sse2(const int16_t* row, const FirRun* runs, uint32_t runCount, const int16_t* x, ptrdiff_t stride,
                    uint32_t passes, int16_t* out);
void RoundedQ15Avx2(const int16_t* row, const FirRun* runs, uint32_t runCount, const int16_t* x, ptrdiff_t stride,
                    uint32_t passes, int16_t* out);
// The same for a row of 32-bit taps that is a single run (a designed
// filter's), rounded from full scale 2^31 and saturated.
void DotWideRounded(const double* row, uint32_t count, const double* x, ptrdiff_t stride, uint32_t outputs,
                    int16_t* out);
using RoundedWideKernel = void (*)(const double* row, uint32_t count, const double* x, ptrdiff_t stride,
                                   uint32_t passes, int16_t* out);
void RoundedWideSse2(const double* row, uint32_t count, const double* x, ptrdiff_t stride, uint32_t passes,
                     int16_t* out);
void RoundedWideAvx2(const double* row, uint32_t count, const double* x, ptrdiff_t stride, uint32_t passes,
                     int16_t* out);

// A sum of taps at full scale 2^shift, rounded to the nearest and saturated.
int16_t RoundSaturate(int64_t sum, int shift);

}  // namespace ovkrt
