// The background block scan against scripted levels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "ProcessThreads.h"
#include "ReceiverFixture.h"
#include "ScanSink.h"
#include "TableLayout.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

// A scan works on the caller's list in place: each measured element changes from a frequency to
// its raw level, and the messages point into that same list. A test therefore has to keep its
// vector alive and at the same size until the end message has come or the scan is stopped.
class BlockScan : public ReceiverTest {
 protected:
  // Element k is at (k + 1) MHz and reads levels[k] there.
  std::vector<uint32_t> Frequencies(const std::vector<int32_t>& levels) {
    std::vector<uint32_t> f;
    for (size_t k = 0; k < levels.size(); ++k) {
      f.push_back(static_cast<uint32_t>(k + 1) * 1000000);
      SimScriptLevel(0, f.back(), levels[k]);
    }
    return f;
  }
  // Returns as soon as the scan is started, with the call's own result; the batches arrive later
  // through the sink's window.
  BOOL Scan(std::vector<uint32_t>& f, int threshold, uint32_t interval) {
    return API_FN(api(), K7BlockScan)(h_, f.data(), static_cast<uint32_t>(f.size()), threshold, interval,
                                      sink_.window(), ScanSink::kMessage);
  }
  // Batches as (first index, count); the end message as (-1, 0).
  std::vector<std::pair<int, size_t>> Batches(const std::vector<uint32_t>& f) const {
    std::vector<std::pair<int, size_t>> out;
    // The index comes from subtracting pointers, so it means something only for messages of a scan
    // over f itself. An end message has a null pointer and gets -1 instead.
    for (const ScanMessage& m : sink_.messages())
      out.emplace_back(m.first ? static_cast<int>(m.first - f.data()) : -1, m.count);
    return out;
  }

  // Shared by all scans of one test, so its messages and end count keep growing. Tests with
  // several scans wait for a higher count each time.
  ScanSink sink_;
};

using Batch = std::pair<int, size_t>;
const Batch kEnd{-1, 0};

}  // namespace

