#include "BlockPacer.h"

uint32_t BlockPacer::Due(uint64_t now) {
  if (!started_ || now + period_ < next_) {
    // The first block, or a clock that went back: count from now.
    started_ = true;
    next_ = now + period_;
    return 1;
  }
  if (now < next_) return 0;
  const uint64_t due = (now - next_) / period_ + 1;
  if (due > cap_) {
    next_ = now + period_;  // the backlog is dropped
    return cap_;
  }
  next_ += due * period_;
  return static_cast<uint32_t>(due);
}
