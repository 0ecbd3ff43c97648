// DSP access: refusals, callbacks on the interrupt thread, host-port and USB
// transfers, boot images.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>

#include "DspFixture.h"
#include "DspImages.h"
#include "ProcessThreads.h"
#include "ThreadRace.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

// Callbacks here are plain functions registered with a null context, so they reach the running
// test's log through this pointer. It is set before a test body opens a DSP.
CallbackLog* g_log = nullptr;

template <int Tag>
void __stdcall Record(void*) {
  g_log->Add(Tag);
}

void __stdcall Nothing(void*) {}

class DspAccess : public DspTest {
 protected:
  void SetUp() override {
    DspTest::SetUp();
    g_log = &log_;
  }
  void TearDown() override {
    // The base class lets the library go first; a callback that ran after the pointer is cleared
    // would have no log to write to.
    DspTest::TearDown();
    g_log = nullptr;
  }
  std::vector<SimHostPortAccess> HostPortLog() {
    std::vector<SimHostPortAccess> out(SimHostPortLogCount());
    for (size_t i = 0; i < out.size(); ++i) SimHostPortLogEntry(static_cast<int>(i), &out[i]);
    return out;
  }
  // Reads the simulated memory directly instead of through dspRead, so that a mistake shared by
  // dspWrite and dspRead cannot cancel itself out.
  std::vector<uint16_t> Peek(int device, int pair, uint32_t address, uint32_t n) {
    std::vector<uint16_t> w(n);
    SimDspPeek(device, pair, address, w.data(), n);
    return w;
  }
  CallbackLog log_;
};

TEST_F(DspAccess, TransfersAreRefusedUnlessTheyAddressOpenDspsOfOnePair) {
  const int h = Open(0);
  ASSERT_NE(h, 0);
  const uint16_t words[2] = {1, 2};
  uint16_t read[2];
  // Nothing open yet: no host port to write to.
  EXPECT_EQ(DSP_FN(dspWrite)(h, 1, 1, 0x4000, words, 2), 0u);
  EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, words, 2), 0);

  ASSERT_EQ(DSP_FN(dspOpen)(h, 0x3, Nothing, nullptr), 0x3u);
  ASSERT_EQ(DSP_FN(dspOpen)(h, 0x4, Nothing, nullptr), 0x4u);
  // A boot is judged on its second mask alone.
  struct Case {
    // For a transfer the selection is the bits that both masks share. {0xF, 4} selects DSP 2 alone
    // and passes; {0xC, 0xC} selects DSPs 2 and 3 and fails, because DSP 3 is not open.
    uint32_t mask, mask2;
    bool accepted, bootAccepted;
  } cases[] = {
      {1, 0, false, false},  // empty selection
      {1, 4, false, true},   // empty selection; DSP 2 alone is open
      {5, 5, false, false},  // DSPs 0 and 2: two pairs
      {8, 8, false, false},  // DSP 3 never opened
      {0xC, 0xC, false, false}, {1, 1, true, true}, {3, 1, true, true}, {3, 3, true, true}, {0xF, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mask << "/" << c.mask2);
    EXPECT_EQ(DSP_FN(dspWrite)(h, c.mask, c.mask2, 0x4000, words, 2), c.accepted ? 2u : 0u);
    EXPECT_EQ(DSP_FN(dspRead)(h, c.mask, c.mask2, 0x4000, read, 2), c.accepted ? 2u : 0u);
    // The length is 0, so an accepted boot has no records to write and the result depends on the
    // mask alone.
    EXPECT_EQ(DSP_FN(dspBoot)(h, c.mask, c.mask2, words, 0), c.bootAccepted ? 1 : 0);
  }
  EXPECT_EQ(DSP_FN(dspOpen)(h, 0, Nothing, nullptr), 0u) << "no DSP in the mask";
  DSP_FN(dspClose)(h, 0xF);
}

TEST_F(DspAccess, BadHandlesAndTheDemoReceiverAreRefused) {
  const int demo = API_FN(*api_, K7Open)(nullptr);
  ASSERT_NE(demo, 0);
  const uint16_t w = 0;
  // Handles run from 1 to 16: 0 and 17 lie just outside. The demo handle is a valid one, but its
  // receiver has no DSPs to open.
  for (int h : {0, 17, -1, demo}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(DSP_FN(dspOpen)(h, 1, Nothing, nullptr), 0u);
    EXPECT_EQ(DSP_FN(dspReset)(h, 1, 1), 0u);
    EXPECT_EQ(DSP_FN(dspWrite)(h, 1, 1, 0x4000, &w, 1), 0u);
    EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, &w, 1), 0);
    EXPECT_EQ(DSP_FN(dspClose)(h, 1), 0);
  }
  API_FN(*api_, CloseRadioDevice)(demo);
}

