#include "MessagePump.h"

#include <windows.h>

namespace ovktest {
namespace {

void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& pred, unsigned timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    DrainQueue();
    if (pred()) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return pred();
    // Wake on a new message or after a short slice, so predicates that watch
    // other threads are polled too.
    const DWORD left = timeoutMs - elapsed;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
  }
}

void PumpPending() { DrainQueue(); }

bool WaitUntil(const std::function<bool()>& pred, unsigned timeoutMs) {
  const DWORD start = GetTickCount();
  while (!pred()) {
    if (GetTickCount() - start >= timeoutMs) return pred();
    Sleep(2);
  }
  return true;
}

void PumpFor(unsigned ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace ovktest