// Threshold 150 shows the rule: 76 and 127 stay below it, 153 at element 2 reaches it, so one
// batch of three is posted and elements 3 and 4 are never measured. No level here reaches 256, so
// that value leaves the end to the list or to a level of 0. With an interval of 5 and 30 ms per
// measurement, the interval is over after each element, and each gets a batch of its own.
TEST_F(BlockScan, BatchesFollowThresholdIntervalAndFailures) {
  const std::vector<int32_t> levels = {-1000, -800, -700, -900, -1100};  // raw 76 127 153 102 51
  const struct {
    const char* name;
    int threshold;
    uint32_t interval;
    uint32_t delayMs;
    int zeroAt;  // element whose level reads 0, or -1
    std::vector<Batch> expected;
  } cases[] = {
      {"huge interval", 256, 1000000, 0, -1, {{0, 5}, kEnd}},
      {"threshold 0 stops at the first element", 0, 1000000, 0, -1, {{0, 1}, kEnd}},
      {"threshold reached at element 2", 150, 1000000, 0, -1, {{0, 3}, kEnd}},
      {"measuring slower than the interval", 256, 5, 30, -1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, kEnd}},
      {"a level of 0 ends the scan", 256, 1000000, 0, 2, {{0, 2}, kEnd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> scripted = levels;
    // Raw 0 marks a failed measurement: the element is left out of the batch, so with zeroAt 2 the
    // batch is {0, 2} and f[2] still holds 3000000.
    if (c.zeroAt >= 0) scripted[c.zeroAt] = 0;
    std::vector<uint32_t> f = Frequencies(scripted);
    SimSetMeasureDelay(c.delayMs);
    const size_t before = sink_.messages().size();
    ASSERT_TRUE(Scan(f, c.threshold, c.interval));
    ASSERT_TRUE(sink_.WaitForEnds(sink_.ends() + 1));
    std::vector<Batch> got = Batches(f);
    // Entries before this case's start belong to lists of earlier cases, so their indexes say
    // nothing about f and are dropped before the comparison.
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    EXPECT_EQ(got, c.expected);
    const uint32_t raw[] = {76, 127, 153, 102, 51};
    size_t measured = 0;
    // The batch counts add up to the number of elements measured, as kEnd adds 0. Elements from
    // there on must still hold their frequency, which shows that the scan didn't touch them.
    for (const Batch& b : c.expected) measured += b.second;
    for (size_t k = 0; k < f.size(); ++k) EXPECT_EQ(f[k], k < measured ? raw[k] : (k + 1) * 1000000) << "element " << k;
  }
  SimSetMeasureDelay(0);
}

TEST_F(BlockScan, WithoutElementsOrHardwareOnlyTheEndIsPosted) {
  std::vector<uint32_t> none;
  ASSERT_TRUE(Scan(none, 256, 1000));
  ASSERT_TRUE(sink_.WaitForEnds(1));
  const int demo = API_FN(api(), K7Open)(nullptr);
  std::vector<uint32_t> f = Frequencies({-800, -800});
  ASSERT_TRUE(API_FN(api(), K7BlockScan)(demo, f.data(), 2, 256, 1000, sink_.window(), ScanSink::kMessage));
  ASSERT_TRUE(sink_.WaitForEnds(2));
  // One end comes from the empty list and one from the demo receiver, whose two elements yield no
  // batch although levels are scripted for them on the simulated one.
  EXPECT_EQ(Batches(f), (std::vector<Batch>{kEnd, kEnd}));
  EXPECT_TRUE(API_FN(api(), K7PauseBlockScan)(demo)) << "the ended thread is still known";
  EXPECT_FALSE(API_FN(api(), K7BlockScan)(0, f.data(), 2, 256, 1000, sink_.window(), ScanSink::kMessage));
}

// The fixture's receiver has handle 1, so the demo gets handle 2, which is index 1 in the table.
// Getting 2 again in the second round shows that the close gave the slot back.
TEST_F(BlockScan, ADemoCloseLetsGoOfItsFinishedScanThread) {
  std::vector<uint32_t> f = {1000000};
  RawTable raw;
  for (int round = 1; round <= 2; ++round) {
    const int demo = API_FN(api(), K7Open)(nullptr);
    ASSERT_EQ(demo, 2);
    ASSERT_TRUE(API_FN(api(), K7BlockScan)(demo, f.data(), 1, 256, 1000, sink_.window(), ScanSink::kMessage));
    ASSERT_TRUE(sink_.WaitForEnds(round));
    EXPECT_NE(raw.scanThread(1), 0u) << "the ended thread is still known";
    ASSERT_TRUE(API_FN(api(), CloseRadioDevice)(demo));
    EXPECT_EQ(raw.scanThread(1), 0u) << "its handle went with the close";
  }
}

TEST_F(BlockScan, APausedScanRunsLowAndMeasurementsQueryOnce) {
  std::vector<uint32_t> f = Frequencies({-800, -800, -800, -800});
  SimSetMeasureDelay(20);
  ASSERT_TRUE(Scan(f, 256, 1000000));
  ASSERT_TRUE(API_FN(api(), K7PauseBlockScan)(h_));
  ASSERT_TRUE(ovktest::PumpUntil([] { return SimCalls(IOCTL_K7_TUNE_AND_MEASURE) >= 2; }));
  // The element in hand is finished once the scan lets go of the slot lock;
  // paused, it then waits without taking it again.
  RawTable raw;
  ASSERT_TRUE(ovktest::PumpUntil([&] { return raw.lockHolder(0) == 0; }));
  const auto thread = reinterpret_cast<HANDLE>(raw.scanThread(0));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);

  // Clearing the log here makes the counts below cover only the signal strength call, and any
  // measurement the paused scan might still make.
  SimClearLog();
  API_FN(api(), GetSignalStrengthdBm)(h_);
  EXPECT_EQ(SimCalls(IOCTL_K7_QUERY_LEVEL), 1) << "no second query while the scan runs";
  EXPECT_EQ(SimCalls(IOCTL_K7_TUNE_AND_MEASURE), 0) << "paused";

  // A paused scan still obeys a stop and posts its end message. The stop also forgets the thread,
  // which is why pause and resume fail afterwards, and why the same signal strength call makes two
  // queries again instead of one.
  EXPECT_TRUE(API_FN(api(), K7StopBlockScan)(h_));
  EXPECT_TRUE(sink_.WaitForEnds(1));
  EXPECT_FALSE(API_FN(api(), K7PauseBlockScan)(h_)) << "no thread after a stop";
  EXPECT_FALSE(API_FN(api(), K7ResumeBlockScan)(h_));
  EXPECT_TRUE(API_FN(api(), K7StopBlockScan)(h_)) << "stopping no scan is fine";
  SimClearLog();
  API_FN(api(), GetSignalStrengthdBm)(h_);
  EXPECT_EQ(SimCalls(IOCTL_K7_QUERY_LEVEL), 2);
  SimSetMeasureDelay(0);
}

