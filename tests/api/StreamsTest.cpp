// The two sample streams: threads, callbacks and ring reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "ProcessThreads.h"
#include "ReceiverFixture.h"
#include "ThreadRace.h"
#include "k7ioctl.h"

using namespace apitest;

namespace {

// Drives both sample streams through the same start, read, flush and stop calls, with the
// simulator filling the ring that the library reads. Callbacks arrive on a thread belonging to the
// stream, so the tests poll for their effects instead of expecting them at once. Several tests
// compare the process's thread count with one taken before the start, to show that stream threads
// end. A start returns -1 when it succeeds and 0 when it is refused.
struct Calls {
  volatile LONG count = 0;
};

// The increment is interlocked because the stream's thread calls this while the test thread reads
// the count. The Calls object must outlive the running stream.
void __stdcall CountCall(void* user) { InterlockedIncrement(&static_cast<Calls*>(user)->count); }

class Streams : public ReceiverTest {
 protected:
  // The buffer is cut to the count the library returns, so one string comparison checks both
  // length and content, and an empty string means nothing was read.
  std::string Read(uint32_t bytes, bool second = false) {
    std::string out(bytes, '\0');
    const uint32_t n = second ? API_FN(api(), Streaming2Read)(h_, out.data(), bytes)
                              : API_FN(api(), StreamingRead)(h_, out.data(), bytes);
    out.resize(n);
    return out;
  }
  void Push(const std::string& data, int stream = 0) {
    SimStreamPush(0, stream, data.data(), static_cast<uint32_t>(data.size()));
  }
};

}  // namespace

TEST_F(Streams, StartCallsBackAndReadsWrapInOrder) {
  for (int stream : {0, 1}) {
    SCOPED_TRACE(stream);
    const bool second = stream == 1;
    Calls calls;
    // One lambda serves both streams; only the second takes three extra values, which are looked
    // up in the request log at the end.
    auto start = [&] {
      return second ? API_FN(api(), Streaming2Start)(h_, 0x4100, 0x4200, 0x4300, CountCall, &calls)
                    : API_FN(api(), StreamingStart)(h_, CountCall, &calls);
    };
    ASSERT_EQ(start(), -1);
    EXPECT_EQ(start(), 0) << "already running";
    EXPECT_EQ(Read(0, second), "");
    Push("0123456789", stream);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return calls.count > 0; }));
    EXPECT_EQ(Read(4, second), "0123");
    // Four of the ten bytes are gone, so a request for 100 returns the six that are left and does
    // not wait for more.
    EXPECT_EQ(Read(100, second), "456789");
    EXPECT_EQ(Read(100, second), "");

    // Equal positions mean an empty ring, so both move together. Three bytes before the end, the
    // push stores "abc" there and "defgh" from the start of the ring.
    SimRing* ring = SimStreamRing(0, stream);
    ring->write = ring->size - 3;
    ring->read = ring->size - 3;
    Push("abcdefgh", stream);
    EXPECT_EQ(Read(100, second), "abcdefgh") << "across the end of the ring";

    Push("xyz", stream);
    EXPECT_TRUE(second ? API_FN(api(), Streaming2Flush)(h_) : API_FN(api(), StreamingFlush)(h_));
    EXPECT_EQ(Read(100, second), "");

    EXPECT_TRUE(second ? API_FN(api(), Streaming2Stop)(h_) : API_FN(api(), StreamingStop)(h_));
    // A second stop reports false because the stream is no longer running.
    EXPECT_FALSE(second ? API_FN(api(), Streaming2Stop)(h_) : API_FN(api(), StreamingStop)(h_));
    EXPECT_EQ(Read(100, second), "") << "not running";
    EXPECT_FALSE(SimStreamActive(0, stream));
  }
  // The log covers both rounds of the loop, so the start request of the second stream is picked
  // out by its code.
  const std::vector<SimCall> log = SimLog();
  bool sawValues = false;
  for (const SimCall& c : log)
    if (c.code == IOCTL_K7_STREAM2_START) {
      uint16_t v[3];
      // The three 16-bit values follow two pointer-sized fields, at byte 8 in a 32-bit build and
      // byte 16 in a 64-bit one.
      std::memcpy(v, c.in + sizeof(uintptr_t) * 2, sizeof v);
      sawValues = v[0] == 0x4100 && v[1] == 0x4200 && v[2] == 0x4300;
    }
  EXPECT_TRUE(sawValues) << "the three values reach the driver";
}

TEST_F(Streams, OverrunsAreCountedUntilRead) {
  Calls calls;
  ASSERT_EQ(API_FN(api(), StreamingStart)(h_, CountCall, &calls), -1);
  SimStreamRing(0, 0)->overruns = 3;
  EXPECT_EQ(API_FN(api(), StreamingErrors)(h_), 3u);
  // Reading the count also clears it, so the three overruns are reported once.
  EXPECT_EQ(API_FN(api(), StreamingErrors)(h_), 0u);
  API_FN(api(), StreamingStop)(h_);
  EXPECT_EQ(API_FN(api(), StreamingErrors)(h_), 0u);
}

namespace {

// Carries the handle into the callback and the outcome back out. A result of -1 means the callback
// has not finished, and the test polls for that to change.
struct SelfStop {
  const ApiLibrary* api;
  int handle;
  volatile LONG result = -1;
  volatile LONG elapsedMs = -1;
};

void __stdcall StopFromCallback(void* user) {
  auto s = static_cast<SelfStop*>(user);
  // A further callback must not stop again: that stop would return false and overwrite the first
  // result.
  if (s->result != -1) return;
  const DWORD t0 = GetTickCount();
  // A read inside the callback takes the stream lock again.
  char buffer[16];
  API_FN(*s->api, StreamingRead)(s->handle, buffer, sizeof buffer);
  const BOOL stopped = API_FN(*s->api, StreamingStop)(s->handle);
  s->elapsedMs = static_cast<LONG>(GetTickCount() - t0);
  // Written last, because the test reads elapsedMs as soon as result changes.
  s->result = stopped;
}

}  // namespace

