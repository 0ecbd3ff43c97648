// The runtime's pixel map: storage, depth-specific operations and clipping.
#include "KQDynamicPixMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Beyond this a line is first cut to the map, so an absurd end point costs
// no long walk outside it.
constexpr int32_t kNearLimit = 1 << 16;
// Resize treats a picture above 1 GiB like a failed allocation and leaves the map empty.
constexpr uint64_t kMaxPixelBytes = 1u << 30;

// Exchanges the lowest and third bytes and drops the top one. On 24-bit values it is its own
// inverse, so it serves both directions between 0x00BBGGRR colours and 0x00RRGGBB pixels.
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

bool Inside(const KQDynamicPixMap* m, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < m->image.width && y < m->image.height;
}

// The stride counts bytes, so the offset is added before the cast to P. Nothing is checked here:
// callers clip y first.
template <typename P>
P* Row(const KQDynamicPixMap* m, int32_t y) {
  return reinterpret_cast<P*>(static_cast<uint8_t*>(m->image.pixels) + static_cast<size_t>(y) * m->stride);
}

template <typename P>
void SetPixelT(KQDynamicPixMap* m, int32_t x, int32_t y, uint32_t pixel) {
  if (Inside(m, x, y)) Row<P>(m, y)[x] = static_cast<P>(pixel);
}

template <typename P>
uint32_t GetPixelT(const KQDynamicPixMap* m, int32_t x, int32_t y) {
  return Inside(m, x, y) ? Row<P>(m, y)[x] : 0;
}

// Both corners are inclusive and may come in either order. On a map 4 wide, x from 5 to -3 is
// swapped to -3..5 and clipped to 0..3.
template <typename P>
void FillRectT(KQDynamicPixMap* m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, m->image.width - 1);
  y2 = std::min(y2, m->image.height - 1);
  // A reversed range would send std::fill past its end. Rows need no such test, as the loop below
  // then runs zero times.
  if (x1 > x2) return;
  for (int32_t y = y1; y <= y2; ++y) std::fill(Row<P>(m, y) + x1, Row<P>(m, y) + x2 + 1, static_cast<P>(pixel));
}

template <typename P>
void LineHorizontalT(KQDynamicPixMap* m, int32_t x1, int32_t x2, int32_t y, uint32_t pixel) {
  FillRectT<P>(m, x1, y, x2, y, pixel);
}

template <typename P>
void LineVerticalT(KQDynamicPixMap* m, int32_t x, int32_t y1, int32_t y2, uint32_t pixel) {
  FillRectT<P>(m, x, y1, x, y2, pixel);
}

template <typename P>
void ClearT(KQDynamicPixMap* m, uint32_t pixel) {
  FillRectT<P>(m, 0, 0, m->image.width - 1, m->image.height - 1, pixel);
}

// Cuts the segment to the map widened by a pixel (Liang-Barsky); false when
// nothing of it is near the map.
bool CutToMap(const KQDynamicPixMap* m, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  // Doubles, because the difference of two distant int32_t ends can overflow 32 bits.
  const double x0 = x1, y0 = y1, dx = double(x2) - x1, dy = double(y2) - y1;
  double t0 = 0.0, t1 = 1.0;
  // t0..t1 is the part of the segment still kept. A negative p enters across that edge and raises
  // t0, a positive one leaves and lowers t1. On a 100 x 100 map, (-100000, 50) to (100000, 50)
  // gives t0 = 0.499995 and t1 = 0.5005, so x runs from about -1 to 100.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + 1, m->image.width - x0, y0 + 1, m->image.height - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is wholly outside it or not limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  x1 = static_cast<int32_t>(x0 + t0 * dx);
  y1 = static_cast<int32_t>(y0 + t0 * dy);
  x2 = static_cast<int32_t>(x0 + t1 * dx);
  y2 = static_cast<int32_t>(y0 + t1 * dy);
  return true;
}

bool Far(int32_t v) { return v < -kNearLimit || v > kNearLimit; }