TEST_F(BlockScan, ARestartEndsTheFirstScanBeforeTheSecondReports) {
  std::vector<uint32_t> first = Frequencies({-800, -800, -800, -800, -800, -800});
  // Copied before the first scan starts, since that scan overwrites its frequencies with levels.
  std::vector<uint32_t> second = first;
  SimSetMeasureDelay(20);
  ASSERT_TRUE(Scan(first, 256, 1000000));
  // Waiting for two measurements puts the restart in the middle of the first scan, which has six
  // elements of 20 ms each.
  ASSERT_TRUE(ovktest::PumpUntil([] { return SimCalls(IOCTL_K7_TUNE_AND_MEASURE) >= 2; }));
  ASSERT_TRUE(Scan(second, 256, 1000000));
  ASSERT_TRUE(sink_.WaitForEnds(2));
  const auto& m = sink_.messages();
  // The search can't run off the end: two end messages have arrived by now. The first scan may
  // have posted a partial batch or none before its end, so the loop below accepts either.
  size_t firstEnd = 0;
  while (m[firstEnd].first != nullptr) ++firstEnd;
  for (size_t i = 0; i < firstEnd; ++i)
    EXPECT_TRUE(m[i].first >= first.data() && m[i].first < first.data() + first.size()) << "first scan's batch";
  for (size_t i = firstEnd + 1; i < m.size(); ++i)
    if (m[i].first) {
      // Neither threshold nor interval cuts the second scan short, so its batch has to begin at
      // element 0.
      EXPECT_EQ(m[i].first, second.data()) << "second scan's batch after the first's end";
    }
  SimSetMeasureDelay(0);
}

TEST_F(BlockScan, AMissingListIsRefusedAndAnEmptyOneOnlyEnds) {
  const int demo = API_FN(api(), K7Open)(nullptr);
  ASSERT_NE(demo, 0);
  const struct {
    const char* receiver;
    int handle;
  } receivers[] = {{"simulated", h_}, {"demo", demo}};
  for (const auto& r : receivers) {
    SCOPED_TRACE(r.receiver);
    const int endsBefore = sink_.ends();
    EXPECT_FALSE(API_FN(api(), K7BlockScan)(r.handle, nullptr, 5, 1000, 10, sink_.window(), ScanSink::kMessage));
    // The table counts from 0 and handles from 1, hence the minus one.
    EXPECT_EQ(RawTable().scanThread(r.handle - 1), 0u) << "no scan started";
    EXPECT_TRUE(API_FN(api(), K7BlockScan)(r.handle, nullptr, 0, 1000, 10, sink_.window(), ScanSink::kMessage));
    ASSERT_TRUE(sink_.WaitForEnds(endsBefore + 1));
    // Neither receiver has posted a batch in this test, so the total number of messages must equal
    // the number of ends.
    EXPECT_EQ(sink_.messages().size(), static_cast<size_t>(endsBefore + 1)) << "the end message only";
    EXPECT_TRUE(API_FN(api(), K7StopBlockScan)(r.handle));
  }
}

// The other calls that take a buffer with its length refuse a missing buffer
// and a length one short of what they read or write.
TEST_F(BlockScan, OtherBufferCallsRefuseAMissingOrShortBuffer) {
  const ApiLibrary& a = api();
  // Both streams and the DSP are opened first, so that the refusals below come from the buffer and
  // not from something that isn't running. The stream starts return -1 on success.
  ASSERT_EQ(API_FN(a, StreamingStart)(h_, nullptr, nullptr), -1);
  ASSERT_EQ(API_FN(a, Streaming2Start)(h_, 0, 0, 0, nullptr, nullptr), -1);
  ASSERT_NE(API_FN(a, dspOpen)(h_, 1, nullptr, nullptr), 0u);
  char path[260] = {};
  ASSERT_TRUE(API_FN(a, K7GetPath)(h_, path, sizeof path));
  // Counts the terminating zero, so pathSize is the smallest buffer that fits and pathSize - 1 the
  // largest that doesn't.
  const uint32_t pathSize = static_cast<uint32_t>(strlen(path) + 1);
  RADIO_INFO shortInfo{};
  shortInfo.size = 3;
  const struct {
    const char* call;
    // Wide enough to hold the differing return types of the calls. They all run while the table is
    // being built, before the first result is checked.
    long long result;
  } refused[] = {
      {"StreamingRead", API_FN(a, StreamingRead)(h_, nullptr, 16)},
      {"Streaming2Read", API_FN(a, Streaming2Read)(h_, nullptr, 16)},
      {"dspWrite", API_FN(a, dspWrite)(h_, 1, 1, 0, nullptr, 2)},
      {"dspRead", API_FN(a, dspRead)(h_, 1, 1, 0, nullptr, 2)},
      {"dspBoot", API_FN(a, dspBoot)(h_, 1, 1, nullptr, 3)},
      {"K7GetPath, NULL", API_FN(a, K7GetPath)(h_, nullptr, pathSize)},
      {"K7GetPath, one short", API_FN(a, K7GetPath)(h_, path, pathSize - 1)},
      {"K7GetEEP", API_FN(a, K7GetEEP)(h_, nullptr)},
      {"K7GetInfo, NULL", API_FN(a, K7GetInfo)(h_, nullptr)},
      {"K7GetInfo, size 3", API_FN(a, K7GetInfo)(h_, &shortInfo)},
  };
  for (const auto& r : refused) EXPECT_EQ(r.result, 0) << r.call;
  EXPECT_TRUE(API_FN(a, K7GetPath)(h_, path, pathSize)) << "the exact size fits";
}