TEST_F(DspAccess, InterruptCallsEachOpenDspsCallbackInDspOrderAtHighestPriority) {
  const int h = Open(0);
  ASSERT_EQ(DSP_FN(dspOpen)(h, 0x3, Record<0>, nullptr), 0x3u);  // DSP 0 only
  // A program booted right after the open may interrupt at once: nobody
  // would take that block, and the DSP would wait for its acknowledgement.
  EXPECT_TRUE(SimDspEventRegistered(0)) << "the interrupt event is the driver's when the open returns";
  ASSERT_TRUE(InterruptsReady(0));
  ASSERT_TRUE(SimDspInterrupt(0, 0));
  ASSERT_TRUE(log_.WaitFor(1));
  ovktest::PumpFor(50);  // that no second callback follows within this time
  EXPECT_EQ(log_.tags, std::vector<int>{0});
  EXPECT_NE(log_.threads[0], GetCurrentThreadId());
  EXPECT_EQ(log_.priorities[0], THREAD_PRIORITY_HIGHEST);

  // The DSPs are opened in the order 3, 2, 1, so the tags 0, 1, 2, 3 below can come only from DSP
  // order, not from the order of the opens. With the tag of the first interrupt that makes five.
  DSP_FN(dspOpen)(h, 0x8, Record<3>, nullptr);
  DSP_FN(dspOpen)(h, 0x4, Record<2>, nullptr);
  DSP_FN(dspOpen)(h, 0x2, Record<1>, nullptr);
  ASSERT_TRUE(SimDspInterrupt(0, 0));
  ASSERT_TRUE(log_.WaitFor(5));
  EXPECT_EQ(log_.tags, (std::vector<int>{0, 0, 1, 2, 3}));
  DSP_FN(dspClose)(h, 0xF);
}

TEST_F(DspAccess, InterruptThreadLivesUntilTheLastDspCloses) {
  const int h = Open(0);
  DSP_FN(dspOpen)(h, 1, Record<0>, nullptr);
  DSP_FN(dspOpen)(h, 2, Record<1>, nullptr);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(2));
  const DWORD thread = log_.threads[0];

  EXPECT_EQ(DSP_FN(dspClose)(h, 1), 1);
  // With both DSPs open one interrupt gave two tags. With DSP 0 closed this one adds a single tag,
  // from DSP 1 and on the same thread.
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(3));
  EXPECT_EQ(log_.tags.back(), 1);
  EXPECT_EQ(log_.threads.back(), thread);

  EXPECT_EQ(DSP_FN(dspClose)(h, 2), 1);
  EXPECT_TRUE(ThreadEnded(thread));
  EXPECT_FALSE(SimDspEventRegistered(0)) << "the event is unregistered";
  // Opening again starts a new thread that works.
  DSP_FN(dspOpen)(h, 1, Record<7>, nullptr);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(4));
  EXPECT_EQ(log_.tags.back(), 7);
  EXPECT_NE(log_.threads.back(), thread);
  DSP_FN(dspClose)(h, 1);
}

// The close callback gets a null context, so these carry its handle and function in and the
// measured time out. The first two must be set before the DSP is opened.
int g_handle = 0;
decltype(&dspClose) g_close = nullptr;
DWORD g_closeTook = 0;

// Runs on the interrupt thread and closes the last open DSP, which is what ends that thread. A
// close that waited for the thread's end would wait for its own caller.
void __stdcall CloseFromCallback(void*) {
  g_log->Add(9);
  const DWORD start = GetTickCount();
  g_close(g_handle, 1);
  g_closeTook = GetTickCount() - start;
}

TEST_F(DspAccess, ClosingFromInsideTheCallbackNeitherWaitsForItselfNorLeavesTheThread) {
  g_handle = Open(0);
  g_close = DSP_FN(dspClose);
  DSP_FN(dspOpen)(g_handle, 1, CloseFromCallback, nullptr);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(1));
  // The tag is logged before the close starts, so the wait above may return while the close still
  // runs. The thread's end has to be awaited first; only then is g_closeTook final.
  EXPECT_TRUE(ThreadEnded(log_.threads[0]));
  EXPECT_LT(g_closeTook, 500u);
  EXPECT_FALSE(SimDspEventRegistered(0));
}

