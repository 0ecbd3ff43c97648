// Receivers that are unplugged and plugged in while clients run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>

#include "ChildProcess.h"
#include "ContendingChildren.h"
#include "MessagePump.h"
#include "ReceiverFixture.h"
#include "ScanSink.h"
#include "TableLayout.h"
#include "k7ioctl.h"
#include "k7simdsp.h"

using namespace apitest;

namespace {

class HotPlug : public ReceiverTest {};

}  // namespace

TEST_F(HotPlug, AHeldReceiverKeepsItsHandleAndGetsItsSettingsBack) {
  const ApiLibrary& a = api();
  ASSERT_TRUE(API_FN(a, SetPower)(h_, 1));
  ASSERT_TRUE(API_FN(a, SetFrequency)(h_, 7000000));
  ASSERT_TRUE(API_FN(a, SetAtten)(h_, 1));
  ASSERT_TRUE(API_FN(a, SetAGC)(h_, 2));
  ASSERT_TRUE(API_FN(a, SetIFGain)(h_, 3));
  ASSERT_EQ(API_FN(a, StreamingStart)(h_, nullptr, nullptr), -1);
  EXPECT_TRUE(API_FN(a, IsDeviceConnected)(h_));

  SimClearLog();
  SimUnplug(0);
  EXPECT_FALSE(API_FN(a, IsDeviceConnected)(h_));
  EXPECT_EQ(SimCalls(IOCTL_K7_STREAM_STOP), 0) << "the stream stops without asking the driver";
  EXPECT_FALSE(SimIsOpen(0));
  // Away: the cache answers, no request is sent.
  EXPECT_TRUE(API_FN(a, SetFrequency)(h_, 8000000));
  EXPECT_TRUE(API_FN(a, SetAtten)(h_, 0));
  EXPECT_TRUE(API_FN(a, SetAGC)(h_, 1));
  EXPECT_TRUE(API_FN(a, SetIFGain)(h_, 6));
  EXPECT_EQ(API_FN(a, K7SetFreqPipelined)(h_, 9000000, FALSE, 0), 0);
  int dbm = 0;
  EXPECT_EQ(API_FN(a, K7GetSSPipelined)(h_, &dbm, nullptr, nullptr, nullptr), 3);
  EXPECT_EQ(SimLogCount(), 0);

  SimPlug(0);
  EXPECT_TRUE(API_FN(a, IsDeviceConnected)(h_));
  EXPECT_TRUE(SimIsOpen(0));
  const std::vector<uint32_t> expected = {
      IOCTL_K7_READ_EEPROM,   IOCTL_K7_SET_REFERENCE_CLOCK, IOCTL_K7_SET_IF2_FREQUENCY, IOCTL_K7_SET_POWER,
      IOCTL_K7_SET_FREQUENCY, IOCTL_K7_SET_ATTENUATOR,      IOCTL_K7_SET_AGC,           IOCTL_K7_SET_IF_GAIN};
  const std::vector<SimCall> log = SimLog();
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].code, expected[i]) << i;
  const SimRegisters* r = SimRegs(0);
  EXPECT_NE(r->power, 0u);
  EXPECT_EQ(r->frequency, 8000000u);
  EXPECT_EQ(r->attenuator, 0u);
  EXPECT_EQ(r->agc, 1u);
  EXPECT_EQ(r->ifGain, 6u);
  EXPECT_EQ(API_FN(a, StreamingStart)(h_, nullptr, nullptr), -1) << "streams start again";
  EXPECT_TRUE(API_FN(a, StreamingStop)(h_));
}

