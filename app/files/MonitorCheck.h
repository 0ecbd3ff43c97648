#pragma once
// Keeps a restored window on the screen: when a corner of it lies on no
// monitor (a monitor that was there when it was saved has gone), it moves
// into the work area of the monitor nearest to it.
#include <windows.h>

class TMonitorLayout {
 public:
  virtual ~TMonitorLayout() = default;
  virtual bool OnMonitor(POINT p) const = 0;
  // Work area of the monitor nearest to the rectangle.
  virtual RECT NearestWorkArea(const RECT& r) const = 0;
};

// The system's monitors.
class TSystemMonitors : public TMonitorLayout {
 public:
  bool OnMonitor(POINT p) const override;
  RECT NearestWorkArea(const RECT& r) const override;
};

// The window's new bounds (its size never changes). Corners are its corner
// pixels, tested top left, top right, bottom right, bottom left.
RECT CheckWindowOnMonitors(const RECT& window, const TMonitorLayout& monitors);