TEST_F(DspAccess, LastReleaseOfTheReceiverStopsTheInterruptThread) {
  const int h = Open(0);
  DSP_FN(dspOpen)(h, 1, Record<0>, nullptr);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(1));
  ASSERT_TRUE(API_FN(*api_, CloseRadioDevice)(h));
  EXPECT_TRUE(ThreadEnded(log_.threads[0]));
  // The next client finds the DSPs closed and gets a working thread.
  const int again = Open(0);
  ASSERT_EQ(DSP_FN(dspOpen)(again, 1, Record<1>, nullptr), 1u);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(2));
  EXPECT_EQ(log_.tags.back(), 1);
  DSP_FN(dspClose)(again, 1);
}

TEST_F(DspAccess, ARemovedReceiverClosesItsDspsWithoutTheDriverAndReopensThemOnReturn) {
  const int h = Open(0);
  ASSERT_EQ(DSP_FN(dspOpen)(h, 1, Record<0>, nullptr), 1u);
  ASSERT_TRUE(InterruptsReady(0));
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(1));
  SimUnplug(0);
  // Cleared after the unplug, so that the count below covers the close alone. The close still
  // succeeds and ends the thread, but sends the driver no request.
  SimClearLog();
  EXPECT_EQ(DSP_FN(dspClose)(h, 1), 1);
  EXPECT_EQ(SimCalls(IOCTL_K7_DSP_CLOSE), 0);
  EXPECT_TRUE(ThreadEnded(log_.threads[0]));
  SimPlug(0);
  ASSERT_EQ(DSP_FN(dspOpen)(h, 1, Record<1>, nullptr), 1u);
  ASSERT_TRUE(InterruptsReady(0)) << "a new interrupt thread";
  SimDspInterrupt(0, 0);
  ASSERT_TRUE(log_.WaitFor(2));
  EXPECT_EQ(log_.tags.back(), 1);
  DSP_FN(dspClose)(h, 1);
}

TEST_F(DspAccess, PciTransferSelectsTheAddressThenMovesTheWordsThroughTheDataRegister) {
  const int h = Open(0);
  DSP_FN(dspOpen)(h, 0xF, Nothing, nullptr);
  SimHostPortClearLog();
  const uint16_t words[2] = {0xBEEF, 0x1234};
  ASSERT_EQ(DSP_FN(dspWrite)(h, 3, 1, 0x12345, words, 2), 2u);
  auto log = HostPortLog();
  ASSERT_EQ(log.size(), 4u);
  // The address goes to register 16 in two halves, the upper one first and marked with 0x8000:
  // 0x12345 gives 0x8001, then 0x2345. The words then all go to register 0, and the memory check
  // below shows that they land at consecutive addresses.
  const uint32_t expected[4][2] = {{16, 0x8001}, {16, 0x2345}, {0, 0xBEEF}, {0, 0x1234}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].op, uint32_t{kSimHostPortStore}) << i;
    EXPECT_EQ(log[i].reg, expected[i][0]) << i;
    EXPECT_EQ(log[i].value, expected[i][1]) << i;
  }
  EXPECT_EQ(Peek(0, 0, 0x12345, 2), (std::vector<uint16_t>{0xBEEF, 0x1234}));

  // DSPs 2-3 sit behind the second pair's registers.
  SimHostPortClearLog();
  const uint16_t data[3] = {7, 8, 9};
  ASSERT_EQ(DSP_FN(dspWrite)(h, 0xC, 0x4, 0x4100, data, 3), 3u);
  uint16_t back[3] = {};
  // The write selected DSP 2 and this read selects DSP 3. Getting the same words back shows that
  // the two DSPs of a pair share this memory.
  ASSERT_EQ(DSP_FN(dspRead)(h, 0xC, 0x8, 0x4100, back, 3), 3u);
  EXPECT_EQ(std::vector<uint16_t>(back, back + 3), (std::vector<uint16_t>{7, 8, 9}));
  log = HostPortLog();
  // The write logs two address stores and three data stores. The read logs two address stores and
  // one entry for the whole block, whose value is the word count 3. The second pair's registers
  // lie 4 above the first's: 20 and 4.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].reg, 20u);
  EXPECT_EQ(log[0].value, 0x8000u);
  EXPECT_EQ(log[1].value, 0x4100u);
  EXPECT_EQ(log[2].reg, 4u);
  EXPECT_EQ(log[7].op, uint32_t{kSimHostPortRead});
  EXPECT_EQ(log[7].reg, 4u);
  EXPECT_EQ(log[7].value, 3u);
  EXPECT_EQ(Peek(0, 0, 0x4100, 1)[0], 0u) << "the first pair is untouched";
  DSP_FN(dspClose)(h, 0xF);
}