TEST_F(HotPlug, AnUnplugDuringABlockScanDoesNotHang) {
  ScanSink sink;
  std::vector<uint32_t> f(200, 1000000);
  SimSetMeasureDelay(20);
  ASSERT_TRUE(API_FN(api(), K7BlockScan)(h_, f.data(), static_cast<uint32_t>(f.size()), 256, 1000000, sink.window(),
                                         ScanSink::kMessage));
  ASSERT_TRUE(ovktest::PumpUntil([] { return SimCalls(IOCTL_K7_TUNE_AND_MEASURE) >= 3; }));
  const DWORD t0 = GetTickCount();
  SimUnplug(0);
  EXPECT_LT(GetTickCount() - t0, 2000u);
  EXPECT_TRUE(sink.WaitForEnds(1));
  SimSetMeasureDelay(0);
}

TEST_F(HotPlug, AReceiverThatReturnsAfterItsCloseIsNew) {
  AddDevices(1);  // device 1 arrives: it takes the first free slot
  SimPlug(1);
  RawTable raw;
  EXPECT_EQ(raw.path(1), PathOf(1));
  EXPECT_EQ(raw.serial(1), SerialOf(1)) << "read at its arrival";

  SimUnplug(0);
  ASSERT_TRUE(API_FN(api(), CloseRadioDevice)(h_));
  EXPECT_EQ(raw.path(0), "") << "the closed, removed slot is empty";
  EXPECT_EQ(raw.serial(0), "");
  EXPECT_EQ(API_FN(api(), K7Open)(nullptr), 1) << "a demo takes it";
  SimPlug(0);
  EXPECT_EQ(raw.path(2), PathOf(0));
  EXPECT_EQ(raw.serial(2), SerialOf(0));
  EXPECT_EQ(API_FN(api(), K7Open)(SerialOf(0).c_str()), 3);

  SimUnplug(1);  // free: its slot is emptied at once
  EXPECT_TRUE(raw.noHardware(1));
  EXPECT_EQ(raw.path(1), "");
  EXPECT_EQ(API_FN(api(), K7Open)(SerialOf(1).c_str()), 0);
}

TEST(HotPlugFull, AnArrivalWithoutAFreeSlotIsIgnored) {
  SimReset();
  for (int i = 0; i < 16; ++i) SimAddDevice(SerialOf(i).c_str(), FALSE);
  ApiLibrary api;
  const int extra = SimAddDevice(SerialOf(16).c_str(), FALSE);
  SimPlug(extra);
  RawTable raw;
  for (int s = 0; s < 16; ++s) EXPECT_EQ(raw.path(s), PathOf(s));
  EXPECT_EQ(API_FN(api, K7Open)(SerialOf(16).c_str()), 0);
  api.Unload();
  SimReset();
}

TEST(Unload, FreeLibraryWithAScanAndAStreamRunningReturnsPromptly) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  ScanSink sink;
  std::vector<uint32_t> f(1000, 1000000);
  {
    ApiLibrary api;
    const int h = API_FN(api, OpenRadioDevice)(1);
    SimSetMeasureDelay(20);
    ASSERT_TRUE(API_FN(api, K7BlockScan)(h, f.data(), 1000, 256, 1000000, sink.window(), ScanSink::kMessage));
    ASSERT_EQ(API_FN(api, StreamingStart)(h, nullptr, nullptr), -1);
    ASSERT_TRUE(ovktest::PumpUntil([] { return SimCalls(IOCTL_K7_TUNE_AND_MEASURE) >= 2; }));
    const DWORD t0 = GetTickCount();
    api.Unload();
    EXPECT_LT(GetTickCount() - t0, 3000u);
  }
  EXPECT_FALSE(SimIsOpen(0));
  EXPECT_TRUE(sink.WaitForEnds(1)) << "the stopped scan posted its end";
  SimSetMeasureDelay(0);
  SimReset();
}

OVK_CHILD(exit_while_running) {
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  static std::vector<uint32_t> f(1000, 1000000);
  static ScanSink sink;
  SimSetMeasureDelay(20);
  if (!API_FN(api, K7BlockScan)(h, f.data(), 1000, 256, 1000000, sink.window(), ScanSink::kMessage)) return 1;
  if (API_FN(api, StreamingStart)(h, nullptr, nullptr) != -1) return 2;
  // The case to show: the scan thread holds the slot lock when it dies.
  RawTable raw;
  if (!ovktest::PumpUntil([&] { return raw.lockHolder(0) != 0; })) return 3;
  ExitProcess(0);  // the library is let go at process exit, threads gone
}

