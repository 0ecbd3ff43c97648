/*
 * Expands run-length packed pixels into a zero-filled block sized from the image's width, height
 * and colour depth.
 */
#include "KQ_Image.h"

#include "ovk751rt.h"

uint32_t KQ_ImageStride(int32_t width, int32_t depth) {
  // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 16 bytes.
  return static_cast<uint32_t>((static_cast<int64_t>(width) * depth + 31) / 32 * 4);
}

void KQ_UnpackPixels(const uint8_t* in, uint32_t inBytes, uint8_t* dst, uint32_t bytes) {
  MemorySet_Byte(dst, 0, bytes);
  if (!in || inBytes < 3) return;
  const uint8_t m1 = in[0], m2 = in[1], m3 = in[2];
  uint32_t pos = 3, out = 0;
  auto read = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n && pos < inBytes; ++i) v |= static_cast<uint32_t>(in[pos++]) << (8 * i);
    return v;
  };
  while (pos < inBytes && out < bytes) {
    const uint8_t b = in[pos++];
    uint32_t count = 1;
    uint8_t value = b;
    // A data byte equal to a marker can't stand for itself and has to be packed as a run. If
    // markers coincide, the earlier one decides the count's size.
    if (b == m1 || b == m2 || b == m3) {
      count = read(b == m1 ? 1 : b == m2 ? 2 : 4);
      if (pos >= inBytes) break;
      value = in[pos++];
    }
    // The loop condition keeps out below bytes, so this subtraction can't wrap.
    if (count > bytes - out) count = bytes - out;
    MemorySet_Byte(dst + out, value, count);
    out += count;
  }
}

void* KQ_UnpackImage(const KQ_Image* image) {
  if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return nullptr;
  const int32_t depth = image->bitsPerPixel < 0 ? -image->bitsPerPixel : image->bitsPerPixel;
  const uint64_t bytes = static_cast<uint64_t>(KQ_ImageStride(image->width, depth)) * image->height;
  // The limit also keeps the later narrowing to 32 bits lossless.
  if (bytes > 0x7FFFFFFF) return nullptr;
  auto* dst = static_cast<uint8_t*>(MemoryAlloc(static_cast<size_t>(bytes)));
  if (!dst) return nullptr;
  KQ_UnpackPixels(static_cast<const uint8_t*>(image->pixels), image->pixelBytes, dst, static_cast<uint32_t>(bytes));
  return dst;
}
