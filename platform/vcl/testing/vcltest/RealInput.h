#pragma once
// Input as a real keyboard and mouse send it: through the system's input
// queue (SendInput) to the foreground window's focus, and the application's
// own message loop (dialog keys, shortcuts, key preview) between the press
// and the control. The desktop's keyboard and pointer are shared by every
// program on it: tests that use them run under the mouse_pointer lock.
#include <windows.h>

#include <functional>

#include "vcl/Application.h"

namespace vcltest {

// Runs the application's message loop until Pred holds or TimeoutMs passes;
// returns the last value of Pred.
inline bool AppPumpUntil(const std::function<bool()>& Pred, DWORD TimeoutMs = 5000) {
  const DWORD start = GetTickCount();
  for (;;) {
    Application->ProcessMessages();
    if (Pred()) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= TimeoutMs) return Pred();
    const DWORD left = TimeoutMs - elapsed;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
  }
}

// Whether this thread's input queue has nothing left of what was sent: the
// keys and buttons a test sent have all been handled.
inline bool InputDrained() { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }

inline void SendKeyEvent(WORD Vk, bool Up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = Vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(Vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// Presses and releases a key (with Shift held when asked), then runs the
// application's loop until the keys have been handled.
inline void PressKey(WORD Vk, bool Shift = false) {
  if (Shift) SendKeyEvent(VK_SHIFT, false);
  SendKeyEvent(Vk, false);
  SendKeyEvent(Vk, true);
  if (Shift) SendKeyEvent(VK_SHIFT, true);
  AppPumpUntil(InputDrained);
}

// Types the text key by key, as the keyboard layout makes each character.
inline void TypeKeys(const char* Text) {
  for (const char* p = Text; *p; ++p) {
    const SHORT scan = VkKeyScanA(*p);
    PressKey(LOBYTE(scan), (HIBYTE(scan) & 1) != 0);
  }
}

// A left (or right) click at a point of the window's client area.
inline void ClickAt(HWND Window, POINT Client, bool Left = true) {
  POINT screen = Client;
  ClientToScreen(Window, &screen);
  SetCursorPos(screen.x, screen.y);
  INPUT in[3]{};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE;  // no distance: a move where the pointer is
  in[1].mi.dwFlags = Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  in[2].mi.dwFlags = Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  SendInput(3, in, sizeof in[0]);
  AppPumpUntil(InputDrained);
}

// Makes the window the foreground one, which the keyboard's input reaches.
inline bool BringToFront(HWND Window) {
  SetForegroundWindow(Window);
  return AppPumpUntil([Window] { return GetForegroundWindow() == Window && GetActiveWindow() == Window; });
}

}  // namespace vcltest
