// Vector acquisition: blocks from several receivers, complete and in order.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "DspFixture.h"
#include "DspImages.h"
#include "TableLayout.h"

using namespace apitest;

namespace {

// What the client's callback saw: per delivered block, the value of each
// member's part (the simulated DSP fills a buffer with its interrupt count).
struct Deliveries {
  // Collect holds this for its whole run, and Count and Block take it on the reading side, so a
  // delivery never changes blocks while a test looks at them.
  std::mutex mutex;
  std::vector<std::vector<uint16_t>> blocks;
  bool partsUniform = true;
  // Deliveries whose sample count was not 1024 for each member.
  uint32_t badCount = 0;

  size_t Count() {
    std::lock_guard lock(mutex);
    return blocks.size();
  }
  // Returns as soon as at least n blocks have arrived, so it sets no upper bound. A test that must
  // rule out extra blocks pumps a little longer and then checks Count.
  bool WaitFor(size_t n, unsigned ms = 3000) {
    return ovktest::PumpUntil([&] { return Count() >= n; }, ms);
  }
};

// The callback receives only a total sample count, so Open leaves the member count here for
// Collect to split blocks by.
uint32_t g_members = 0;

// Cuts a block into consecutive parts of 1024 samples, one for each member, and keeps the first
// value of each. With three members a block has 3072 samples and the parts start at 0, 1024 and
// 2048.
void __stdcall Collect(void* user, const int16_t* samples, uint32_t count) {
  auto* d = static_cast<Deliveries*>(user);
  std::lock_guard lock(d->mutex);
  if (count != g_members * 1024) ++d->badCount;
  std::vector<uint16_t> parts;
  for (uint32_t m = 0; m < g_members; ++m) {
    // Read as unsigned, so that counts above 32767 still match the uint16_t values the tests
    // expect.
    const auto* part = reinterpret_cast<const uint16_t*>(samples + m * 1024);
    for (int i = 1; i < 1024; ++i)
      if (part[i] != part[0]) d->partsUniform = false;
    parts.push_back(part[0]);
  }
  d->blocks.push_back(parts);
}

class VectorAcquisition : public DspTest {
 protected:
  static constexpr int kUsbDevice = 4;
  void AddTestDevices() override {
    AddDevices(4, false);
    AddDevices(1, true);
  }
  // All strings are stored before the first c_str is taken, because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  VECTOR_CONTEXT* Open(std::initializer_list<int> devices, int* failed = nullptr) {
    serials_.clear();
    for (int d : devices) serials_.push_back(SerialOf(d));
    pointers_.clear();
    for (const auto& s : serials_) pointers_.push_back(s.c_str());
    // Set before VectorOpen, so the first block already finds the right member count.
    g_members = static_cast<uint32_t>(devices.size());
    return DSP_FN(VectorOpen)(pointers_.data(), g_members, Collect, &got_, failed);
  }
  // A failed ASSERT leaves only this helper. The calling test goes on and fails later, at its own
  // waits.
  static void Interrupt(int device, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(SimDspInterrupt(device, 2000)) << device;
  }
  // Hands back a copy made under the lock. The at call throws if block k has not arrived, so
  // callers wait for it first.
  std::vector<uint16_t> Block(size_t k) {
    std::lock_guard lock(got_.mutex);
    return got_.blocks.at(k);
  }

  // Passed to VectorOpen as the callback's user pointer, so it has to outlive the open context.
  Deliveries got_;
  std::vector<std::string> serials_;
  std::vector<const char*> pointers_;
};

TEST_F(VectorAcquisition, OneReceiverDeliversEveryBufferAsItsOwnBlock) {
  int failed = -1;
  VECTOR_CONTEXT* v = Open({0}, &failed);
  ASSERT_NE(v, nullptr);
  // On success the call writes 0 over the -1, so 0 means that no member failed.
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(SimDspProgram(0), kDspProgramVector);
  ASSERT_TRUE(InterruptsReady(0));
  Interrupt(0, 6);
  ASSERT_TRUE(got_.WaitFor(6));
  // The first interrupt fills its buffer with 1, so block k carries k + 1.
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(Block(k)[0], k + 1) << k;
  EXPECT_TRUE(got_.partsUniform);
  EXPECT_EQ(got_.badCount, 0u);
  DSP_FN(VectorClose)(v);
}

