#include "DemodLogo.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWidth = 37, kHeight = 17;
constexpr int kStride = 20;  // 19 bytes of 4-bit pixels, padded to 4
constexpr int kGreys = 12;

// A framed sine wave: brightest on the curve, fading over two pixels. Entry
// 0 is the dialogs' background grey so the picture has no visible edge.
KQ_Image Build() {
  static uint32_t palette[kGreys];
  static uint8_t pixels[kStride * kHeight];
  for (int i = 0; i < kGreys; ++i) {
    const uint32_t g = 0x40 + (0xFF - 0x40) * i / (kGreys - 1);
    palette[i] = g << 16 | g << 8 | g;
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double curve = 8.0 - 5.0 * std::sin(2 * 3.14159265358979 * (x - 2) / 16.5);
      const double distance = std::fabs(y - curve);
      int entry = distance < 2.2 ? static_cast<int>(11 - distance * 5) : 0;
      const bool edge = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
      if (edge) entry = 5;
      if (x == 0 && (y == 0 || y == kHeight - 1)) entry = 0;  // rounded corners
      if (x == kWidth - 1 && (y == 0 || y == kHeight - 1)) entry = 0;
      uint8_t& byte = pixels[y * kStride + x / 2];
      byte |= static_cast<uint8_t>(x % 2 ? entry : entry << 4);
    }
  }
  return KQ_Image{kWidth, kHeight, 4, kGreys, palette, pixels, sizeof pixels};
}

}  // namespace

const KQ_Image* DemodLogo() {
  static const KQ_Image logo = Build();
  return &logo;
}
