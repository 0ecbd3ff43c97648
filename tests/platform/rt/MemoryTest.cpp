/*
 * Checks the runtime's memory calls on small buffers whose whole contents are known, so a byte too
 * many or too few shows up in the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ovk751rt.h"

namespace {

// The wide fills count values, not bytes, and stop at the count.
TEST(Memory, WideFillsCountValues) {
  // The first and last words stay outside the fill and guard its two ends.
  std::vector<uint16_t> words(6, 0x1111);
  MemorySet_Word(words.data() + 1, 0xABCD, 4);
  EXPECT_EQ(words, (std::vector<uint16_t>{0x1111, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0x1111}));
  std::vector<uint32_t> dwords(5, 7);
  MemorySet_DWord(dwords.data() + 1, 0x80000001u, 3);
  EXPECT_EQ(dwords, (std::vector<uint32_t>{7, 0x80000001u, 0x80000001u, 0x80000001u, 7}));
  MemorySet_DWord(dwords.data(), 0, 0);
  EXPECT_EQ(dwords[0], 7u);
}

TEST(Memory, CopyMovesOverlappingRangesEitherWayAndReAllocKeepsTheContents) {
  char text[] = "abcdefgh";
  // The target overlaps the source from above: a plain forward byte copy would give "abababah".
  MemoryCopy(text + 2, text, 5);
  EXPECT_STREQ(text, "ababcdeh");
  MemoryCopy(text, text + 3, 5);
  EXPECT_STREQ(text, "bcdehdeh");
  // Reallocating a null block acts as a first allocation.
  auto* block = static_cast<char*>(MemoryReAlloc(nullptr, 4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "xyz", 4);
  block = static_cast<char*>(MemoryReAlloc(block, 100000));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "xyz");
  EXPECT_EQ(MemoryCompare(block, "xyz", 4), 0);
  EXPECT_NE(MemoryCompare(block, "xyw", 4), 0);
  MemoryFree(block);
}

}  // namespace
