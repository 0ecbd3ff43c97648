#pragma once
// The input of a block filter: the last samples of the previous blocks
// followed by the current block, copied in before any output is written so
// that callers may filter in place.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovkrt {

class SampleHistory {
 public:
  // Forgets every sample: history zeros, room for blocks of block samples.
  void Reset(uint32_t history, uint32_t block) {
    history_ = history;
    samples_.assign(history, 0);
    Reserve(block);
  }
  void Reserve(uint32_t block) { samples_.reserve(size_t(history_) + block); }
  // Appends every step-th of count samples; returns the number appended.
  uint32_t Append(const int16_t* in, uint32_t count, uint32_t step) {
    const uint32_t frames = count / step;
    samples_.resize(history_ + frames);
    for (uint32_t j = 0; j < frames; ++j) samples_[history_ + j] = in[size_t(j) * step];
    return frames;
  }
  uint32_t Frames() const { return static_cast<uint32_t>(samples_.size() - history_); }
  // Sample j of the block; the history lies at negative offsets from it.
  const int16_t* At(uint32_t j) const { return samples_.data() + history_ + j; }
  // Ends the block: its last samples become the history.
  void Keep() { samples_.erase(samples_.begin(), samples_.end() - history_); }

 private:
  uint32_t history_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace ovkrt
