// The demo receiver's block pace: blocks follow the clock, not the timer's
// ticks, with a cap per tick and no burst after a stall.
#include <gtest/gtest.h>

#include "BlockPacer.h"

namespace {

constexpr uint64_t kBlock = 16000;  // microseconds

TEST(BlockPacer, BlocksFollowTheClockWithACapPerTick) {
  struct Case {
    const char* what;
    uint64_t tickStep;  // microseconds between ticks
    int ticks;
    uint32_t expected;  // blocks made over the ticks after the first
  };
  const Case cases[] = {
      {"10 ms ticks: one block per 16 ms", 10000, 160, 100},
      {"15.6 ms ticks, the system's granularity", 15625, 1024, 1000},
      {"32 ms ticks: two per tick", 32000, 50, 100},
      {"1 ms ticks", 1000, 1600, 100},
  };
  for (const Case& c : cases) {
    BlockPacer pacer(kBlock, 4);
    uint64_t now = 5000000;
    EXPECT_EQ(pacer.Due(now), 1u) << c.what << ": the first tick makes one";
    uint32_t made = 0;
    for (int i = 0; i < c.ticks; ++i) {
      now += c.tickStep;
      const uint32_t due = pacer.Due(now);
      EXPECT_LE(due, 4u) << c.what;
      made += due;
    }
    EXPECT_EQ(made, c.expected) << c.what;
  }
}

TEST(BlockPacer, AStallMakesAtMostTheCapAndDropsTheRest) {
  BlockPacer pacer(kBlock, 4);
  uint64_t now = 0;
  pacer.Due(now);
  now += 200000;  // 12.5 blocks' time
  EXPECT_EQ(pacer.Due(now), 4u);
  // The backlog is gone: the next block comes a block time later.
  EXPECT_EQ(pacer.Due(now + kBlock - 1), 0u);
  EXPECT_EQ(pacer.Due(now + kBlock), 1u);
  // A clock that went back starts the count afresh.
  EXPECT_EQ(pacer.Due(1000), 1u);
  EXPECT_EQ(pacer.Due(1000 + kBlock), 1u);
}

}  // namespace
