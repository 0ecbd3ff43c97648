/*
 * Attaches the shared table on load, failing the load without it, and detaches it on unload.
 */
#include "LibraryLifecycle.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) return AttachSharedTable(instance) ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) DetachSharedTable(reserved != nullptr);
  return TRUE;
}
