#include "KQ_MessagePump.h"

void ProcessPendingMessages(HWND filter) {
  MSG msg;
  while (PeekMessageA(&msg, filter, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the loop that waits for it must still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

BOOL RunMessageStep(WPARAM* exitCode) {
  MSG msg{};
  const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
  if (result != 0 && result != -1) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (exitCode) *exitCode = msg.wParam;
  return result;
}

void WaitBusyFlag(std::atomic<int32_t>& flag) {
  while (flag.exchange(1) != 0) {
    ProcessPendingMessages(nullptr);
    Sleep(0);
  }
}