TEST_F(VectorAcquisition, BlocksWaitForALaggingMemberAndGoOutInTheOrderBegun) {
  VECTOR_CONTEXT* v = Open({0, 1, 2});
  ASSERT_NE(v, nullptr);
  for (int d : {0, 1, 2}) ASSERT_TRUE(InterruptsReady(d));
  // The members have now filled 3, 2 and 0 buffers. A block is complete only when the slowest
  // member has reached it, so none is.
  Interrupt(0, 3);
  Interrupt(1, 2);
  ovktest::PumpFor(100);  // that no block goes out within this time
  EXPECT_EQ(got_.Count(), 0u) << "member 2 has filled nothing yet";
  // Filled buffers are now 3, 2 and 1, which completes block 1 alone.
  Interrupt(2, 1);
  ASSERT_TRUE(got_.WaitFor(1));
  ovktest::PumpFor(50);  // that no second block follows within this time
  EXPECT_EQ(got_.Count(), 1u);
  Interrupt(1, 2);  // catches up and runs ahead: begins block 4
  // Filled buffers are now 3, 4 and 4: blocks 2 and 3 become complete, while block 4 has two of
  // its three parts.
  Interrupt(2, 3);
  ASSERT_TRUE(got_.WaitFor(3));
  ovktest::PumpFor(50);  // that block 4 does not follow within this time
  EXPECT_EQ(got_.Count(), 3u) << "block 4 still lacks member 0";
  Interrupt(0, 1);
  ASSERT_TRUE(got_.WaitFor(4));
  for (uint16_t k = 0; k < 4; ++k)
    EXPECT_EQ(Block(k), (std::vector<uint16_t>{uint16_t(k + 1), uint16_t(k + 1), uint16_t(k + 1)}));
  DSP_FN(VectorClose)(v);
}

TEST_F(VectorAcquisition, FourMembersOnTheirOwnInterruptThreadsLoseNoBlock) {
  VECTOR_CONTEXT* v = Open({0, 1, 2, 3});
  ASSERT_NE(v, nullptr);
  for (int d : {0, 1, 2, 3}) ASSERT_TRUE(InterruptsReady(d));
  std::atomic<bool> run{true};
  std::vector<std::thread> members;
  // Each thread copies d, which ends with its loop pass, but shares run, which stays alive until
  // the threads are joined.
  for (int d : {0, 1, 2, 3})
    members.emplace_back([d, &run] {
      while (run && SimDspInterrupt(d, 2000)) {
      }
    });
  ovktest::PumpFor(2000);  // how long the members interrupt, not a wait for them
  run = false;
  // Joining first makes the interrupt counts below final.
  for (auto& t : members) t.join();
  uint32_t fewest = UINT32_MAX, most = 0;
  for (int d : {0, 1, 2, 3}) {
    fewest = std::min(fewest, SimDspInterruptCount(d));
    most = std::max(most, SimDspInterruptCount(d));
  }
  ASSERT_GT(fewest, 10u);
  // Blocks begun: most; incomplete: those the slowest member has not reached.
  ASSERT_TRUE(got_.WaitFor(fewest, 5000));
  ovktest::PumpFor(100);  // that no incomplete block goes out within this time
  // Equality rules out both a lost block and an incomplete one. Members that filled 50, 48, 52 and
  // 49 buffers would have to give exactly 48 blocks.
  EXPECT_EQ(got_.Count(), fewest) << "begun " << most;
  for (size_t k = 0; k < got_.Count(); ++k)
    ASSERT_EQ(Block(k), std::vector<uint16_t>(4, static_cast<uint16_t>(k + 1))) << k;
  EXPECT_TRUE(got_.partsUniform);
  DSP_FN(VectorClose)(v);
}

