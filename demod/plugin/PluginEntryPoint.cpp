// The library's process attach and detach.
#include <windows.h>

#include "Toolkit.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The toolkit registers its window class and makes its windows and
  // cursors with the module handle.
  if (reason == DLL_PROCESS_ATTACH) ToolkitStartup(instance);
  if (reason == DLL_PROCESS_DETACH) ToolkitShutdown();
  return TRUE;
}
