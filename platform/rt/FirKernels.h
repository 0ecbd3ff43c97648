#pragma once
// The inner products of the FIR filters, in SSE2, with unaligned loads
// throughout (the 32-bit C library's blocks are only 8-byte aligned). A
// filter's taps are laid
// out oldest first in a row padded to whole groups of eight; the row is cut
// into runs whose sums the fast kernels compute exactly, so every output is
// exactly the integer sum a plain 64-bit multiply-add loop gives.
#include <cstdint>
#include <vector>

namespace ovkrt {

constexpr uint32_t kFirTapGroup = 8;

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

// 16-bit taps. Exact for a run whose taps' absolute values
// add up to less than 65,536: its true sum then lies within 32 bits, and the
// lanes' wrapping arithmetic gives it back whole.
constexpr int64_t kQ15RunLimit = 65536;
int32_t DotQ15(const int16_t* taps, const int16_t* samples, uint32_t count);
int64_t DotQ15Plain(const int16_t* taps, const int16_t* samples, uint32_t count);

// Taps and samples as doubles. Exact for a run whose
// taps' absolute values add up to less than 2^38: every product and partial
// sum is then an integer below 2^53. A group of 32-bit taps always is.
constexpr int64_t kWideRunLimit = int64_t{1} << 38;
double DotWide(const double* taps, const double* samples, uint32_t count);

}  // namespace ovkrt