TEST_F(VectorAcquisition, AFailedMemberClosesEveryReceiverOpenedBefore) {
  int failed = -1;
  serials_ = {SerialOf(0), "NOSUCH"};
  const char* serials[] = {serials_[0].c_str(), serials_[1].c_str()};
  EXPECT_EQ(DSP_FN(VectorOpen)(serials, 2, Collect, &got_, &failed), nullptr);
  // The failing member is reported by its position counted from 1, which leaves 0 free for other
  // outcomes.
  EXPECT_EQ(failed, 2);
  RawTable raw;
  // Receiver 0 had been opened before the unknown serial failed, so a count of 0 shows that it was
  // released again.
  EXPECT_EQ(raw.openCount(0), 0);
  EXPECT_FALSE(SimIsOpen(0));

  // The demo receiver has no DSPs: it fails as the member it is.
  const std::string second = SerialOf(1);
  const char* withDemo[] = {serials[0], second.c_str(), nullptr};
  EXPECT_EQ(DSP_FN(VectorOpen)(withDemo, 3, Collect, &got_, &failed), nullptr);
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(raw.openCount(0), 0);
  EXPECT_EQ(raw.openCount(1), 0);

  // Each entry breaks one argument: no members, no serial list, no callback. As failed is 0 here
  // just as on success, only the null result tells the two apart.
  struct BadCall {
    const char** serials;
    uint32_t count;
    VECTOR_CALLBACK callback;
  } bad[] = {{serials, 0, Collect}, {nullptr, 1, Collect}, {serials, 1, nullptr}};
  for (const BadCall& b : bad) {
    failed = -1;
    EXPECT_EQ(DSP_FN(VectorOpen)(b.serials, b.count, b.callback, &got_, &failed), nullptr);
    EXPECT_EQ(failed, 0) << "a bad argument";
  }
}

TEST_F(VectorAcquisition, MembersAreTunedTogetherAndAClosedContextIsIgnored) {
  VECTOR_CONTEXT* v = Open({0, 1});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(DSP_FN(VectorSetFrequency)(v, 10000000, 0), 1);
  EXPECT_EQ(SimRegs(0)->frequency, 10000000u);
  EXPECT_EQ(SimRegs(1)->frequency, 10000000u);
  EXPECT_EQ(DSP_FN(VectorSetFrequency)(v, 40000000, 0), 0) << "out of range";
  EXPECT_EQ(DSP_FN(VectorSetPower)(v, 1), 1);
  EXPECT_EQ(SimRegs(0)->power, 1u);
  EXPECT_EQ(SimRegs(1)->power, 1u);

  // A valid address that VectorOpen never returned. The calls have to turn it down with 0 instead
  // of using what lies there as a context.
  auto* stranger = reinterpret_cast<VECTOR_CONTEXT*>(&got_);
  EXPECT_EQ(DSP_FN(VectorSetFrequency)(stranger, 10000000, 0), 0);
  EXPECT_EQ(DSP_FN(VectorSetPower)(stranger, 1), 0);
  DSP_FN(VectorClose)(stranger);

  DSP_FN(VectorClose)(v);
  EXPECT_FALSE(SimIsOpen(0));
  EXPECT_FALSE(SimIsOpen(1));
  DSP_FN(VectorClose)(v);  // already closed: nothing happens
  EXPECT_EQ(DSP_FN(VectorSetPower)(v, 0), 0);
}

decltype(&VectorClose) g_vectorClose = nullptr;
VECTOR_CONTEXT* g_context = nullptr;
// Stays at ~0u until the callback has come back from closing, so the test can wait on it.
std::atomic<DWORD> g_closeTook{~0u};

// Closes the context while its own delivery is still running. A close that waited for running
// callbacks to end would be waiting for itself.
void __stdcall CloseInsideCallback(void*, const int16_t*, uint32_t) {
  const DWORD start = GetTickCount();
  g_vectorClose(g_context);
  g_closeTook = GetTickCount() - start;
}

TEST_F(VectorAcquisition, ClosingFromItsOwnCallbackReturnsAndReleasesTheReceivers) {
  const std::string serial = SerialOf(0);
  const char* serials[] = {serial.c_str()};
  g_vectorClose = DSP_FN(VectorClose);
  // The interrupt is raised only after this assignment, so the callback finds the context already
  // stored.
  g_context = DSP_FN(VectorOpen)(serials, 1, CloseInsideCallback, nullptr, nullptr);
  ASSERT_NE(g_context, nullptr);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 1000);
  ASSERT_TRUE(ovktest::PumpUntil([] { return g_closeTook != ~0u; }, 3000));
  EXPECT_LT(g_closeTook.load(), 500u);
  EXPECT_FALSE(SimIsOpen(0));
}

}  // namespace
