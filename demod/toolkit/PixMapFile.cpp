// A pixel map written as a Windows bitmap file, for looking at what was drawn.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "DrawingHelpers.h"

// Writes headers, palette and rows in file order; after the first failed write the rest is skipped
// and the result is 0, though the file begun so far stays on disk.
int SavePixMapAsBmp(const KQDynamicPixMap* map, const char* path) {
  const KQ_Image& image = map->image;
  const int32_t bits = image.bitsPerPixel;
  // Bitmap rows are padded to whole 4-byte units: 5 pixels at 8 bits are 40 bits, rounded up to 2
  // units, 8 bytes.
  const uint32_t rowBytes = ((uint32_t(image.width) * bits + 31) / 32) * 4;
  const uint32_t paletteBytes = uint32_t(image.palette ? image.paletteCount : 0) * 4;
  const uint32_t pixelBytes = rowBytes * uint32_t(image.height);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + paletteBytes;
  file.bfSize = file.bfOffBits + pixelBytes;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = image.width;
  info.biHeight = image.height;  // positive: rows bottom-up
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(bits);
  info.biCompression = BI_RGB;
  info.biSizeImage = pixelBytes;
  info.biClrUsed = paletteBytes / 4;

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path, "wb"), std::fclose);
  if (!out) return 0;
  bool ok = std::fwrite(&file, sizeof file, 1, out.get()) == 1 && std::fwrite(&info, sizeof info, 1, out.get()) == 1;
  if (ok && paletteBytes) ok = std::fwrite(image.palette, paletteBytes, 1, out.get()) == 1;
  std::vector<uint8_t> row(rowBytes);
  const auto pixels = static_cast<const uint8_t*>(image.pixels);
  // The map's stride may differ from the file's row length; the smaller one bounds the copy, and
  // bytes beyond it stay zero.
  const uint32_t copyBytes = rowBytes < uint32_t(map->stride) ? rowBytes : uint32_t(map->stride);
  ok = ok && (pixels || pixelBytes == 0);
  for (int32_t y = image.height - 1; ok && y >= 0; --y) {
    MemoryCopy(row.data(), pixels + size_t(y) * map->stride, copyBytes);
    ok = std::fwrite(row.data(), rowBytes, 1, out.get()) == 1;
  }
  // release() keeps the smart pointer from closing the file again; a failing close counts too,
  // since buffered data may be written only then.
  return ok && std::fclose(out.release()) == 0 ? 1 : 0;
}