// Bresenham, both end points drawn, each pixel clipped.
template <typename P>
void LineT(KQDynamicPixMap* m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel) {
  // Ends within the limit differ by at most 131072, so the integer error terms below stay well
  // inside 32 bits.
  if ((Far(x1) || Far(y1) || Far(x2) || Far(y2)) && !CutToMap(m, x1, y1, x2, y2)) return;
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // dy is negative, so err balances both axes. From (0,0) to (3,1), err starts at 2 and the pixels
  // are (0,0), (1,0), (2,1), (3,1).
  int32_t err = dx + dy;
  for (;;) {
    SetPixelT<P>(m, x1, y1, pixel);
    if (x1 == x2 && y1 == y2) return;
    // Taken once, before either step changes err, so both tests see the same value and a diagonal
    // move is possible.
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

uint32_t ToPixel32(const KQDynamicPixMap*, uint32_t colour) { return SwapRedBlue(colour) & 0xFFFFFF; }
uint32_t FromPixel32(const KQDynamicPixMap*, uint32_t pixel) { return SwapRedBlue(pixel) & 0xFFFFFF; }

// The nearest palette entry by the sum of squared channel differences.
uint32_t ToPixel8(const KQDynamicPixMap* m, uint32_t colour) {
  // Palette entries hold red in the third byte, so the colour is swapped before comparing.
  const uint32_t wanted = SwapRedBlue(colour);
  uint32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < m->image.paletteCount && m->image.palette; ++i) {
    int64_t d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int64_t c = int64_t((m->image.palette[i] >> shift) & 0xFF) - ((wanted >> shift) & 0xFF);
      d += c * c;
    }
    // The strict comparison gives ties to the lowest index. Without a palette the result stays 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<uint32_t>(i);
    }
  }
  return best;
}

uint32_t FromPixel8(const KQDynamicPixMap* m, uint32_t pixel) {
  // An index outside the palette reads as black. The max keeps a negative count from turning into
  // a huge unsigned one.
  if (!m->image.palette || pixel >= static_cast<uint32_t>(std::max(m->image.paletteCount, 0))) return 0;
  return SwapRedBlue(m->image.palette[pixel]) & 0xFFFFFF;
}

// Sets the depth, drawing functions and colour conversions together so that they agree on the
// pixel type. Storage is untouched, so a change of depth also needs a Resize.
template <typename P>
void Install(KQDynamicPixMap* m) {
  m->SetPixel = SetPixelT<P>;
  m->GetPixel = GetPixelT<P>;
  m->Line = LineT<P>;
  m->LineHorizontal = LineHorizontalT<P>;
  m->LineVertical = LineVerticalT<P>;
  m->FillRect = FillRectT<P>;
  m->Clear = ClearT<P>;
  m->image.bitsPerPixel = sizeof(P) * 8;
  m->ColorToPalette = sizeof(P) == 1 ? ToPixel8 : ToPixel32;
  m->ColorFromPalette = sizeof(P) == 1 ? FromPixel8 : FromPixel32;
}

// Rows are padded to whole 32-bit words: 5 pixels of 8 bits are 40 bits, which makes 2 words or 8
// bytes.
int32_t StrideOf(int32_t width, int32_t bits) { return static_cast<int32_t>((int64_t{width} * bits + 31) / 32 * 4); }

// Reallocates for a new geometry, keeping the overlapping part of the picture.
void Resize(KQDynamicPixMap* m, int32_t width, int32_t height, int32_t bits) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int32_t stride = StrideOf(width, bits);
  const uint64_t bytes = uint64_t(stride) * uint64_t(height);
  // The new block is obtained before the old one is freed, since the picture is copied across. On
  // failure the old picture is still released and the map becomes 0 x 0.
  void* pixels = bytes <= kMaxPixelBytes ? MemoryAlloc(static_cast<size_t>(bytes)) : nullptr;
  if (!pixels) width = height = 0;
  else std::memset(pixels, 0, static_cast<size_t>(bytes));
  if (pixels && bits == m->image.bitsPerPixel) {
    const size_t rowBytes = std::min(stride, m->stride);
    const int32_t rows = std::min(height, m->image.height);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * stride, Row<uint8_t>(m, y), rowBytes);
  }
  MemoryFree(m->image.pixels);
  m->image.pixels = pixels;
  m->image.width = width;
  m->image.height = height;
  m->stride = pixels ? stride : 0;
  m->image.pixelBytes = pixels ? static_cast<uint32_t>(bytes) : 0;
  m->pixelCapacity = m->image.pixelBytes;
}

void GreyPalette(KQDynamicPixMap* m) {
  // An existing palette is kept. Otherwise entry i gets i in all three channels, so 128 becomes
  // 0x808080.
  if (m->image.palette && m->image.paletteCount > 0) return;
  MemoryFree(m->image.palette);
  m->image.palette = static_cast<uint32_t*>(MemoryAlloc(256 * sizeof(uint32_t)));
  m->image.paletteCount = m->image.palette ? 256 : 0;
  for (int32_t i = 0; i < m->image.paletteCount; ++i) m->image.palette[i] = uint32_t(i) * 0x010101;
}

}  // namespace

