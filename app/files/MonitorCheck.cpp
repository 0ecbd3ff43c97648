/*
 * Tests the window's four corner pixels against the layout and, if one misses, slides the window
 * at its old size into the nearest work area, first off the left and top edges, then off the right
 * and bottom ones.
 */
#include "MonitorCheck.h"

#include <algorithm>
#include <iterator>

bool TSystemMonitors::OnMonitor(POINT p) const { return MonitorFromPoint(p, MONITOR_DEFAULTTONULL) != nullptr; }

RECT TSystemMonitors::NearestWorkArea(const RECT& r) const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

RECT CheckWindowOnMonitors(const RECT& window, const TMonitorLayout& monitors) {
  // RECT's right and bottom lie one past the last pixel: a window from 0 to 800 ends at pixel 799.
  const LONG right = window.right - 1, bottom = window.bottom - 1;
  const POINT corners[] = {{window.left, window.top}, {right, window.top}, {right, bottom}, {window.left, bottom}};
  if (std::all_of(std::begin(corners), std::end(corners), [&](POINT p) { return monitors.OnMonitor(p); }))
    return window;
  const RECT work = monitors.NearestWorkArea(window);
  const LONG width = window.right - window.left, height = window.bottom - window.top;
  LONG left = std::max(window.left, work.left);
  LONG top = std::max(window.top, work.top);
  // With a width of 800 and a work area ending at 1920, a left of 1500 becomes 1120.
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  return RECT{left, top, left + width, top + height};
}
