// The library's process attach and detach.
#include <windows.h>

#include "Toolkit.h"

namespace {

// The toolkit registers its window class and makes its windows and cursors
// with the module handle. The load never fails here.
// A host that frees the library gets its cursors and locks back, so that a
// later load starts clean; when the process ends (reserved not null) the
// system takes everything and other threads may have stopped anywhere, so
// nothing is touched then.
BOOL WINAPI PluginEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) ToolkitStartup(instance);
  if (reason == DLL_PROCESS_DETACH && !reserved) ToolkitShutdown();
  return TRUE;
}

}  // namespace

// The name the C runtime's start-up code of a DLL calls.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return PluginEntryPoint(instance, reason, reserved);
}