namespace {

// Shared by the eight callers and the child's main thread. The library is declared first and so
// destroyed last, after the sink and the lists.
struct EightScans {
  ApiLibrary api;
  int h = 0;
  bool stops = false;
  ScanSink sink;
  std::vector<uint32_t> lists[8];
  DWORD until = 0;
};

struct ScanCaller {
  EightScans* s;
  int t;
};

DWORD WINAPI CallScans(void* p) {
  auto* c = static_cast<ScanCaller*>(p);
  EightScans& s = *c->s;
  std::vector<uint32_t>& list = s.lists[c->t];
  // The signed difference keeps working when the tick count wraps: with until at 0x100 and the
  // clock at 0xFFFFFF00 it is -512, so the loop goes on.
  while (static_cast<LONG>(GetTickCount() - s.until) < 0) {
    // Results are ignored, as a call only has to return. The list isn't refilled between passes
    // and may hold levels by then, so the child checks where batches lie and not their values.
    API_FN(s.api, K7BlockScan)
    (s.h, list.data(), static_cast<uint32_t>(list.size()), 256, 0, s.sink.window(), ScanSink::kMessage);
    if (s.stops) API_FN(s.api, K7StopBlockScan)(s.h);
  }
  return 0;
}

// Eight threads start (and, with arg "stops", stop) scans on one receiver for
// 3 s. Exit code 0 when every caller returned, a later scan runs and ends, no
// thread of the library is left, and every batch lay in its own scan's list.
OVK_CHILD(scans_from_eight_threads) {
  EightScans s;
  s.h = API_FN(s.api, OpenRadioDevice)(1);
  if (s.h != 1) return 1;
  s.stops = arg == "stops";
  // Taken after the open, so threads the library started for the receiver itself belong to the
  // baseline.
  const int threadsBefore = ThreadsOfThisProcess();
  // Lengths run from 8 to 15. The lists must not be resized after this, because the final check
  // compares message pointers with their addresses.
  for (int t = 0; t < 8; ++t) s.lists[t].assign(8 + t, 1000000);
  s.until = GetTickCount() + 3000;
  ScanCaller callers[8];
  HANDLE threads[8];
  for (int t = 0; t < 8; ++t) {
    callers[t] = {&s, t};
    threads[t] = CreateThread(nullptr, 0, CallScans, &callers[t], 0, nullptr);
  }
  // Generous: the calls end 3 s from now.
  const DWORD returned = WaitForMultipleObjects(8, threads, TRUE, 30000);
  for (HANDLE t : threads) CloseHandle(t);
  if (returned != WAIT_OBJECT_0) return 2;
  // Without "stops" a scan may still be running when the callers have returned; this ends it.
  if (!API_FN(s.api, K7StopBlockScan)(s.h)) return 3;
  std::vector<uint32_t> later(3, 1000000);
  // Every stopped scan has posted its messages by now.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Read after the queue is drained, so the next end counted is that of the later scan.
  const int ends = s.sink.ends();
  if (!API_FN(s.api, K7BlockScan)(s.h, later.data(), 3, 256, 0, s.sink.window(), ScanSink::kMessage)) return 4;
  if (!s.sink.WaitForEnds(ends + 1)) return 5;
  if (!API_FN(s.api, K7StopBlockScan)(s.h)) return 6;
  // A finished thread can take a moment to leave the process, so the count is polled.
  if (!ovktest::PumpUntil([&] { return ThreadsOfThisProcess() <= threadsBefore; })) return 7;
  for (const ScanMessage& m : s.sink.messages()) {
    if (!m.first) continue;
    bool inOne = m.first >= later.data() && m.first + m.count <= later.data() + later.size();
    // The whole batch must fit, not just its start: in a list of 8, a batch of 3 from element 6
    // would end at 9 and fail.
    for (const auto& list : s.lists) inOne |= m.first >= list.data() && m.first + m.count <= list.data() + list.size();
    if (!inOne) return 8;
  }
  return 0;
}

}  // namespace

// Has no fixture, so it sets up the simulated receiver itself and clears it afterwards.
TEST(BlockScanThreads, ScansStartedFromEightThreadsOnOneHandleAllReturn) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  for (const char* variant : {"stops", "no stops"})
    EXPECT_EQ(ovktest::RunChild("scans_from_eight_threads", variant, 60000), 0) << variant;
  SimReset();
}
