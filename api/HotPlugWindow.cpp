#include "HotPlugWindow.h"

#include <dbt.h>

#include "k7ioctl.h"

void CreateHotPlugWindow(ProcessState& p) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = HotPlugWndProc;
  wc.hInstance = p.instance;
  wc.lpszClassName = kHotPlugClassName;
  RegisterClassA(&wc);
  p.hotPlugWindow = CreateWindowExA(0, kHotPlugClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                    p.instance, nullptr);
  if (!p.hotPlugWindow) return;
  ShowWindow(p.hotPlugWindow, SW_HIDE);
  DEV_BROADCAST_DEVICEINTERFACE_A filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_K7;
  p.notification = RegisterDeviceNotificationA(p.hotPlugWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// The class goes with the window: a later load of the library registers it
// again with its own window procedure.
void DestroyHotPlugWindow(ProcessState& p) {
  if (p.hotPlugWindow) {
    if (p.notification) UnregisterDeviceNotification(p.notification);
    DestroyWindow(p.hotPlugWindow);
  }
  p.notification = nullptr;
  p.hotPlugWindow = nullptr;
  UnregisterClassA(kHotPlugClassName, p.instance);
}
