// The exports, the instance list and the host record copies.
#include <cstring>

#include "HostRecord.h"
#include "PanelFixture.h"

namespace demodtest {
namespace {

// Each round flips the lowest bit of one character, at the first, the thirteenth and the last
// position, so a comparison that stopped early or looked only at a prefix would fail here. A
// refusal returns 0 and must not touch the name buffer.
TEST(PluginInit, AcceptsOnlyTheSharedHostIdentity) {
  std::string wrong = QLX_HOST_IDENTITY;
  for (size_t i : {size_t{0}, size_t{12}, wrong.size() - 1}) {
    std::string identity = wrong;
    identity[i] ^= 1;
    char name[64];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(qlxPluginInit(0x100, identity.c_str(), name, sizeof name), 0) << identity;
    EXPECT_EQ(name[0], 'x') << "the buffer is left alone";
  }
  EXPECT_EQ(qlxPluginInit(0x100, QLX_DEFAULT_HOST_IDENTITY, nullptr, 0), 0);
  char name[64];
  EXPECT_EQ(qlxPluginInit(0x100, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  EXPECT_STREQ(name, "K751 Demodulator");
}

TEST(PluginInit, AShortBufferGetsTheNameCutWithoutTerminator) {
  char name[12];
  std::memset(name, '#', sizeof name);
  // The size passed is 10 although the array holds 12, so the last two '#' would show a write past
  // the given size. The 16-character name is cut to its first ten, "K751 Demod".
  ASSERT_EQ(qlxPluginInit(0x100, QLX_HOST_IDENTITY, name, 10), 0x481);
  // The length is given explicitly because the cut name has no terminator to stop at.
  EXPECT_EQ(std::string(name, 12), "K751 Demod##");
}

using PluginStart = PanelTest;

TEST_F(PluginStart, StartModeFollowsTheProductPrefix) {
  // The demo serial starts without opening anything, whatever the product.
  const struct {
    const char* product;
    // K9XYZ matches none of the other prefixes and gets 25, the same mode as the PCI product.
    int32_t mode;
  } cases[] = {{"K7PCIv13-demo", 25}, {"K7SERv10", 26}, {"K7USBv20", 27}, {"K9XYZ", 25}};
  for (const auto& c : cases) {
    CapsBlock caps(kMaker, c.product, kDemoSerial, false);
    const int32_t handle = Start(caps);
    ASSERT_NE(handle, -1) << c.product;
    // Start() zeroes mask_ before each call, so this value comes from this round's start and not
    // from an earlier one.
    EXPECT_EQ(mask_, 0xFFF000F5u);
    // A new panel goes to the end of InstanceList.
    DemodPanel* panel = InstanceList[InstanceCount - 1];
    EXPECT_EQ(panel->StartMode, c.mode) << c.product;
    EXPECT_EQ(handle, static_cast<int32_t>(reinterpret_cast<intptr_t>(panel->handle)));
    // Every round starts with host handle 1, so the panel is closed before the next one takes that
    // handle.
    ClosePanel(panel);
  }
  EXPECT_EQ(InstanceCount, 0);
}

TEST_F(PluginStart, AnotherMakersReceiverIsRefusedWithABox) {
  CapsBlock caps("Someone Else", kDemoProduct, kDemoSerial);
  EXPECT_EQ(Start(caps), -1);
  EXPECT_EQ(fatalCaptions(), std::vector<std::string>{"QLX Fatal Error"});
  EXPECT_EQ(InstanceCount, 0);
  EXPECT_TRUE(host_.log.empty()) << "no panel, no commands";
  EXPECT_EQ(mask_, 0u);
  EXPECT_EQ(qlxPluginStart(1, nullptr, &FakeHost::Callback, &mask_), -1) << "no record at all";

  // A record whose size word does not cover a header is not read further.
  CapsBlock shortRecord(kMaker, kDemoProduct, kDemoSerial);
  shortRecord.caps()->Size = 399;
  // Counted afresh because the start with a null record may have added a box of its own; only the
  // increase matters.
  const size_t boxes = fatalCaptions().size();
  EXPECT_EQ(Start(shortRecord), -1);
  EXPECT_EQ(fatalCaptions().size(), boxes + 1);
  EXPECT_EQ(InstanceCount, 0);
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(PluginStart, NotificationsReachOnlyThePanelOfTheirHostHandle) {
  DemodPanel* first = StartDemo(1);
  DemodPanel* second = StartDemo(2);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(InstanceCount, 2);
  qlxPluginNotify(2, QLX_NOTIFY_AFC, 1, 0, nullptr);
  EXPECT_EQ(first->AfcOn, 0);
  EXPECT_EQ(second->AfcOn, 1);
  // Called directly, past the export's routing: a panel returns 0 for a host handle that is not
  // its own.
  EXPECT_EQ(first->HandleHostNotify(2, QLX_NOTIFY_AFC, 1, 0, nullptr), 0);
  EXPECT_EQ(second->HandleHostNotify(2, 0x7777, 1, 0, nullptr), 1) << "an ignored code is still its own";

  ClosePanel(first);
  ASSERT_EQ(InstanceCount, 1);
  // The list closes up when a panel leaves: the second panel moves from index 1 to 0.
  EXPECT_EQ(InstanceList[0], second);
  ClosePanel(second);
  EXPECT_EQ(InstanceCount, 0);
  EXPECT_EQ(InstanceList, nullptr) << "the array goes with the last panel";
  // A start after the list was released must allocate it again. This panel stays open, and the
  // fixture's destructor closes it.
  ASSERT_NE(StartDemo(3), nullptr);
  EXPECT_NE(InstanceList, nullptr);
}

TEST(HostRecordCopy, PointsIntoItselfAndKeepsNulls) {
  CapsBlock caps(kMaker, kDemoProduct, kDemoSerial);
  RADIODEVCAPS* source = caps.caps();
  RADIODEVCAPS* copy = CopyHostRecord(source);
  ASSERT_NE(copy, nullptr);
  const auto* base = reinterpret_cast<const uint8_t*>(copy);
  // The two blocks lie at different addresses, so offsets from each block's own base are compared.
  // A pointer copied unchanged would still lead into the source and give a different offset.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy->Dsp) - base,
            reinterpret_cast<uint8_t*>(source->Dsp) - reinterpret_cast<uint8_t*>(source));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy->Ranges) - base,
            reinterpret_cast<uint8_t*>(source->Ranges) - reinterpret_cast<uint8_t*>(source));
  EXPECT_STREQ(copy->Dsp->Chip, "ADSP-2185");
  EXPECT_EQ(copy->Modes, nullptr);
  EXPECT_EQ(copy->Part384, nullptr);
  FreeHostRecord(copy);

  // Relocated pointers make a copy differ from its source; with these two null as well, a
  // comparison over all Size bytes can hold.
  source->Dsp = nullptr;
  source->Ranges = nullptr;
  copy = CopyHostRecord(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, source, source->Size), 0) << "without pointers the copy is byte-identical";
  FreeHostRecord(copy);
  FreeHostRecord(nullptr);
}

TEST(HostRecordCopy, RefusesBlocksItCannotRelocateSafely) {
  EXPECT_EQ(CopyHostRecord(nullptr), nullptr);
  CapsBlock caps(kMaker, kDemoProduct, kDemoSerial);
  caps.caps()->Size = 399;
  EXPECT_EQ(CopyHostRecord(caps.caps()), nullptr) << "shorter than a header";
  CapsBlock outside(kMaker, kDemoProduct, kDemoSerial);
  outside.caps()->Size = sizeof(RADIODEVCAPS);  // the DSP part now lies behind the end
  EXPECT_EQ(CopyHostRecord(outside.caps()), nullptr);
}

}  // namespace
}  // namespace demodtest
