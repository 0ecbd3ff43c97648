#pragma once
// The runtime's earlier FIR kernel, kept for the benchmark only: one output
// at a time, the tap row rebuilt for every block and each exact run summed
// across its lanes per output (16-bit taps in Q15 multiply-adds, 32-bit taps
// in doubles). Step and decimation 1.
#include <cstdint>
#include <vector>

namespace rtbench {

class PerOutputFir {
 public:
  PerOutputFir(const int16_t* taps16, const int32_t* taps32, uint32_t count);
  void Process(int16_t* out, const int16_t* in, uint32_t count);

 private:
  struct Run {
    uint32_t first, count;
    bool fast;
  };
  void PrepareRow();
  int64_t Dot(uint32_t j) const;

  const int16_t* taps16_;
  const int32_t* taps32_;
  uint32_t count_, padded_;
  std::vector<int16_t> samples_;  // history, then the block
  std::vector<int16_t> rowQ15_;
  std::vector<double> rowWide_, samplesWide_;
  std::vector<Run> runs_;
};

}  // namespace rtbench