TEST_F(DspAccess, UsbTransferSendsItsHeaderAndStillCountsWhenTheDriverRefuses) {
  const int h = Open(2);
  ASSERT_EQ(DSP_FN(dspOpen)(h, 3, Nothing, nullptr), 3u);
  EXPECT_FALSE(SimDspEventRegistered(2)) << "USB receivers have no interrupt thread";
  SimClearLog();
  const uint16_t words[2] = {0xAAAA, 0x5555};
  ASSERT_EQ(DSP_FN(dspWrite)(h, 3, 1, 0x12345, words, 2), 2u);
  ASSERT_EQ(SimLogCount(), 1);
  SimCall call;
  SimLogEntry(0, &call);
  EXPECT_EQ(call.code, IOCTL_K7_DSP_STORE);
  uint32_t header[3];
  // Unlike on PCI, the library passes both masks on as given and the address in one piece. The
  // words travel in the other buffer: two of 16 bits make the 4 bytes checked below.
  std::memcpy(header, call.in, sizeof header);
  EXPECT_EQ(header[0], 3u);
  EXPECT_EQ(header[1], 1u);
  EXPECT_EQ(header[2], 0x12345u);
  EXPECT_EQ(call.outSize, 4u);
  uint16_t back[2] = {};
  EXPECT_EQ(DSP_FN(dspRead)(h, 1, 1, 0x12345, back, 2), 2u);
  EXPECT_EQ(back[1], 0x5555);

  SimFailCode(IOCTL_K7_DSP_STORE, -1);
  // The driver's refusal does not reach the caller: the result is the number of words asked for,
  // so on USB it is no proof that they arrived.
  EXPECT_EQ(DSP_FN(dspWrite)(h, 1, 1, 0x4000, words, 2), 2u);
  SimFailCode(IOCTL_K7_DSP_STORE, 0);
  DSP_FN(dspClose)(h, 3);
}

// An image placed at the very end of readable memory: reading one word past
// it faults.
class GuardedImage {
 public:
  explicit GuardedImage(std::initializer_list<uint16_t> words) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    // The subtraction counts in 16-bit words. With a page of 4096 bytes and 4 words the image
    // starts at byte 4088 and its last word ends at 4096, where the page without access begins.
    // The image must fit into one page.
    data_ = reinterpret_cast<uint16_t*>(base_ + page_) - words.size();
    std::copy(words.begin(), words.end(), data_);
    size_ = static_cast<uint32_t>(words.size());
  }
  ~GuardedImage() { VirtualFree(base_, 0, MEM_RELEASE); }
  const uint16_t* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  size_t page_;
  uint8_t* base_;
  uint16_t* data_;
  uint32_t size_;
};

TEST_F(DspAccess, BootWritesPlainAndLongAddressRecordsUntilTheEndMarkOrBudget) {
  for (int device : {0, 2}) {
    SCOPED_TRACE(device == 0 ? "PCI" : "USB");
    const int h = Open(device);
    DSP_FN(dspOpen)(h, 1, Nothing, nullptr);
    // A record is a word count, an address and the words. An address word with the top bit set is
    // the upper half of a long address and the next word is the lower half: 0x8001, 0x2345 means
    // 0x12345. The count 1 before it covers only 0x3333.
    const uint16_t image[] = {2, 0x4100, 0x1111, 0x2222, 1, 0x8001, 0x2345, 0x3333, 0xFFFF, 1, 0x4200, 0x4444};
    EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, image, std::size(image)), 1);
    EXPECT_EQ(Peek(device, 0, 0x4100, 2), (std::vector<uint16_t>{0x1111, 0x2222}));
    EXPECT_EQ(Peek(device, 0, 0x12345, 1)[0], 0x3333);
    EXPECT_EQ(Peek(device, 0, 0x4200, 1)[0], 0u) << "after the end mark";

    // A budget that ends inside the second record stops before it.
    const uint16_t two[] = {1, 0x4300, 0x5555, 2, 0x4301, 0x6666, 0x7777};
    // The first record uses 3 of the 6 words. The second needs 4 and has 3 left, so not even its
    // word 0x6666, which lies within the budget, is written. The boot still reports success.
    EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, two, 6), 1);
    EXPECT_EQ(Peek(device, 0, 0x4300, 3), (std::vector<uint16_t>{0x5555, 0, 0}));
    DSP_FN(dspClose)(h, 1);
    API_FN(*api_, CloseRadioDevice)(h);
  }
}

