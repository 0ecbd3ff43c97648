// Client callbacks that call into the library again, talk to the thread that
// stops them, or free the library, while a stop, a close or the unload waits
// for their thread. Each recipe runs in a child process: a recipe that hangs
// ends in the runner's time-out and fails the test instead of hanging the run.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>

#include "ApiLibrary.h"
#include "ChildProcess.h"
#include "MessagePump.h"
#include "SimFixture.h"
#include "k7simdsp.h"

using namespace apitest;

namespace {

// A hang-detecting bound: each recipe takes about half a second, so this is
// far beyond what a loaded machine needs.
constexpr unsigned kRecipeBoundMs = 60000;
// Waits inside a child for something that comes within a second or so.
constexpr unsigned kChildWaitMs = 15000;

constexpr int kPci = 0;
constexpr int kUsb = 1;

// What the client's callback does, once, on the library's thread: tells the
// test thread that it runs, gives it time to be inside its stop, then calls
// the export named by `call` (or sends to the test thread's window).
struct Reentry {
  std::string call;
  std::function<int()> callIn;
  HWND window = nullptr;
  HMODULE module = nullptr;
  HANDLE entered = nullptr;
  HANDLE thread = nullptr;  // the library's thread that runs the callback
  std::atomic<int> calls{0};
  std::atomic<int> result{-100};  // what the call returned; -100 until it has
};
Reentry g_reentry;

// The call, bound while the library is loaded: a callback may make it after
// the test thread has let go of the library.
std::function<int()> BindCall(const ApiLibrary& api, int h, const std::string& call) {
  if (call == "StreamingStop") return [f = API_FN(api, StreamingStop), h] { return f(h); };
  if (call == "Streaming2Start")
    return [f = API_FN(api, Streaming2Start), h] { return f(h, 0, 0, 0, nullptr, nullptr); };
  if (call == "K7StopBlockScan") return [f = API_FN(api, K7StopBlockScan), h] { return f(h); };
  if (call == "dspOpen") return [f = API_FN(api, dspOpen), h] { return static_cast<int>(f(h, 2, nullptr, nullptr)); };
  if (call == "GetVolume") return [f = API_FN(api, GetVolume), h] { return static_cast<int>(f(h)); };
  if (call == "K7GetRadioList") return [f = API_FN(api, K7GetRadioList)] { return f(nullptr, 0); };
  if (call == "SetWindowText") return [] { return SetWindowTextA(g_reentry.window, "sent"); };
  return [] { return -1; };
}

void OnCallback() {
  if (g_reentry.calls++ != 0) return;
  g_reentry.thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  SetEvent(g_reentry.entered);
  if (g_reentry.call != "FreeLibrary") Sleep(300);  // the test thread is in its stop by now, most likely
  g_reentry.result = g_reentry.callIn();
}

void __stdcall StreamCallback(void*) { OnCallback(); }
void __stdcall DemodAudio(void*, const int16_t*, uint32_t, uint32_t) { OnCallback(); }
void __stdcall VectorCallback(void*, const int16_t*, uint32_t) { OnCallback(); }

bool Entered() { return WaitForSingleObject(g_reentry.entered, kChildWaitMs) == WAIT_OBJECT_0; }

// Starts the callback's source on the receiver: "stream1", "stream2", "dsp"
// (an interrupt) or "demod" (advanced mode on the USB receiver, whose audio
// reaches the callback). 0, or the child's failure code.
int StartSource(const ApiLibrary& api, int h, const std::string& source) {
  const uint8_t block[64] = {};
  if (source == "stream1") {
    if (API_FN(api, StreamingStart)(h, StreamCallback, nullptr) != -1) return 20;
    SimStreamPush(kPci, 0, block, sizeof block);
  } else if (source == "stream2") {
    if (API_FN(api, Streaming2Start)(h, 0, 0, 0, StreamCallback, nullptr) != -1) return 21;
    SimStreamPush(kPci, 1, block, sizeof block);
  } else if (source == "dsp") {
    if (!API_FN(api, dspOpen)(h, 1, StreamCallback, nullptr)) return 22;
    if (!ovktest::WaitUntil([] { return SimDspEventRegistered(kPci) != FALSE; }, kChildWaitMs)) return 23;
    if (!SimDspInterrupt(kPci, 0)) return 24;
  } else if (source == "demod") {
    SimDemodAutoRun(kUsb, 2);
    if (API_FN(api, SetAdvancedMode)(h, 1, nullptr) != 1) return 25;
    if (!API_FN(api, SetupStreams)(h, nullptr, nullptr, DemodAudio, nullptr)) return 26;
  } else {
    return 27;
  }
  return Entered() ? 0 : 28;
}

std::string Part(const std::string& arg, int n) {
  size_t from = 0;
  for (int i = 0; i < n; ++i) from = arg.find(':', from) + 1;
  return arg.substr(from, arg.find(':', from) - from);
}

}  // namespace

