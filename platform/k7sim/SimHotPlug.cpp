// Unplugging and plugging simulated devices, told to this process's hidden
// window as the system would.
#include <windows.h>

#include <dbt.h>

#include <cstring>

#include "SimState.h"

namespace {

// The Windows structure ends in a one-character name array, so the extra member makes room behind
// it for the whole path.
void Announce(const SimDevice& d, WPARAM event) {
  struct {
    DEV_BROADCAST_DEVICEINTERFACE_A header;
    char rest[sizeof d.path];
  } message{};
  message.header.dbcc_size = sizeof message;
  message.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  std::memcpy(message.header.dbcc_name, d.path, sizeof d.path);
  for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "__OVK751API__", nullptr)) != nullptr;) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // Windows of this class in other processes are skipped. SendMessageA returns only after the
    // handler has run, so the message may live on the stack.
    if (pid == GetCurrentProcessId()) SendMessageA(w, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&message));
  }
}

}  // namespace

void SimUnplug(int device) {
  SimDevice* d = SimDeviceAt(device);
  if (!d) return;
  // The flag changes before the announcement, because the window's handler runs inside it and may
  // already look at the device.
  d->plugged = 0;
  Announce(*d, DBT_DEVICEREMOVECOMPLETE);
}

void SimPlug(int device) {
  SimDevice* d = SimDeviceAt(device);
  if (!d) return;
  d->plugged = 1;
  Announce(*d, DBT_DEVICEARRIVAL);
}

void SimSetMeasureDelay(uint32_t ms) {
  if (Sim()) Sim()->measureDelayMs = ms;
}
