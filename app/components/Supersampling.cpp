/*
 * Reduces enlarged drawings by two separate routes. One averages 2 x 2 pixels from bitmap to
 * bitmap; the other sums 3 x 3 blocks of a coverage image, and those sums then scale a colour. The
 * pixel accessor takes its row pointers and size once, at construction, so it must be rebuilt
 * after the bitmap's size or format changes.
 */
#include "Supersampling.h"

#include <algorithm>

TPixelAccess::TPixelAccess(TBitmap* Bitmap) {
  if (Bitmap->PixelFormat() == pf24bit) bytesPerPixel_ = 3;
  else bytesPerPixel_ = 4;
  width_ = Bitmap->Width();
  height_ = Bitmap->Height();
  if (Bitmap->Empty()) {
    // A zero size makes Contains refuse every pixel, so the empty row list is never indexed.
    width_ = height_ = 0;
    return;
  }
  rows_.reserve(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) rows_.push_back(static_cast<BYTE*>(Bitmap->ScanLine(y)));
}

// Does no range check; callers test Contains first.
BYTE* TPixelAccess::At(int X, int Y) const { return rows_[static_cast<size_t>(Y)] + X * bytesPerPixel_; }

void TPixelAccess::Set(int X, int Y, COLORREF Color) {
  if (!Contains(X, Y)) return;
  BYTE* p = At(X, Y);
  // The bytes lie in the order blue, green, red. The fourth byte of a 32-bit pixel keeps its
  // value.
  p[0] = GetBValue(Color);
  p[1] = GetGValue(Color);
  p[2] = GetRValue(Color);
}

COLORREF TPixelAccess::Get(int X, int Y) const {
  if (!Contains(X, Y)) return CLR_INVALID;
  const BYTE* p = At(X, Y);
  return RGB(p[2], p[1], p[0]);
}

void HalveBitmap(TBitmap* Source, TBitmap* Target) {
  // The formats are set before any row is read, because the offsets below assume three bytes a
  // pixel.
  Source->SetPixelFormat(pf24bit);
  Target->SetPixelFormat(pf24bit);
  // An odd last column or row is left out: a width of 5 gives 2.
  Target->SetSize(Source->Width() / 2, Source->Height() / 2);
  if (Target->Empty()) return;
  TPixelAccess to(Target);
  for (int y = 0; y < to.Height(); ++y) {
    const BYTE* upper = static_cast<const BYTE*>(Source->ScanLine(2 * y));
    const BYTE* lower = static_cast<const BYTE*>(Source->ScanLine(2 * y + 1));
    BYTE* out = static_cast<BYTE*>(Target->ScanLine(y));
    for (int x = 0; x < to.Width(); ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        // One target pixel spans two source pixels, or 6 bytes, and i + 3 is the same channel of
        // the right neighbour. For x = 1 and blue these are bytes 6 and 9.
        const int i = 6 * x + ch;
        out[3 * x + ch] = static_cast<BYTE>((upper[i] + upper[i + 3] + lower[i] + lower[i + 3]) / 4);
      }
    }
  }
}

std::vector<TCoverageBlock> CoverageBlocks(const std::vector<uint8_t>& Pixels, int Width, int Height) {
  std::vector<TCoverageBlock> blocks;
  if (Width < 3 || Height < 3 || Pixels.size() < static_cast<size_t>(Width) * static_cast<size_t>(Height))
    return blocks;
  // Only whole blocks count: with a Height of 8, blocks start at rows 0 and 3, and rows 6 and 7
  // are ignored.
  for (int r = 0; r < Height - 1 && r + 2 < Height; r += 3) {
    for (int c = 0; c < Width - 1 && c + 2 < Width; c += 3) {
      int sum = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
          sum += Pixels[static_cast<size_t>(r + dy) * static_cast<size_t>(Width) + static_cast<size_t>(c + dx)];
      if (sum > 0) blocks.push_back({c / 3, r / 3, sum});
    }
  }
  return blocks;
}

COLORREF ScaleByCoverage(COLORREF Color, int Sum) {
  Sum = std::clamp(Sum, 0, kFullCoverage);
  // With three of nine pixels drawn Sum is 765, so a channel of 200 becomes 200 * 765 / 2295 = 66.
  auto scale = [Sum](int v) { return static_cast<BYTE>(v * Sum / kFullCoverage); };
  return RGB(scale(GetRValue(Color)), scale(GetGValue(Color)), scale(GetBValue(Color)));
}
