/*
 * Gives drawing code a memory DC and reads the result back from the pixels themselves. The
 * constructor selects a DIB section into the DC, so what GDI draws through dc() lands in the
 * memory that bits_ points to. GDI may batch its calls, so direct access to that memory flushes
 * them first.
 */
#pragma once
// A 32-bit memory DC over a top-down DIB section, for reading back what was
// drawn.
#include <windows.h>

#include <cstdint>

class DibSurface {
 public:
  DibSurface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top, and 32-bit rows have no padding, so pixel (x, y) is
    // bits_[y * width_ + x].
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
    Fill(0x123456);
  }
  ~DibSurface() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return dc_; }
  // The pixel as a COLORREF (0x00BBGGRR).
  COLORREF at(int x, int y) const {
    GdiFlush();
    const uint32_t v = bits_[y * width_ + x];  // 0x00RRGGBB in memory order B,G,R
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Fill(COLORREF c) {
    GdiFlush();
    const uint32_t v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = v;
  }
  int Count(COLORREF c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};
