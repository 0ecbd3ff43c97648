// Keeps one hidden top-level window alive for a whole test run. Wine's
// desktop process ends once no window is left; the next test program that
// opens a window would start it again, and the new desktop process would
// inherit that program's output pipe and hold its test open until timeout.
// The test script starts this program, with its own output elsewhere, before
// the suite, and ends it with the Wine session.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND keeper = CreateWindowExA(0, "STATIC", "ovk desktop keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!keeper) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
