/*
 * Draws two 1-bit 14 x 14 images into static pixel arrays on the first call of ZoomGlyph and
 * returns pointers to that same storage from then on.
 */
#include "ZoomGlyphs.h"

#include <cstdint>

namespace {

uint32_t kZoomPalette[2] = {0x00000000, 0x0000FF00};
uint8_t kZoomPixels[2][14 * 4];  // one bit per pixel, rows padded to 4 bytes

KQ_Image* Build() {
  static KQ_Image images[2] = {
      {14, 14, 1, 2, kZoomPalette, kZoomPixels[0], sizeof kZoomPixels[0]},
      {14, 14, 1, 2, kZoomPalette, kZoomPixels[1], sizeof kZoomPixels[1]},
  };
  for (int image = 0; image < 2; ++image) {
    uint8_t* rows = kZoomPixels[image];
    for (int x = 3; x <= 10; ++x) rows[6 * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    for (int x = 3; x <= 10; ++x) rows[7 * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    if (image == 1) continue;
    // Columns 7 and 8 straddle a byte edge: 0x01 is the last pixel of byte 0, 0x80 the first of
    // byte 1.
    for (int y = 3; y <= 10; ++y) rows[y * 4 + 0] |= 0x01, rows[y * 4 + 1] |= 0x80;
  }
  return images;
}

}  // namespace

const KQ_Image* ZoomGlyph(int which) {
  static KQ_Image* images = Build();
  return &images[which ? 1 : 0];
}
