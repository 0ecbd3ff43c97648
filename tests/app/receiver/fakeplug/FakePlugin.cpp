// A QLX plug-in for the host's tests. One binary, copied under several file
// names; each copy reads "<its file>.cfg" beside it:
//   name=<plug-in name>      type=<PluginType>        identity=<expected host identity>
//   handle=<start answer>    close=now|post|late|never
//   stream=1   from its start until the close request a thread of its own
//              sends the stream-status command without pause
//   slow=<ms>  each stream-status notification takes that long
//   quiet=1    stream-status notifications are not logged
//   width=<px> its start makes a popup window of that width (a demodulator's
//              panel) and answers that window instead of <handle>
//   record=<v> each recording notification is answered, from inside the
//              call, with the recording command of state <v>
// It logs every call and lets the test send commands through the host's
// callback, from the test's thread or from a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "../FakeCallLog.h"
#include "qlx.h"
#include "qlx_records.h"

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

HINSTANCE self = nullptr;
FakeCallLog callLog;

struct Config {
  std::string name = "Fake";
  int type = 0x100;
  std::string identity;  // empty: any host
  int handle = 7001;
  std::string close = "now";
  bool stream = false;
  int slowMs = 0;
  bool quiet = false;
  int width = 0;
  bool answersRecording = false;
  int recordState = 0;
} cfg;

QLXCALLBACK callback = nullptr;
int myHandle = QLX_NOT_HANDLED;
HWND window = nullptr;
constexpr UINT WM_FAKE_CLOSE = WM_APP + 1;
constexpr UINT_PTR kLateTimer = 1;

void Log(const char* fmt, ...) {
  char line[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  callLog.Append(line);
}

void ReadConfig() {
  char path[MAX_PATH];
  GetModuleFileNameA(self, path, MAX_PATH);
  FILE* f = std::fopen((std::string(path) + ".cfg").c_str(), "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = s.substr(0, eq), value = s.substr(eq + 1);
    if (key == "name") cfg.name = value;
    else if (key == "type") cfg.type = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
    else if (key == "identity") cfg.identity = value;
    else if (key == "handle") cfg.handle = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
    else if (key == "close") cfg.close = value;
    else if (key == "stream") cfg.stream = value == "1";
    else if (key == "slow") cfg.slowMs = std::atoi(value.c_str());
    else if (key == "quiet") cfg.quiet = value == "1";
    else if (key == "width") cfg.width = std::atoi(value.c_str());
    else if (key == "record") {
      cfg.answersRecording = true;
      cfg.recordState = std::atoi(value.c_str());
    }
  }
  std::fclose(f);
}

int Send(int cmd, uint32_t value, int size, void* data) {
  return callback ? callback(myHandle, cmd, value, size, data) : QLX_NOT_HANDLED;
}

// The stream thread, as a demodulator's: the status command, over and over.
HANDLE streamThread = nullptr;
std::atomic<bool> streaming{false};

DWORD WINAPI StreamLoop(void*) {
  while (streaming) {
    Send(QLX_CMD_STREAM_STATUS, 0, 0, nullptr);
    SwitchToThread();
  }
  return 0;
}

void StartStream() {
  streaming = true;
  streamThread = CreateThread(nullptr, 0, StreamLoop, nullptr, 0, nullptr);
}

void StopStream() {
  if (!streamThread) return;
  streaming = false;
  WaitForSingleObject(streamThread, INFINITE);
  CloseHandle(streamThread);
  streamThread = nullptr;
}

// The demodulator's panel, when the configuration asks for one.
HWND panel = nullptr;

void CreatePanel() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = self;
  wc.lpszClassName = "FakeQlxPanel";
  RegisterClassA(&wc);
  panel = CreateWindowExA(0, "FakeQlxPanel", "", WS_POPUP, 0, 0, cfg.width, 276, nullptr, nullptr, self, nullptr);
}

void DestroyPanel() {
  if (!panel) return;
  DestroyWindow(panel);
  panel = nullptr;
  UnregisterClassA("FakeQlxPanel", self);
}

void SendClosed() {
  StopStream();
  DestroyPanel();
  Log("closing");
  Send(QLX_CMD_CLOSED, 0, static_cast<int>(cfg.name.size() + 1), const_cast<char*>(cfg.name.c_str()));
}

LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_FAKE_CLOSE) {
    SendClosed();
    return 0;
  }
  if (msg == WM_TIMER && wp == kLateTimer) {
    KillTimer(wnd, kLateTimer);
    SendClosed();
    return 0;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

void CreateOwnWindow() {
  if (window) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = self;
  wc.lpszClassName = "FakeQlxPlugin";
  RegisterClassA(&wc);
  window = CreateWindowExA(0, "FakeQlxPlugin", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self, nullptr);
}

[[maybe_unused]] void DestroyOwnWindow() {
  if (!window) return;
  DestroyWindow(window);
  window = nullptr;
  UnregisterClassA("FakeQlxPlugin", self);
}

[[maybe_unused]] std::string Payload(int code, int size, const void* data) {
  if (!data || size <= 0) return {};
  if (code == QLX_NOTIFY_PLUGIN_STARTED || code == QLX_NOTIFY_PLUGIN_STOPPED || code == QLX_NOTIFY_MEMORY_FILE)
    return " '" + std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size)) + "'";
  if ((code == QLX_NOTIFY_CLIENT_PARAMS || code == QLX_NOTIFY_SERVER_PARAMS) && size == sizeof(TNetPluginParams)) {
    const auto* p = static_cast<const TNetPluginParams*>(data);
    return " '" + std::string(p->Address, strnlen(p->Address, sizeof p->Address)) + "':" + std::to_string(p->Port);
  }
  if (code == QLX_NOTIFY_RECORD && size == sizeof(RECORDINGPARAMS)) {
    const auto* p = static_cast<const RECORDINGPARAMS*>(data);
    return " '" + std::string(p->Path, strnlen(p->Path, sizeof p->Path)) + "' " + std::to_string(p->WriteMode);
  }
  if (code == QLX_NOTIFY_DEMOD_DATA) {
    // The first bytes in hex: enough to tell blocks apart.
    std::string hex = " ";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < size && i < 32; ++i) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", bytes[i]);
      hex += two;
    }
    return hex;
  }
  char ptr[32];
  std::snprintf(ptr, sizeof ptr, " @%p", data);
  return ptr;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    ReadConfig();
  }
  return TRUE;
}

FAKE_EXPORT int32_t __stdcall qlxPluginInit(int32_t version, const char* identity, char* name, int32_t size) {
  Log("init %d %s %d", version, identity ? identity : "(null)", size);
  if (!cfg.identity.empty() && (!identity || cfg.identity != identity)) return 0;
  std::strncpy(name, cfg.name.c_str(), size);
  name[size - 1] = '\0';
  return cfg.type;
}

FAKE_EXPORT int32_t __stdcall qlxPluginStart(int32_t host, RADIODEVCAPS* caps, QLXCALLBACK cb, uint32_t* mask) {
  Log("start %d caps=%d mask=%d", host, caps ? 1 : 0, mask ? static_cast<int>(*mask) : -1);
  callback = cb;
  myHandle = 0;  // the host knows a starting plug-in by handle 0
  Log("startquery %d", Send(QLX_CMD_GET_SETTING, QLX_GET_VISIBLE, 0, nullptr));
  if (cfg.handle == QLX_START_FAILED) {
    myHandle = QLX_NOT_HANDLED;
    return QLX_START_FAILED;
  }
  // Only a plug-in that answers a close request later needs a window.
  if (cfg.close == "post" || cfg.close == "late") CreateOwnWindow();
  myHandle = cfg.handle;
  if (cfg.width > 0) {
    CreatePanel();
    // Window handles fit the protocol's 32 bits.
    myHandle = static_cast<int32_t>(reinterpret_cast<intptr_t>(panel));
  }
  if (cfg.stream) StartStream();
  return myHandle;
}

#ifndef FAKE_NO_NOTIFY
FAKE_EXPORT int32_t __stdcall qlxPluginNotify(int32_t host, int32_t code, uint32_t value, int32_t size, void* data) {
  if (code == QLX_NOTIFY_STREAM_STATUS) {
    if (cfg.slowMs > 0) Sleep(static_cast<DWORD>(cfg.slowMs));
    if (cfg.quiet) return 0;
  }
  Log("notify %d %x %d %d%s tid=%lu", host, code, static_cast<int>(value), size, Payload(code, size, data).c_str(),
      GetCurrentThreadId());
  if (code == QLX_NOTIFY_RECORD && cfg.answersRecording)
    Send(QLX_CMD_RECORDING, static_cast<uint32_t>(cfg.recordState), 0, nullptr);
  if (code == QLX_NOTIFY_CLOSE) {
    if (cfg.close == "now") SendClosed();
    else if (cfg.close == "post") PostMessageA(window, WM_FAKE_CLOSE, 0, 0);
    else if (cfg.close == "late") SetTimer(window, kLateTimer, 300, nullptr);
  }
  return 0;
}
#endif

#ifndef FAKE_NO_DONE
FAKE_EXPORT void __stdcall qlxPluginDone() {
  StopStream();
  Log("done");
  DestroyPanel();
  DestroyOwnWindow();
}
#endif

// --- Control exports for the tests ---

FAKE_EXPORT int32_t __stdcall fakeGetLog(char* buffer, int32_t size) { return callLog.CopyTo(buffer, size); }

FAKE_EXPORT void __stdcall fakeClearLog() { callLog.Clear(); }

FAKE_EXPORT int32_t __stdcall fakeSend(int32_t cmd, uint32_t value, int32_t size, void* data) {
  return Send(cmd, value, size, data);
}

FAKE_EXPORT int32_t __stdcall fakeSendFromThread(int32_t cmd, uint32_t value, int32_t size, void* data) {
  int32_t answer = 0;
  std::thread worker([&] {
    Log("worker tid=%lu", GetCurrentThreadId());
    answer = Send(cmd, value, size, data);
  });
  worker.join();
  return answer;
}

FAKE_EXPORT int32_t __stdcall fakeHandle() { return myHandle; }