// arg: "source:call:stop". The callback makes its call while the test thread
// runs its stop ("stop1", "stop2", "dspClose", "close", "modeOff" or
// "unload"). Exit code 0 when both returned, the stop with success and the
// callback's call with the export's failure value (expectFailure).
OVK_CHILD(stop_while_callback_calls) {
  const std::string source = Part(arg, 0), stop = Part(arg, 2);
  ApiLibrary api;
  g_reentry.entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_reentry.call = Part(arg, 1);
  if (g_reentry.call == "SetWindowText") {
    g_reentry.window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!g_reentry.window) return 10;
  }
  const int h = source == "demod" ? API_FN(api, K7Open)(SerialOf(kUsb).c_str()) : API_FN(api, OpenRadioDevice)(1);
  if (!h) return 11;
  g_reentry.callIn = BindCall(api, h, g_reentry.call);
  if (const int failed = StartSource(api, h, source)) return failed;
  int stopped = 0;
  if (stop == "stop1") stopped = API_FN(api, StreamingStop)(h);
  else if (stop == "stop2") stopped = API_FN(api, Streaming2Stop)(h);
  else if (stop == "dspClose") stopped = API_FN(api, dspClose)(h, 1);
  else if (stop == "close") stopped = API_FN(api, CloseRadioDevice)(h);
  else if (stop == "modeOff") stopped = API_FN(api, SetAdvancedMode)(h, 0, nullptr);
  else if (stop == "unload") stopped = (api.Unload(), 1);
  if (stopped != 1) return 12;
  // An unload lets the callback finish first, then unloads; every other stop
  // has waited for it.
  if (!ovktest::WaitUntil([] { return g_reentry.result != -100; }, kChildWaitMs)) return 13;
  if (stop == "unload") {
    const std::string path = LibraryPath(Variant::Simulated);
    if (!ovktest::WaitUntil([&] { return GetModuleHandleA(path.c_str()) == nullptr; }, kChildWaitMs)) return 16;
    if (SimIsOpen(kPci)) return 17;
  }
  if (g_reentry.call == "SetWindowText") {
    char text[16] = {};
    GetWindowTextA(g_reentry.window, text, sizeof text);
    return g_reentry.result == 1 && std::string(text) == "sent" ? 0 : 14;
  }
  if (g_reentry.call == "K7GetRadioList") return 0;  // any answer will do: it returned
  return g_reentry.result == 0 ? 0 : 15;
}

class CallbackReentry : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    SimAddDevice(SerialOf(kPci).c_str(), FALSE);
    SimAddDevice(SerialOf(kUsb).c_str(), TRUE);
  }
  static void Run(const char* const* recipes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(ovktest::RunChild("stop_while_callback_calls", recipes[i], kRecipeBoundMs), 0) << recipes[i];
      SimReset();
      SimAddDevice(SerialOf(kPci).c_str(), FALSE);
      SimAddDevice(SerialOf(kUsb).c_str(), TRUE);
    }
  }
};

// The stop waits for the stream's thread, which runs the callback holding
// the stream lock, while the callback asks for what the stop holds.
TEST_F(CallbackReentry, AFirstStreamCallbackCallingInGivesUpWhileItsStreamIsStopped) {
  const char* const recipes[] = {
      "stream1:StreamingStop:stop1", "stream1:Streaming2Start:close", "stream1:K7StopBlockScan:close",
      "stream1:dspOpen:close",       "demod:GetVolume:modeOff",
  };
  Run(recipes, std::size(recipes));
}

