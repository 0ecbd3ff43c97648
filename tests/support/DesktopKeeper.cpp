// Keeps one hidden top-level window alive for a whole test run. Wine's
// desktop process ends once no window is left; the next test program that
// opens a window would start it again, and the new desktop process would
// inherit that program's output pipe and hold its test open until timeout.
// The test script starts this program, with its own output elsewhere, before
// the suite, and ends it with the Wine session. Once the window (and with it
// the desktop process) exists, the program creates the file named on its
// command line: the script starts no test before that.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR ReadyFile, int) {
  HWND keeper = CreateWindowExA(0, "STATIC", "ovk desktop keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!keeper) return 1;
  if (ReadyFile && *ReadyFile) {
    HANDLE ready = CreateFileA(ReadyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
