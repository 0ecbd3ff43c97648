#pragma once
// Scope guards for the GDI state that painting borrows: whatever a Paint
// throws, the DC, its saved state and the paint cycle are given back.
#include <windows.h>

namespace vcl::detail {

// SaveDC now, RestoreDC at the end of the scope.
class SavedDCState {
 public:
  explicit SavedDCState(HDC DC) : dc_(DC), level_(SaveDC(DC)) {}
  ~SavedDCState() { RestoreDC(dc_, level_); }
  SavedDCState(const SavedDCState&) = delete;
  SavedDCState& operator=(const SavedDCState&) = delete;

 private:
  HDC dc_;
  int level_;
};

// BeginPaint now, EndPaint at the end of the scope.
class PaintCycle {
 public:
  explicit PaintCycle(HWND Wnd) : wnd_(Wnd), dc_(BeginPaint(Wnd, &ps_)) {}
  ~PaintCycle() { EndPaint(wnd_, &ps_); }
  PaintCycle(const PaintCycle&) = delete;
  PaintCycle& operator=(const PaintCycle&) = delete;
  HDC DC() const { return dc_; }

 private:
  HWND wnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// A memory DC with a bitmap compatible with Reference selected into it.
class BufferDC {
 public:
  BufferDC(HDC Reference, int Width, int Height)
      : dc_(CreateCompatibleDC(Reference)),
        bitmap_(CreateCompatibleBitmap(Reference, Width, Height)),
        old_(SelectObject(dc_, bitmap_)) {}
  ~BufferDC() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  BufferDC(const BufferDC&) = delete;
  BufferDC& operator=(const BufferDC&) = delete;
  HDC DC() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The screen's DC, for measuring.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC DC() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace vcl::detail