// Tunes the first receiver; run in a process of its own so that a tuning
// that never returns ends in the runner's time-out instead of a hang.
OVK_CHILD(tune_first_receiver) {
  ApiLibrary api;
  const int h = API_FN(api, OpenRadioDevice)(1);
  if (h != 1) return 1;
  if (!API_FN(api, SetFrequency)(h, 5000000)) return 2;
  if (API_FN(api, GetFrequency)(h) != 5000000u) return 3;
  return API_FN(api, CloseRadioDevice)(h) ? 0 : 4;
}

TEST(Unload, ProcessExitWithAScanAndAStreamRunningFreesTheReceiver) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  ApiLibrary api;  // keeps the table
  const DWORD t0 = GetTickCount();
  EXPECT_EQ(ovktest::RunChild("exit_while_running"), 0);
  EXPECT_LT(GetTickCount() - t0, 10000u);
  RawTable raw;
  EXPECT_EQ(raw.openCount(0), 0);
  EXPECT_FALSE(SimIsOpen(0));
  // The scan thread died holding the slot lock; the next owner must get it.
  EXPECT_EQ(ovktest::RunChild("tune_first_receiver", {}, 10000), 0);
  EXPECT_EQ(API_FN(api, OpenRadioDevice)(1), 1);
  SimSetMeasureDelay(0);
  api.Unload();
  SimReset();
}

OVK_CHILD(hear_arrival) {
  ApiLibrary api;
  if (!ContendNow(arg)) return 100;
  SimPlug(1);  // both hear the arrival of device 1
  HoldUntilBothDone(arg);
  return 0;
}

TEST(HotPlugProcesses, AnArrivalHeardByTwoProcessesAtOnceTakesOneSlot) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  ApiLibrary api;
  SimAddDevice(SerialOf(1).c_str(), FALSE);  // arrives after discovery
  EXPECT_EQ(RunContendingChildren("hear_arrival"), (std::array<int, 2>{0, 0}));
  RawTable raw;
  int slots = 0;
  for (int s = 0; s < 16; ++s) slots += raw.path(s) == PathOf(1);
  EXPECT_EQ(slots, 1);
  uint32_t recordSize = 0;
  EXPECT_EQ(API_FN(api, K7GetRadioList2)(nullptr, 0, &recordSize), 2);
  api.Unload();
  SimReset();
}

namespace {

// Loads, starts one of the library's threads and frees the library at once,
// 200 times or for 40 s, whichever comes first: a loaded machine makes each
// round slower, and the child must end well inside its parent's bound. A
// thread left running in the freed code ends the child with the fault's
// code; fewer than 20 rounds in the time means a round hangs for seconds.
template <typename StartThread>
int FreeRightAfterAStart(Variant variant, StartThread start) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int round = 0;
  for (; round < 200 && std::chrono::steady_clock::now() < end; ++round) {
    ApiLibrary api(variant);
    if (!api) return 100;
    if (!start(api)) return 101;
    api.Unload();
  }
  return round >= 20 ? 0 : 102;
}

uint32_t g_threeElements[3];

void __stdcall IgnoreVectors(void*, const int16_t*, uint32_t) {}

}  // namespace

OVK_CHILD(free_after_scan) {
  const bool demo = arg == "demo";
  return FreeRightAfterAStart(demo ? Variant::Production : Variant::Simulated, [demo](const ApiLibrary& api) {
    const int h = demo ? API_FN(api, K7Open)(nullptr) : API_FN(api, OpenRadioDevice)(1);
    for (uint32_t& f : g_threeElements) f = 1000000;
    return h && API_FN(api, K7BlockScan)(h, g_threeElements, 3, 0, 1, nullptr, 0);
  });
}