// Allocates the map when given null. The old contents are overwritten without being freed, so a
// map in use must be destructed first.
KQDynamicPixMap* KQDynamicPixMap_Construct(KQDynamicPixMap* map) {
  if (!map) map = static_cast<KQDynamicPixMap*>(MemoryAlloc(sizeof(KQDynamicPixMap)));
  *map = KQDynamicPixMap{};
  Install<uint32_t>(map);
  return map;
}

// With freeIt zero the structure stays with the caller, who must construct it again before
// drawing, as the reset drops the installed functions.
void KQDynamicPixMap_Destruct(KQDynamicPixMap* map, int freeIt) {
  if (!map) return;
  MemoryFree(map->image.pixels);
  MemoryFree(map->image.palette);
  *map = KQDynamicPixMap{};
  if (freeIt) MemoryFree(map);
}

void KQDynamicPixMap_BitsPerPixel(KQDynamicPixMap* map, int32_t bits) {
  // Any depth other than 8 is taken as 32.
  bits = bits == 8 ? 8 : 32;
  if (bits == map->image.bitsPerPixel) return;
  const int32_t width = map->image.width, height = map->image.height;
  MemoryFree(map->image.pixels);
  map->image.pixels = nullptr;
  // Install sets the new depth before Resize compares it, so the depth test there passes. The zero
  // height leaves no rows to copy from the freed picture.
  map->image.height = 0;
  if (bits == 8) {
    Install<uint8_t>(map);
    GreyPalette(map);
  } else {
    Install<uint32_t>(map);
  }
  Resize(map, width, height, bits);
}

// A negative width counts as 0, and an unchanged one keeps the storage. Otherwise the pixels move
// to a new block and earlier pointers to them go stale.
void KQDynamicPixMap_Width(KQDynamicPixMap* map, int32_t width) {
  if (std::max(width, 0) != map->image.width) Resize(map, width, map->image.height, map->image.bitsPerPixel);
}

void KQDynamicPixMap_Height(KQDynamicPixMap* map, int32_t height) {
  if (std::max(height, 0) != map->image.height) Resize(map, map->image.width, height, map->image.bitsPerPixel);
}

int32_t KQDynamicPixMap_Stride(const KQDynamicPixMap* map) { return map->stride; }

// Turns a 0x00BBGGRR colour into the pixel value the drawing calls take: at 32 bits 0x0000FF
// becomes 0xFF0000, at 8 bits a palette index.
uint32_t KQDynamicPixMap_ColorToPalette(const KQDynamicPixMap* map, uint32_t colour) {
  return map->ColorToPalette(map, colour);
}

uint32_t KQDynamicPixMap_ColorFromPalette(const KQDynamicPixMap* map, uint32_t pixel) {
  return map->ColorFromPalette(map, pixel);
}

// This and the calls below go through the functions Install chose, so callers need not know the
// depth. The pixel is stored as given, cut to its low byte at 8 bits.
void KQDynamicPixMap_SetPixel(KQDynamicPixMap* map, int32_t x, int32_t y, uint32_t pixel) {
  map->SetPixel(map, x, y, pixel);
}

uint32_t KQDynamicPixMap_GetPixel(const KQDynamicPixMap* map, int32_t x, int32_t y) { return map->GetPixel(map, x, y); }

void KQDynamicPixMap_Line(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel) {
  map->Line(map, x1, y1, x2, y2, pixel);
}

void KQDynamicPixMap_LineHorizontal(KQDynamicPixMap* map, int32_t x1, int32_t x2, int32_t y, uint32_t pixel) {
  map->LineHorizontal(map, x1, x2, y, pixel);
}

void KQDynamicPixMap_LineVertical(KQDynamicPixMap* map, int32_t x, int32_t y1, int32_t y2, uint32_t pixel) {
  map->LineVertical(map, x, y1, y2, pixel);
}

void KQDynamicPixMap_FillRect(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel) {
  map->FillRect(map, x1, y1, x2, y2, pixel);
}

// Fills the visible pixels only; padding at the row ends is not written.
void KQDynamicPixMap_Clear(KQDynamicPixMap* map, uint32_t pixel) { map->Clear(map, pixel); }