TEST_F(DspAccess, BootEndsWithoutWritesAtAnEndMarkAndNeverReadsPastACutHeader) {
  const int h = Open(0);
  DSP_FN(dspOpen)(h, 1, Nothing, nullptr);
  SimHostPortClearLog();
  const uint16_t end[] = {0xFFFF, 1, 0x4000, 9};
  EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, end, std::size(end)), 1);
  EXPECT_EQ(SimHostPortLogCount(), 0);
  EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, end, 0), 1);

  // Records whose headers are cut by the end of the image: 1 and 2 words left.
  for (auto words :
       {std::initializer_list<uint16_t>{1, 0x4000, 5, 3}, std::initializer_list<uint16_t>{1, 0x4000, 5, 3, 0x8001}}) {
    GuardedImage image(words);
    SimHostPortClearLog();
    EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, image.data(), image.size()), 1);
    // Two address stores and the word 5 make three entries. In the second image the count 3 and
    // the upper address half 0x8001 are present but the lower half is missing; looking for it
    // would touch the guarded page.
    EXPECT_EQ(SimHostPortLogCount(), 3) << "only the first record";
  }
  DSP_FN(dspClose)(h, 1);
}

TEST(DspImagesTest, PlaceholderProgramsHaveTheirSizesAndAreWholeBootImages) {
  struct Case {
    std::span<const uint16_t> image;
    size_t words;
    uint16_t kind;
  } cases[] = {{VectorProgram(), 191, kDspProgramVector},
               {DemodUsbProgram(), 8812, kDspProgramDemodUsb},
               {DemodPciProgram(), 8981, kDspProgramDemodPci}};
  for (const Case& c : cases) {
    // Must stop the test on a mismatch, since c.words is the bound of the walk below.
    ASSERT_EQ(c.image.size(), c.words);
    // Word 0 is the first record's count and word 1 its address; the record's data begin with the
    // signature and the program's kind.
    EXPECT_EQ(c.image[1], kDspSignatureAddress);
    EXPECT_EQ(c.image[2], kDspSignature);
    EXPECT_EQ(c.image[3], c.kind);
    // Each step skips a count, one address word and the data, so the walk holds only for records
    // without long addresses. A wrong count would carry it past the mark or make it stop early.
    size_t at = 0;
    while (at < c.words && c.image[at] != 0xFFFF) at += c.image[at] + 2u;
    EXPECT_EQ(at, c.words - 1) << "records end exactly at the end mark";
  }
}

TEST_F(DspAccess, BootingAPlaceholderProgramTellsTheSimulatedDspWhatRuns) {
  const int h = Open(0);
  DSP_FN(dspOpen)(h, 3, Nothing, nullptr);
  const auto image = DemodPciProgram();
  EXPECT_EQ(DSP_FN(dspBoot)(h, 1, 1, image.data(), static_cast<uint32_t>(image.size())), 1);
  EXPECT_EQ(SimDspProgram(0), kDspProgramDemodPci);
  EXPECT_EQ(DSP_FN(dspReset)(h, 1, 1), 1u);
  EXPECT_EQ(SimDspProgram(0), kDspProgramNone);
  DSP_FN(dspClose)(h, 3);
}

}  // namespace

TEST_F(DspAccess, OpeningTwoDspsAtOnceStartsOneInterruptThread) {
  const int h = Open(0);
  const int threadsBefore = ThreadsOfThisProcess();
  for (int round = 0; round < 100; ++round) {
    uint32_t opened[2] = {};
    // Each thread opens a different DSP, masks 1 and 2, and writes its own element, so the results
    // need no lock. Many rounds are run because the outcome depends on timing.
    ASSERT_TRUE(RaceThreads(2, [&](int i) { opened[i] = DSP_FN(dspOpen)(h, 1u << i, Nothing, nullptr); }));
    ASSERT_EQ(opened[0], 1u);
    ASSERT_EQ(opened[1], 2u);
    // If both opens found no interrupt thread and each started one, the count would be two higher.
    ASSERT_EQ(ThreadsOfThisProcess(), threadsBefore + 1) << "round " << round;
    ASSERT_EQ(DSP_FN(dspClose)(h, 3), 1);
    // The count must be back at its start before the next round, or a thread still ending would be
    // taken for a second interrupt thread.
    ASSERT_TRUE(ovktest::PumpUntil([&] { return ThreadsOfThisProcess() == threadsBefore; })) << "round " << round;
  }
}
