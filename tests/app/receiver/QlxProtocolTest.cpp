// The plug-in protocol's shared helpers: packed frequencies, the notification
// mask and the capability block's copy and relocation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qlx.h"

namespace {

// One row of the round trip. The last field differs from the first wherever packing loses digits
// or clamps: 2000000015 Hz is stored as 200000001 tens and reads back as 2000000010.
struct PackCase {
  int64_t hz;
  uint32_t packed;
  int64_t unpacked;
};

TEST(QlxPackedFrequency, PacksAndUnpacks) {
  // The rows bracket the change of unit: 2000000000 is still packed in plain hertz, 2000000010
  // already in tens with bit 31 set, although 31 bits could hold plain values up to 2147483647.
  const PackCase cases[] = {
      {0, 0, 0},
      {9000, 9000, 9000},
      {2000000000, 2000000000u, 2000000000},
      {2000000010, 0x80000000u | 200000001u, 2000000010},
      {2000000015, 0x80000000u | 200000001u, 2000000010},
      {3000000000, 0x80000000u | 300000000u, 3000000000},
      // Beyond what the form holds: the nearest frequency it can carry.
      {-1, 0, 0},
      {int64_t{0x7FFFFFFF} * 10 + 9, 0xFFFFFFFFu, int64_t{0x7FFFFFFF} * 10},
      {int64_t{0x80000000} * 10, 0xFFFFFFFFu, int64_t{0x7FFFFFFF} * 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackFrequency(c.hz), c.packed) << c.hz;
    EXPECT_EQ(UnpackFrequency(c.packed), c.unpacked) << c.hz;
  }
}

// Decoding is checked apart from packing because it must also read words outside the table above,
// such as 0x7FFFFFFF, which is plain hertz above 2000000000.
TEST(QlxPackedFrequency, BitThirtyOneMeansTensOfHertz) {
  EXPECT_EQ(UnpackFrequency(0x80000000u), 0);
  EXPECT_EQ(UnpackFrequency(0x80000001u), 10);
  EXPECT_EQ(UnpackFrequency(0xFFFFFFFFu), int64_t{0x7FFFFFFF} * 10);
  EXPECT_EQ(UnpackFrequency(0x7FFFFFFFu), 0x7FFFFFFF);
}

TEST(QlxNotificationMask, WithholdsMaskedGroupsBelow0x4000) {
  // Mask 0x100 silences the 0x08xx group only.
  EXPECT_FALSE(QlxMaskDelivers(0x0800, 0x100));
  // The low byte plays no part: 0x08FF >> 8 is 8, and bit 8 of the mask is 0x100.
  EXPECT_FALSE(QlxMaskDelivers(0x08FF, 0x100));
  EXPECT_TRUE(QlxMaskDelivers(0x0900, 0x100));
  // Even a mask with all bits set cannot withhold a code from 0x4000 upwards.
  EXPECT_TRUE(QlxMaskDelivers(0x4005, 0xFFFFFFFF));

  // The demodulator's mask: it hears 0x01xx, 0x03xx, 0x08xx..0x13xx and
  // everything from 0x4000, never the memory events.
  const uint32_t demod = 0xFFF000F5;
  // Steps through the groups up to 0x4000. Because the group is taken modulo 32, codes repeat the
  // pattern: 0x2100 falls into group 1 again and is delivered like 0x0100.
  for (int32_t code = 0; code <= 0x4005; code += 0x100) {
    const int group = (code >> 8) & 31;
    const bool expected = code >= 0x4000 || group == 1 || group == 3 || (group >= 8 && group <= 0x13);
    EXPECT_EQ(QlxMaskDelivers(code, demod), expected) << std::hex << code;
  }
  EXPECT_TRUE(QlxMaskDelivers(QLX_NOTIFY_CAPABILITIES, demod));
  EXPECT_FALSE(QlxMaskDelivers(QLX_NOTIFY_MEMORY_WRITTEN, demod));
}

TEST(QlxCodes, ReceiverRangesOfCommandsAndQueries) {
  EXPECT_TRUE(QlxIsReceiverCommand(QLX_CMD_SET_POWER));
  // 0x1508 and 0x1509 mark the upper edge of an accepted range, as 0x1001 and 0x1002 do for the
  // queries below.
  EXPECT_TRUE(QlxIsReceiverCommand(0x1508));
  EXPECT_FALSE(QlxIsReceiverCommand(0x1509));
  EXPECT_FALSE(QlxIsReceiverCommand(0x0100));
  EXPECT_FALSE(QlxIsReceiverCommand(QLX_CMD_CLOSED));
  EXPECT_TRUE(QlxIsReceiverQuery(QLX_GET_POWER));
  EXPECT_TRUE(QlxIsReceiverQuery(QLX_GET_SCAN_MODE));
  EXPECT_TRUE(QlxIsReceiverQuery(0x1001));
  EXPECT_FALSE(QlxIsReceiverQuery(0x1002));
  EXPECT_FALSE(QlxIsReceiverQuery(QLX_GET_DISABLED));
  EXPECT_FALSE(QlxIsReceiverQuery(QLX_GET_VISIBLE));
}

// A block as a plug-in builds it: header, two ranges, three modes, a DSP
// description.
std::vector<uint8_t> MakeBlock() {
  // The size must match the tables laid out below. Changing a count means changing it here, in its
  // count field and in the pointer to the part that follows.
  const size_t size = QLX_CAPS_HEADER_SIZE + 2 * sizeof(QLX_FREQRANGE) + 3 * sizeof(QLX_MODEREC) + sizeof(QLX_DSPINFO);
  // The vector starts zeroed, so pointer fields not set below stay null.
  std::vector<uint8_t> bytes(size);
  auto* caps = reinterpret_cast<RADIODEVCAPS*>(bytes.data());
  caps->Size = static_cast<uint32_t>(size);
  caps->HeaderSize = QLX_CAPS_HEADER_SIZE;
  caps->RangeCount = 2;
  // These are absolute addresses into the vector's heap buffer. Returning or moving the vector
  // keeps them valid; a copied vector would still point into the old buffer.
  caps->Ranges = reinterpret_cast<QLX_FREQRANGE*>(bytes.data() + QLX_CAPS_HEADER_SIZE);
  caps->Ranges[1] = {9, 180000, 1};
  caps->ModeCount = 3;
  caps->ModeRecordSize = sizeof(QLX_MODEREC);
  caps->Modes = reinterpret_cast<QLX_MODEREC*>(caps->Ranges + 2);
  caps->Modes[2].Mode = 5;
  caps->Dsp = reinterpret_cast<QLX_DSPINFO*>(caps->Modes + 3);
  std::strcpy(caps->Dsp->Maker, "Analog Devices");
  return bytes;
}

TEST(QlxCapsBlock, CopyMovesOnlyTheNonNullPointers) {
  auto bytes = MakeBlock();
  RADIODEVCAPS* copy = QlxCopyCaps(bytes.data(), static_cast<int64_t>(bytes.size()));
  ASSERT_NE(copy, nullptr);
  auto* base = reinterpret_cast<uint8_t*>(copy);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(copy->Ranges), base + QLX_CAPS_HEADER_SIZE);
  EXPECT_EQ(copy->Ranges[1].HighKHz, 180000u);
  EXPECT_EQ(copy->Modes[2].Mode, 5);
  EXPECT_STREQ(copy->Dsp->Maker, "Analog Devices");
  // Walks the pointer table by offset, comparing source and copy: null must stay null, and the
  // others must land inside the new block, its end excluded.
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    const uintptr_t p = QlxCapsPointerAt(copy, f.offset);
    if (QlxCapsPointerAt(bytes.data(), f.offset) == 0) {
      EXPECT_EQ(p, 0u) << f.offset;
    } else {
      EXPECT_GE(p, reinterpret_cast<uintptr_t>(base)) << f.offset;
      EXPECT_LT(p, reinterpret_cast<uintptr_t>(base) + bytes.size()) << f.offset;
    }
  }
  QlxFreeCaps(copy);
}

