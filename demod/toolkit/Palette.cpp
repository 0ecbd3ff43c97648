// Palettes of image records: entries in DIB order, Windows colours outside.
#include "DrawingHelpers.h"

namespace {

// Swaps the lowest and the third byte: DIB order <-> Windows colour.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// Negative indexes fail the unsigned comparison too.
bool InPalette(const KQ_Image* image, int32_t index) {
  return image->palette && static_cast<uint32_t>(index) < static_cast<uint32_t>(image->paletteCount);
}

}  // namespace

uint32_t GetPaletteColor(const KQ_Image* image, int32_t index) {
  return InPalette(image, index) ? SwapRedBlue(image->palette[index]) : 0;
}

uint32_t SetPaletteColor(KQ_Image* image, int32_t index, uint32_t color) {
  if (InPalette(image, index)) image->palette[index] = SwapRedBlue(color);
  return color;
}

int32_t SetPaletteSize(KQ_Image* image, int32_t count) {
  if (count < 0) count = 0;
  if (count == image->paletteCount) return count;
  auto palette = static_cast<uint32_t*>(MemoryReAlloc(image->palette, size_t(count) * sizeof(uint32_t)));
  if (!palette) return image->paletteCount;  // the old palette stays whole
  image->palette = palette;
  image->paletteCount = count;
  return count;
}

int32_t FindPaletteColor(const KQ_Image* image, uint32_t color) {
  if (!image->palette || image->paletteCount < 1) return 0;
  const uint32_t entry = SwapRedBlue(color);
  for (int32_t i = 0; i < image->paletteCount; ++i)
    if (image->palette[i] == entry) return i;
  return 0;
}
