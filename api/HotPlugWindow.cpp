#include "HotPlugWindow.h"

#include <dbt.h>

#include "k7ioctl.h"

void CreateHotPlugWindow(ProcessState& p) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = HotPlugWndProc;
  wc.hInstance = p.instance;
  wc.lpszClassName = kHotPlugClassName;
  // A former load freed on another thread than the one that loaded it may
  // have left the class behind (with the system's procedure in it), for as
  // long as its window waits for its own thread to close it.
  const bool classLeftBehind = !RegisterClassA(&wc) && GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  p.hotPlugWindow = CreateWindowExA(0, kHotPlugClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, p.instance, nullptr);
  if (!p.hotPlugWindow) return;
  if (classLeftBehind) {
    SetClassLongPtrA(p.hotPlugWindow, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(HotPlugWndProc));
    SetWindowLongPtrA(p.hotPlugWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HotPlugWndProc));
  }
  ShowWindow(p.hotPlugWindow, SW_HIDE);
  DEV_BROADCAST_DEVICEINTERFACE_A filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_K7;
  p.notification = RegisterDeviceNotificationA(p.hotPlugWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// The class goes with the window: a later load of the library registers it
// again with its own window procedure. Only the window's own thread can
// destroy it; freed on another thread, the library leaves the window (and so
// its class) the system's procedure and asks that thread to close it.
void DestroyHotPlugWindow(ProcessState& p) {
  if (p.hotPlugWindow) {
    if (p.notification) UnregisterDeviceNotification(p.notification);
    if (GetWindowThreadProcessId(p.hotPlugWindow, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(p.hotPlugWindow);
    } else {
      const auto system = reinterpret_cast<LONG_PTR>(DefWindowProcA);
      SetWindowLongPtrA(p.hotPlugWindow, GWLP_WNDPROC, system);
      SetClassLongPtrA(p.hotPlugWindow, GCLP_WNDPROC, system);
      PostMessageA(p.hotPlugWindow, WM_CLOSE, 0, 0);
    }
  }
  p.notification = nullptr;
  p.hotPlugWindow = nullptr;
  UnregisterClassA(kHotPlugClassName, p.instance);
}
