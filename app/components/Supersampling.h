#pragma once
// The smoothing of the drawn components: a figure is drawn larger than it is
// shown and brought down to size, either by averaging 2 x 2 pixels or by
// counting how much of each 3 x 3 block a figure covers.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "vcl/Bitmap.h"

// Pixel access to a 24- or 32-bit bitmap; writes outside it are dropped.
class TPixelAccess {
 public:
  explicit TPixelAccess(TBitmap* Bitmap);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < width_ && Y < height_; }
  void Set(int X, int Y, COLORREF Color);
  COLORREF Get(int X, int Y) const;

 private:
  BYTE* At(int X, int Y) const;

  std::vector<BYTE*> rows_;
  int width_ = 0, height_ = 0, bytesPerPixel_ = 3;
};

// Source (twice Target's size or any size) becomes 24 bits a pixel; Target
// becomes half its size, each pixel per channel the truncated mean of its
// 2 x 2 source pixels.
void HalveBitmap(TBitmap* Source, TBitmap* Target);

// One 3 x 3 block of a coverage image: block (X, Y) covers pixels
// (3X .. 3X+2, 3Y .. 3Y+2); Sum adds their values (0 .. 9 * 255).
struct TCoverageBlock {
  int X, Y, Sum;
};
constexpr int kFullCoverage = 9 * 255;

// The blocks with a non-zero sum, row by row. Pixels (row-major, Width a
// row) hold 0 where the figure is absent and 255 where it is drawn; blocks
// start at every third column and row below the size minus 1.
std::vector<TCoverageBlock> CoverageBlocks(const std::vector<uint8_t>& Pixels, int Width, int Height);
// Color with each channel scaled by Sum / kFullCoverage (truncated).
COLORREF ScaleByCoverage(COLORREF Color, int Sum);