OVK_CHILD(free_after_vector_open) {
  const std::string serial = SerialOf(0);
  const char* serials[] = {serial.c_str()};
  return FreeRightAfterAStart(Variant::Simulated, [&](const ApiLibrary& api) {
    return API_FN(api, VectorOpen)(serials, 1, IgnoreVectors, nullptr, nullptr) != nullptr;
  });
}

TEST(Unload, FreeLibraryRightAfterAThreadStartsLeavesNoThreadInFreedCode) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  ApiLibrary keeper;  // keeps the table, so that each load in the child is quick
  EXPECT_EQ(ovktest::RunChild("free_after_scan", "demo", 120000), 0) << "block scan, demo";
  EXPECT_EQ(ovktest::RunChild("free_after_scan", "simulated", 120000), 0) << "block scan, simulated receiver";
  EXPECT_EQ(ovktest::RunChild("free_after_vector_open", {}, 120000), 0) << "vector acquisition";
  keeper.Unload();
  SimReset();
}

namespace {

// A client callback that is still running (for 2 s) when the library is freed.
std::atomic<int> g_callbackState{0};  // 1 inside, 2 returned

void SlowCallback() {
  g_callbackState = 1;
  Sleep(2000);  // the callback's own work, during which the library is freed
  g_callbackState = 2;
}

void __stdcall SlowDspCallback(void*) {
  if (g_callbackState == 0) SlowCallback();
}
void __stdcall SlowVectorCallback(void*, const int16_t*, uint32_t) {
  if (g_callbackState == 0) SlowCallback();
}
void __stdcall SlowStreamCallback(void*) {
  if (g_callbackState == 0) SlowCallback();
}

}  // namespace

// arg: "dsp", "vector" or "stream2". Exit code 0 when the library was
// unloaded once the callback had returned, and the receiver is closed.
OVK_CHILD(free_during_callback) {
  ApiLibrary api;
  const std::string serial = SerialOf(0);
  const char* serials[] = {serial.c_str()};
  if (arg == "vector") {
    if (!API_FN(api, VectorOpen)(serials, 1, SlowVectorCallback, nullptr, nullptr)) return 10;
    if (!SimDspInterrupt(0, 2000)) return 11;
  } else {
    const int h = API_FN(api, OpenRadioDevice)(1);
    if (h != 1) return 12;
    if (arg == "dsp") {
      if (!API_FN(api, dspOpen)(h, 1, SlowDspCallback, nullptr)) return 13;
      if (!SimDspInterrupt(0, 0)) return 14;
    } else {
      if (API_FN(api, Streaming2Start)(h, 0, 0, 0, SlowStreamCallback, nullptr) != -1) return 15;
      const uint8_t data[64] = {};
      SimStreamPush(0, 1, data, sizeof data);
    }
  }
  const DWORD t0 = GetTickCount();
  while (g_callbackState == 0)
    if (GetTickCount() - t0 > 10000) return 16;
    else Sleep(1);
  api.Unload();
  // The running callback holds the library: it goes when the callback returns.
  const std::string path = LibraryPath(Variant::Simulated);
  if (!ovktest::WaitUntil([&] { return GetModuleHandleA(path.c_str()) == nullptr; }, 15000)) return 19;
  if (g_callbackState != 2) return 17;  // unloaded under the running callback
  return SimIsOpen(0) ? 18 : 0;
}

TEST(Unload, FreeLibraryDuringAClientCallbackUnloadsItOnceTheCallbackReturns) {
  SimReset();
  SimAddDevice(SerialOf(0).c_str(), FALSE);
  for (const char* kind : {"dsp", "vector", "stream2"})
    EXPECT_EQ(ovktest::RunChild("free_during_callback", kind), 0) << kind;
  SimReset();
}
