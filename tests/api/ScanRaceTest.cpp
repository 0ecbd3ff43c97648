// The block scan's start, pause and stop racing each other and a close.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ApiLibrary.h"
#include "ChildProcess.h"
#include "MessagePump.h"
#include "SimFixture.h"
#include "TableLayout.h"
#include "ThreadRace.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

constexpr int kStopRounds = 400;

}  // namespace

// One thread starts and stops scans of 20 elements (1 ms each) while two
// others pause and resume it as fast as they can: a pause landing between a
// stop's wake-up and the scan thread's wait must not park the stopped scan.
// Exit code 0 when every stop returned.
OVK_CHILD(pause_races_stop) {
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  if (h != 1) return 10;
  SimSetMeasureDelay(1);
  std::vector<uint32_t> frequencies(20);
  std::atomic<bool> done{false};
  // A hang-detecting bound: the rounds take a few seconds.
  const bool returned = RaceThreads(
      3,
      [&](int i) {
        if (i == 0) {
          for (int round = 0; round < kStopRounds; ++round) {
            frequencies.assign(frequencies.size(), 1000000);
            API_FN(api, K7BlockScan)(h, frequencies.data(), 20, 256, 1000000, nullptr, 0);
            Sleep(static_cast<DWORD>(round % 4));
            API_FN(api, K7StopBlockScan)(h);
          }
          done = true;
          return;
        }
        while (!done) {
          API_FN(api, K7PauseBlockScan)(h);
          SwitchToThread();
          API_FN(api, K7ResumeBlockScan)(h);
        }
      },
      120000);
  // A stop still waiting holds the slot's control: the unload would wait too.
  if (!returned) ExitProcess(1);
  return API_FN(api, CloseRadioDevice)(h) ? 0 : 11;
}

namespace {

DWORD WINAPI StopScan(void* stop) {
  (*static_cast<const std::function<void()>*>(stop))();
  return 0;
}

}  // namespace

// The race above, made certain: the scan is paused and parked in its wait,
// and held there (suspended) while a stop sets the slot event and a pause
// that read the scan's handle before the stop took it resets the event
// again. Exit code 0 when the stop returned.
OVK_CHILD(late_pause_after_stop) {
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  if (h != 1) return 10;
  std::vector<uint32_t> frequencies(1000, 1000000);
  if (!API_FN(api, K7BlockScan)(h, frequencies.data(), 1000, 256, 1000000, nullptr, 0)) return 11;
  const RawTable raw;
  const auto thread = reinterpret_cast<HANDLE>(raw.scanThread(0));
  const auto event = reinterpret_cast<HANDLE>(raw.scanEvent(0));
  if (!API_FN(api, K7PauseBlockScan)(h)) return 12;
  // Parked once no element is measured any more.
  int measured = -1;
  for (int quiet = 0; quiet < 5;) {
    Sleep(20);
    const int now = SimCalls(IOCTL_K7_TUNE_AND_MEASURE);
    quiet = now == measured ? quiet + 1 : 0;
    measured = now;
  }
  if (SuspendThread(thread) == static_cast<DWORD>(-1)) return 13;
  const std::function<void()> stop = [&] { API_FN(api, K7StopBlockScan)(h); };
  HANDLE stopper = CreateThread(nullptr, 0, StopScan, const_cast<std::function<void()>*>(&stop), 0, nullptr);
  if (!ovktest::WaitUntil([&] { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }, 10000)) return 14;
  ResetEvent(event);  // the late pause
  ResumeThread(thread);
  // A hang-detecting bound: the stop returns at once.
  if (WaitForSingleObject(stopper, 20000) != WAIT_OBJECT_0) ExitProcess(1);
  return API_FN(api, CloseRadioDevice)(h) ? 0 : 15;
}

TEST(ScanRace, APauseRacingAStopNeverParksTheStoppedScan) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  EXPECT_EQ(ovktest::RunChild("pause_races_stop", {}, 240000), 0) << "racing";
  EXPECT_EQ(ovktest::RunChild("late_pause_after_stop", {}, 60000), 0) << "a late pause";
  SimSetMeasureDelay(0);
  SimReset();
}

// A thread starts scans of a demo receiver without pause while the receiver
// is closed on another: a start that waited for the close must not put its
// thread into the freed slot, which the next claim (another process's,
// perhaps) takes with the handle in it, and a start begun after the close
// returned must fail.
TEST(ScanRace, AScanStartedAgainstACloseLeavesNothingInTheFreedSlot) {
  SimReset();
  ApiLibrary api;
  const RawTable raw;
  uint32_t elements[3] = {};
  int leftHandles = 0, lateStarts = 0;
  for (int round = 0; round < 300; ++round) {
    const int h = API_FN(api, K7Open)(nullptr);
    ASSERT_NE(h, 0);
    std::atomic<bool> closed{false}, finish{false};
    std::thread scanner([&] {
      while (!finish) {
        const bool afterClose = closed;
        if (API_FN(api, K7BlockScan)(h, elements, 3, 0, 1000000, nullptr, 0) && afterClose) ++lateStarts;
      }
    });
    Sleep(2);
    ASSERT_TRUE(API_FN(api, CloseRadioDevice)(h));
    closed = true;
    Sleep(1);
    finish = true;
    scanner.join();
    if (raw.openCount(h - 1) == 0 && raw.scanThread(h - 1) != 0) ++leftHandles;
  }
  EXPECT_EQ(leftHandles, 0) << "rounds that left a scan thread's handle in the freed slot";
  EXPECT_EQ(lateStarts, 0) << "scans started on a handle already closed";
  api.Unload();
  SimReset();
}
