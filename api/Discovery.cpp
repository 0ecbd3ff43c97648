#include "Discovery.h"

#include "k7device.h"

namespace {

// The receivers' driver exists for Windows 98, ME and the NT family from
// Windows 2000 on; Windows 95 and NT 4 have no receivers.
bool SystemHasReceiverDriver() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    const unsigned minor = LOBYTE(HIWORD(version.dwBuildNumber));
    return minor == 10 || minor == 90;
  }
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion != 4;
}

}  // namespace

void DiscoverReceivers(SHARED_RADIO_TABLE* table) {
  if (!SystemHasReceiverDriver()) return;
  K7DevEnumeration* list = K7Dev_BeginEnumeration();
  if (!list) return;
  // Slot n receives interface n. An interface that cannot be read leaves its
  // slot empty and the walk goes on, so a failing index never stalls a load.
  for (uint32_t n = 0; n < K7_MAX_RECEIVERS; ++n) {
    RADIO_SLOT& slot = table->slots[n];
    const K7DevEnumStatus status = K7Dev_EnumerateInterface(list, n, slot.path, sizeof slot.path);
    if (status == K7DEV_NO_MORE) break;
    if (status == K7DEV_FOUND) slot.noHardware &= ~1u;
    else slot.path[0] = '\0';
  }
  K7Dev_EndEnumeration(list);
}
