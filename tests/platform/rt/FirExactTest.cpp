// The block filters against a plain 64-bit multiply-add loop kept here: the
// same output to the bit for 16- and 32-bit taps, steps, decimation, blocks of
// every length, full-scale inputs, saturating outputs and taps whose sums pass
// what the fast kernels allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KQFIR.h"

namespace {

// The filter as its documentation defines it, one sample at a time.
class Reference {
 public:
  Reference(std::vector<int64_t> taps, int shift) : taps_(std::move(taps)), shift_(shift), past_(taps_.size(), 0) {}
  std::vector<int16_t> Process(const std::vector<int16_t>& in, uint32_t step, uint32_t decimation) {
    std::vector<int16_t> out;
    for (size_t i = 0; i + step <= in.size(); i += step) {
      past_.insert(past_.begin(), in[i]);
      past_.pop_back();
      const bool keep = phase_ == 0;
      phase_ = (phase_ + 1) % decimation;
      if (!keep) continue;
      int64_t acc = 0;
      for (size_t k = 0; k < taps_.size(); ++k) acc += taps_[k] * past_[k];
      const int64_t y = (acc + (int64_t{1} << (shift_ - 1))) >> shift_;
      out.push_back(static_cast<int16_t>(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX)));
    }
    return out;
  }

 private:
  std::vector<int64_t> taps_;
  int shift_;
  std::vector<int64_t> past_;  // newest first
  uint32_t phase_ = 0;
};

enum class Taps { Designed, Random, FullScale, Alternating, Quarter };
enum class Input { Noise, FullScale, Square, Bottom };

struct Case {
  const char* name;
  uint32_t bits, taps, step, decimation;
  Taps kind;
  Input input;
};

std::vector<int16_t> Signal(Input kind, size_t n, std::mt19937& rng) {
  std::vector<int16_t> s(n);
  std::uniform_int_distribution<int> any(INT16_MIN, INT16_MAX);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case Input::Noise: s[i] = static_cast<int16_t>(any(rng)); break;
      case Input::FullScale: s[i] = (rng() & 1) ? INT16_MAX : INT16_MIN; break;
      case Input::Square: s[i] = (i / 7) % 2 ? INT16_MIN : INT16_MAX; break;
      case Input::Bottom: s[i] = INT16_MIN; break;
    }
  }
  return s;
}

// Fills the filter's taps in place, as the plug-in's filter views do, and
// returns them for the reference.
std::vector<int64_t> SetTaps(KQFIR* fir, Taps kind, std::mt19937& rng) {
  std::vector<int64_t> taps(fir->tapsNum);
  const int64_t top = fir->tapBits == 32 ? INT32_MAX : INT16_MAX, bottom = fir->tapBits == 32 ? INT32_MIN : INT16_MIN;
  std::uniform_int_distribution<int64_t> any(bottom, top);
  for (uint32_t k = 0; k < fir->tapsNum; ++k) {
    switch (kind) {
      case Taps::Designed: taps[k] = fir->tapBits == 32 ? fir->taps32[k] : fir->taps16[k]; break;
      case Taps::Random: taps[k] = any(rng) / 64; break;
      case Taps::FullScale: taps[k] = bottom; break;
      case Taps::Alternating: taps[k] = k % 2 ? top : bottom; break;
      case Taps::Quarter: taps[k] = bottom / 4; break;
    }
    if (fir->tapBits == 32) fir->taps32[k] = static_cast<int32_t>(taps[k]);
    else fir->taps16[k] = static_cast<int16_t>(taps[k]);
  }
  return taps;
}

TEST(KQFIRExact, EveryPathMatchesThePlainLoopToTheBit) {
  const Case cases[] = {
      {"designed 16-bit, 255 taps", 16, 255, 1, 1, Taps::Designed, Input::Noise},
      {"designed 16-bit, 383 taps, full-scale input", 16, 383, 1, 1, Taps::Designed, Input::FullScale},
      {"designed 16-bit, odd count, step 2, decimation 3", 16, 61, 2, 3, Taps::Designed, Input::Noise},
      {"designed 16-bit, one tap", 16, 1, 1, 1, Taps::Designed, Input::Square},
      {"random 16-bit taps (sum past the fast kernel)", 16, 100, 1, 2, Taps::Random, Input::Noise},
      {"every 16-bit tap at -1.0, full-scale input", 16, 17, 1, 1, Taps::FullScale, Input::FullScale},
      {"alternating 16-bit taps, saturating output", 16, 32, 1, 1, Taps::Alternating, Input::Square},
      // Each group of eight sums to 2^31 exactly: one past what 32 bits hold.
      {"every 16-bit tap at -0.25, input at -1.0", 16, 24, 1, 1, Taps::Quarter, Input::Bottom},
      {"designed 32-bit, 255 taps", 32, 255, 1, 1, Taps::Designed, Input::Noise},
      {"designed 32-bit, 383 taps, full-scale, step 2", 32, 383, 2, 1, Taps::Designed, Input::FullScale},
      {"random 32-bit taps (sum past the wide kernel)", 32, 300, 1, 1, Taps::Random, Input::Noise},
      {"every 32-bit tap at -1.0, full-scale input", 32, 9, 1, 4, Taps::FullScale, Input::FullScale},
      {"alternating 32-bit taps, saturating output", 32, 40, 1, 1, Taps::Alternating, Input::Square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.taps * 31 + c.bits);
    KQFIR* fir = c.bits == 16 ? KQFIR1616_Construct(nullptr) : KQFIR3232_Construct(nullptr);
    KQFIR_BufferSize(fir, 256);
    KQFIR_TapsNum(fir, c.taps);
    KQFIR_CutOffHigh(fir, 3000);
    KQFIR_FIRType(fir, KQFIR_LOW_PASS);
    KQFIR_FIRType(fir, KQFIR_NONE);  // keeps the taps written below
    Reference reference(SetTaps(fir, c.kind, rng), c.bits == 16 ? 15 : 31);
    auto process = c.bits == 16 ? &KQFIR1616_Process_16_16 : &KQFIR3232_Process_16_16;
    // Blocks of several lengths, so that history and phase cross them.
    for (size_t length : {256u, 1u, 7u, 512u, 100u}) {
      const auto in = Signal(c.input, length * c.step, rng);
      std::vector<int16_t> out(in.size() + 1);
      const uint32_t n = process(fir, out.data(), in.data(), static_cast<uint32_t>(in.size()), c.step, c.decimation);
      out.resize(n);
      ASSERT_EQ(out, reference.Process(in, c.step, c.decimation)) << "block of " << length;
    }
    KQFIR_Destruct(fir, 1);
  }
}

}  // namespace
