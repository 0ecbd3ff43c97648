#pragma once
// Small helpers shared by the tests of the toolkit's controls.
#include "WindowHarness.h"

namespace kqtest {

// Where a windowless control's (x, y) lies in its host's coordinates.
inline POINT AtHost(const KQ_Window* w, int x, int y) {
  for (const KQ_Window* a = w; a && !a->handle; a = a->parent) {
    x += a->x;
    y += a->y;
  }
  return POINT{x, y};
}

// Left-button input at (x, y) of a windowless control, sent to its host.
inline void Press(HWND host, const KQ_Window* w, int x, int y) {
  const POINT p = AtHost(w, x, y);
  Mouse(host, WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
}
inline void Drag(HWND host, const KQ_Window* w, int x, int y) {
  const POINT p = AtHost(w, x, y);
  Mouse(host, WM_MOUSEMOVE, MK_LBUTTON, p.x, p.y);
}
inline void Release(HWND host, const KQ_Window* w, int x, int y) {
  const POINT p = AtHost(w, x, y);
  Mouse(host, WM_LBUTTONUP, 0, p.x, p.y);
}

// Puts the desktop's real pointer over (x, y) of a windowless control. A
// control that holds the capture also hears moves of the real pointer (the
// system sends one when windows change under it), so a test that holds a
// button down for a while parks the pointer where it pressed.
inline void ParkPointer(HWND host, const KQ_Window* w, int x, int y) {
  POINT p = AtHost(w, x, y);
  ClientToScreen(host, &p);
  SetCursorPos(p.x, p.y);
}

// Counts the calls of an OnClick pair whose context is this counter.
inline void CountClick(void* counter, KQ_Window*) { ++*static_cast<int*>(counter); }

}  // namespace kqtest