TEST_F(Streams, AStopFromInsideTheCallbackReturnsAtOnce) {
  // Counted before the start, so the stream's own thread is not part of the baseline.
  const int threadsBefore = ThreadsOfThisProcess();
  SelfStop s{&api(), h_};
  ASSERT_EQ(API_FN(api(), StreamingStart)(h_, StopFromCallback, &s), -1);
  Push("data");
  ASSERT_TRUE(ovktest::PumpUntil([&] { return s.result != -1; }));
  EXPECT_EQ(s.result, 1);
  EXPECT_LT(s.elapsedMs, 500) << "no wait for its own thread (a wait is bounded at 1 s)";
  EXPECT_TRUE(ovktest::PumpUntil([&] { return ThreadsOfThisProcess() == threadsBefore; }, 2000))
      << "the stream thread ends itself";
  EXPECT_EQ(API_FN(api(), StreamingStart)(h_, nullptr, nullptr), -1) << "startable again";
  EXPECT_TRUE(API_FN(api(), StreamingStop)(h_));
}

TEST_F(Streams, ARefusedStartLeavesNoThread) {
  const int threadsBefore = ThreadsOfThisProcess();
  for (uint32_t code : {IOCTL_K7_STREAM_START, IOCTL_K7_STREAM2_START}) {
    // Makes the driver refuse the next start request, so the library has to undo whatever it set
    // up for the stream.
    SimFailCode(code, 1);
    const int started = code == IOCTL_K7_STREAM_START ? API_FN(api(), StreamingStart)(h_, nullptr, nullptr)
                                                      : API_FN(api(), Streaming2Start)(h_, 1, 2, 3, nullptr, nullptr);
    EXPECT_EQ(started, 0);
  }
  EXPECT_TRUE(ovktest::PumpUntil([&] { return ThreadsOfThisProcess() == threadsBefore; }, 2000));
  EXPECT_EQ(API_FN(api(), StreamingRead)(h_, nullptr, 0), 0u);
  const int demo = API_FN(api(), K7Open)(nullptr);
  EXPECT_EQ(API_FN(api(), StreamingStart)(demo, CountCall, nullptr), 0) << "no stream without hardware";
  EXPECT_EQ(API_FN(api(), Streaming2Start)(demo, 1, 2, 3, CountCall, nullptr), 0);
}

// Runs in a child process and closes the receiver without stopping either stream. The exit code
// tells the parent which step failed, with 0 for success.
OVK_CHILD(stream_then_close) {
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  if (h != 1) return 1;
  if (API_FN(api, StreamingStart)(h, nullptr, nullptr) != -1) return 2;
  if (API_FN(api, Streaming2Start)(h, 1, 2, 3, nullptr, nullptr) != -1) return 3;
  return API_FN(api, CloseRadioDevice)(h) ? 0 : 4;
}

TEST(StreamsAcrossProcesses, AReceiverClosedWithStreamsRunningStreamsForTheNextProcess) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  // Loaded after the device is added, since devices are discovered only when the table is created.
  ApiLibrary api;
  ASSERT_EQ(ovktest::RunChild("stream_then_close"), 0);
  // The parent never stopped a stream up to here, so the single stop request for each stream comes
  // from the child's close.
  EXPECT_EQ(SimCalls(IOCTL_K7_STREAM_STOP), 1) << "the close stopped the streams";
  EXPECT_EQ(SimCalls(IOCTL_K7_STREAM2_STOP), 1);
  const int h = API_FN(api, OpenRadioDevice)(1);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(API_FN(api, StreamingStart)(h, nullptr, nullptr), -1);
  EXPECT_EQ(API_FN(api, Streaming2Start)(h, 1, 2, 3, nullptr, nullptr), -1);
  EXPECT_TRUE(API_FN(api, StreamingStop)(h));
  EXPECT_TRUE(API_FN(api, Streaming2Stop)(h));
  EXPECT_TRUE(API_FN(api, CloseRadioDevice)(h));
  api.Unload();
  SimReset();
}

TEST_F(Streams, TwoThreadsStartingOneStreamAtOnceStartItOnce) {
  const ApiLibrary& a = api();
  const int threadsBefore = ThreadsOfThisProcess();
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second stream" : "first stream");
    for (int round = 0; round < 200; ++round) {
      LONG started = 0;
      // Both threads are released together, and exactly one may get -1. A thread stuck in the
      // library makes RaceThreads return false after its timeout.
      ASSERT_TRUE(RaceThreads(2, [&](int) {
        const int r = second ? API_FN(a, Streaming2Start)(h_, 0, 0, 0, CountCall, nullptr)
                             : API_FN(a, StreamingStart)(h_, CountCall, nullptr);
        if (r == -1) InterlockedIncrement(&started);
      }));
      ASSERT_EQ(started, 1) << "round " << round;
      // Each round must end stopped, or the next one would begin with a running stream and neither
      // thread could start it.
      ASSERT_TRUE(second ? API_FN(a, Streaming2Stop)(h_) : API_FN(a, StreamingStop)(h_));
    }
    EXPECT_TRUE(ovktest::PumpUntil([&] { return ThreadsOfThisProcess() <= threadsBefore; }))
        << ThreadsOfThisProcess() - threadsBefore << " threads left";
  }
}
