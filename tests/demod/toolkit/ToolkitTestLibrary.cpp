// A small library that holds the toolkit the way the plug-in does: started
// at process attach with the module's own handle, shut down at detach.
#include <windows.h>

#include "KQ_Cursor.h"
#include "Toolkit.h"

extern "C" __declspec(dllexport) HINSTANCE __stdcall ToolkitDllModule() { return ModuleHandle; }

// The shared cursors in their creation order.
extern "C" __declspec(dllexport) HCURSOR __stdcall ToolkitDllCursor(int i) {
  const KQ_Cursor* shared[] = {CursorHand,   CursorMove,   CursorRowSplit, CursorColumnSplit,
                               CursorSizeNS, CursorSizeWE, CursorSizeNWSE, CursorSizeNESW};
  return i >= 0 && i < 8 && shared[i] ? shared[i]->handle : nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) ToolkitStartup(instance);
  if (reason == DLL_PROCESS_DETACH) ToolkitShutdown();
  return TRUE;
}
