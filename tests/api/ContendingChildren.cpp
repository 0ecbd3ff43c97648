#include "ContendingChildren.h"

#include <windows.h>

#include <thread>

#include "ChildProcess.h"

namespace apitest {
namespace {

constexpr DWORD kWaitMs = 20000;
// Long enough for both children, told to go, to reach the mutex.
constexpr DWORD kContendMs = 500;

std::string EventName(const char* what, const std::string& child = {}) {
  return "OvkTestContend_" + std::string(what) + child;
}

// A manual-reset event shared by name with the other processes.
class NamedEvent {
 public:
  explicit NamedEvent(const std::string& name) : event_(CreateEventA(nullptr, TRUE, FALSE, name.c_str())) {}
  ~NamedEvent() {
    if (event_) CloseHandle(event_);
  }
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;
  void Set() const { SetEvent(event_); }
  bool Wait() const { return WaitForSingleObject(event_, kWaitMs) == WAIT_OBJECT_0; }
  HANDLE get() const { return event_; }

 private:
  HANDLE event_;
};

}  // namespace

std::array<int, 2> RunContendingChildren(const char* name) {
  const NamedEvent go(EventName("go")), finish(EventName("finish"));
  const NamedEvent ready0(EventName("ready", "0")), ready1(EventName("ready", "1"));
  const NamedEvent done0(EventName("done", "0")), done1(EventName("done", "1"));
  std::array<int, 2> codes{-1, -1};
  std::thread first([&] { codes[0] = ovktest::RunChild(name, "0"); });
  std::thread second([&] { codes[1] = ovktest::RunChild(name, "1"); });
  const HANDLE ready[2] = {ready0.get(), ready1.get()};
  const bool bothReady = WaitForMultipleObjects(2, ready, TRUE, kWaitMs) == WAIT_OBJECT_0;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "OVK751API_Exclusion");
  WaitForSingleObject(mutex, INFINITE);
  go.Set();
  // Another process's wait for the mutex cannot be seen from here: the pause
  // only gives both children time to queue on it, so that its release lets
  // them meet. The result does not depend on it.
  if (bothReady) Sleep(kContendMs);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  const HANDLE done[2] = {done0.get(), done1.get()};
  WaitForMultipleObjects(2, done, TRUE, kWaitMs);
  finish.Set();
  first.join();
  second.join();
  return codes;
}

bool ContendNow(const std::string& arg) {
  const NamedEvent go(EventName("go"));
  NamedEvent(EventName("ready", arg)).Set();
  return go.Wait();
}

void HoldUntilBothDone(const std::string& arg) {
  const NamedEvent finish(EventName("finish"));
  NamedEvent(EventName("done", arg)).Set();
  finish.Wait();
}

}  // namespace apitest
