// The background block scan against scripted levels.
#include <gtest/gtest.h>

#include <vector>

#include "MessagePump.h"
#include "ReceiverFixture.h"
#include "ScanSink.h"
#include "TableLayout.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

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
  BOOL Scan(std::vector<uint32_t>& f, int threshold, uint32_t interval) {
    return API_FN(api(), K7BlockScan)(h_, f.data(), static_cast<uint32_t>(f.size()), threshold, interval,
                                      sink_.window(), ScanSink::kMessage);
  }
  // Batches as (first index, count); the end message as (-1, 0).
  std::vector<std::pair<int, size_t>> Batches(const std::vector<uint32_t>& f) const {
    std::vector<std::pair<int, size_t>> out;
    for (const ScanMessage& m : sink_.messages())
      out.emplace_back(m.first ? static_cast<int>(m.first - f.data()) : -1, m.count);
    return out;
  }

  ScanSink sink_;
};

using Batch = std::pair<int, size_t>;
const Batch kEnd{-1, 0};

}  // namespace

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
    if (c.zeroAt >= 0) scripted[c.zeroAt] = 0;
    std::vector<uint32_t> f = Frequencies(scripted);
    SimSetMeasureDelay(c.delayMs);
    const size_t before = sink_.messages().size();
    ASSERT_TRUE(Scan(f, c.threshold, c.interval));
    ASSERT_TRUE(sink_.WaitForEnds(sink_.ends() + 1));
    std::vector<Batch> got = Batches(f);
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    EXPECT_EQ(got, c.expected);
    const uint32_t raw[] = {76, 127, 153, 102, 51};
    size_t measured = 0;
    for (const Batch& b : c.expected) measured += b.second;
    for (size_t k = 0; k < f.size(); ++k)
      EXPECT_EQ(f[k], k < measured ? raw[k] : (k + 1) * 1000000) << "element " << k;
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
  EXPECT_EQ(Batches(f), (std::vector<Batch>{kEnd, kEnd}));
  EXPECT_TRUE(API_FN(api(), K7PauseBlockScan)(demo)) << "the ended thread is still known";
  EXPECT_FALSE(API_FN(api(), K7BlockScan)(0, f.data(), 2, 256, 1000, sink_.window(), ScanSink::kMessage));
}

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
  Sleep(60);  // the element in hand is finished, then the scan waits
  RawTable raw;
  const auto thread = reinterpret_cast<HANDLE>(raw.scanThread(0));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);

  SimClearLog();
  API_FN(api(), GetSignalStrengthdBm)(h_);
  EXPECT_EQ(SimCalls(IOCTL_K7_QUERY_LEVEL), 1) << "no second query while the scan runs";
  EXPECT_EQ(SimCalls(IOCTL_K7_TUNE_AND_MEASURE), 0) << "paused";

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
  std::vector<uint32_t> second = first;
  SimSetMeasureDelay(20);
  ASSERT_TRUE(Scan(first, 256, 1000000));
  ASSERT_TRUE(ovktest::PumpUntil([] { return SimCalls(IOCTL_K7_TUNE_AND_MEASURE) >= 2; }));
  ASSERT_TRUE(Scan(second, 256, 1000000));
  ASSERT_TRUE(sink_.WaitForEnds(2));
  const auto& m = sink_.messages();
  size_t firstEnd = 0;
  while (m[firstEnd].first != nullptr) ++firstEnd;
  for (size_t i = 0; i < firstEnd; ++i)
    EXPECT_TRUE(m[i].first >= first.data() && m[i].first < first.data() + first.size()) << "first scan's batch";
  for (size_t i = firstEnd + 1; i < m.size(); ++i)
    if (m[i].first) {
      EXPECT_EQ(m[i].first, second.data()) << "second scan's batch after the first's end";
    }
  SimSetMeasureDelay(0);
}