// Each change to the block is undone before the next one, so a refusal has a single cause.
TEST(QlxCapsBlock, RefusesBlocksThatCannotBeCopiedSafely) {
  auto bytes = MakeBlock();
  const auto size = static_cast<int64_t>(bytes.size());
  auto* caps = reinterpret_cast<RADIODEVCAPS*>(bytes.data());
  EXPECT_TRUE(QlxCapsBlockValid(caps, size));
  EXPECT_FALSE(QlxCapsBlockValid(nullptr, size));
  EXPECT_FALSE(QlxCapsBlockValid(caps, QLX_CAPS_HEADER_SIZE - 1));
  EXPECT_FALSE(QlxCapsBlockValid(caps, size - 1)) << "size word claims more than was given";
  EXPECT_EQ(QlxCopyCaps(caps, size - 1), nullptr);

  caps->ModeCount = 8;  // the mode table would run past the end
  EXPECT_FALSE(QlxCapsBlockValid(caps, size));
  caps->ModeCount = 3;

  // A stack buffer lies outside the vector, so a pointer to it cannot be relocated with the block.
  uint8_t outside[16];
  caps->Part184 = outside;
  EXPECT_FALSE(QlxCapsBlockValid(caps, size));
  caps->Part184 = nullptr;

  caps->Part196 = caps->Dsp;  // a size-prefixed part whose length word is too big
  // Four bytes of 0x7F read as a length of 2139062143, far beyond the block. The pointer itself is
  // in range, so only the length can cause the refusal.
  std::memset(caps->Dsp, 0x7F, 4);
  EXPECT_FALSE(QlxCapsBlockValid(caps, size));
}

TEST(QlxRecords, SharedConstants) {
  EXPECT_EQ(std::strlen(QLX_HOST_IDENTITY), 25u);
  EXPECT_STRNE(QLX_HOST_IDENTITY, QLX_DEFAULT_HOST_IDENTITY);
  // The dashes split the 25 characters into groups of 3, 8, 7 and 4.
  for (const char* id : {QLX_HOST_IDENTITY, QLX_DEFAULT_HOST_IDENTITY}) {
    EXPECT_EQ(id[3], '-');
    EXPECT_EQ(id[12], '-');
    EXPECT_EQ(id[20], '-');
  }
  EXPECT_EQ(QLX_NOT_HANDLED, static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(QlxCategory(0x481), QLX_CATEGORY_DEMODULATOR);
}

}  // namespace
