#pragma once
// Paces blocks made by a timer to real time: a timer's ticks come at the
// system's granularity, not at the block time, so each tick makes as many
// blocks as block times have passed on a monotonic clock, up to a cap. A
// longer stall drops the backlog instead of bursting it out.
#include <cstdint>

class BlockPacer {
 public:
  // period: one block's time in clock ticks; cap: most blocks per tick.
  BlockPacer(uint64_t period, uint32_t cap) : period_(period ? period : 1), cap_(cap) {}
  // The blocks due at now (clock ticks). The first call makes one block and
  // starts the count.
  uint32_t Due(uint64_t now);
  // The next call starts the count afresh.
  void Restart() { started_ = false; }

 private:
  uint64_t period_;
  uint32_t cap_;
  uint64_t next_ = 0;  // when the next block is due
  bool started_ = false;
};