// The callback asks for the named mutex while its receiver's last close or
// the unload waits for its thread.
TEST_F(CallbackReentry, ACallbackTakingTheNamedMutexDoesNotHoldUpACloseOrTheUnload) {
  const char* const recipes[] = {
      "stream2:K7GetRadioList:unload",
      "stream2:K7GetRadioList:close",
      "dsp:K7GetRadioList:close",
      "dsp:K7GetRadioList:unload",
  };
  Run(recipes, std::size(recipes));
}

// The callback sends to a window of the thread that waits for it to end.
TEST_F(CallbackReentry, ACallbackSendingToTheStoppingThreadsWindowLetsTheStopReturn) {
  const char* const recipes[] = {
      "stream1:SetWindowText:stop1",
      "stream2:SetWindowText:stop2",
      "dsp:SetWindowText:dspClose",
  };
  Run(recipes, std::size(recipes));
}

// arg: "stream1", "stream2", "dsp" or "vector". The client's only reference
// to the library is freed inside the callback. Exit code 0 when the library
// was unloaded once the callback had returned, with the receiver closed.
OVK_CHILD(free_inside_callback) {
  const std::string path = LibraryPath(Variant::Simulated);
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return 10;
  g_reentry.entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_reentry.module = module;
  g_reentry.call = "FreeLibrary";
  g_reentry.callIn = [] { return FreeLibrary(g_reentry.module); };
  const auto bind = [&](const char* name) { return GetProcAddress(module, name); };
  if (arg == "vector") {
    const std::string serial = SerialOf(kPci);
    const char* serials[] = {serial.c_str()};
    const auto vectorOpen = reinterpret_cast<decltype(&VectorOpen)>(bind("VectorOpen"));
    if (!vectorOpen(serials, 1, VectorCallback, nullptr, nullptr)) return 11;
    if (!SimDspInterrupt(kPci, 2000)) return 12;
  } else {
    const int h = reinterpret_cast<decltype(&OpenRadioDevice)>(bind("OpenRadioDevice"))(1);
    if (h != 1) return 13;
    const uint8_t block[64] = {};
    if (arg == "stream1") {
      if (reinterpret_cast<decltype(&StreamingStart)>(bind("StreamingStart"))(h, StreamCallback, nullptr) != -1)
        return 14;
      SimStreamPush(kPci, 0, block, sizeof block);
    } else if (arg == "stream2") {
      const auto start = reinterpret_cast<decltype(&Streaming2Start)>(bind("Streaming2Start"));
      if (start(h, 0, 0, 0, StreamCallback, nullptr) != -1) return 15;
      SimStreamPush(kPci, 1, block, sizeof block);
    } else {
      if (!reinterpret_cast<decltype(&dspOpen)>(bind("dspOpen"))(h, 1, StreamCallback, nullptr)) return 16;
      if (!ovktest::WaitUntil([] { return SimDspEventRegistered(kPci) != FALSE; }, kChildWaitMs)) return 17;
      if (!SimDspInterrupt(kPci, 0)) return 18;
    }
  }
  if (!Entered()) return 19;
  if (!ovktest::WaitUntil([&] { return GetModuleHandleA(path.c_str()) == nullptr; }, kChildWaitMs)) return 20;
  if (g_reentry.result != 1) return 21;
  // The callback's thread returns into the library once the callback ends:
  // it must end cleanly, not in a freed image.
  if (WaitForSingleObject(g_reentry.thread, kChildWaitMs) != WAIT_OBJECT_0) return 23;
  return SimIsOpen(kPci) ? 22 : 0;
}

TEST_F(CallbackReentry, FreeingTheLibraryInsideACallbackUnloadsItOnceTheCallbackReturns) {
  for (const char* source : {"stream1", "stream2", "dsp", "vector"}) {
    EXPECT_EQ(ovktest::RunChild("free_inside_callback", source, kRecipeBoundMs), 0) << source;
    SimReset();
    SimAddDevice(SerialOf(kPci).c_str(), FALSE);
    SimAddDevice(SerialOf(kUsb).c_str(), TRUE);
  }
}
