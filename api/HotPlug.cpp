// Receivers that arrive and go while clients run.
#include "HotPlugWindow.h"

LRESULT CALLBACK HotPlugWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
