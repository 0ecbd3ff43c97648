#pragma once
// The runtime library's pixel map (OVK751RT): a top-down DIB-style picture of
// 8 or 32 bits per pixel that the runtime allocates and draws into. Every
// drawing call is clipped to the map, so drawings that overshoot its edges
// (smooth arcs, waterfall rows) change nothing outside it.
//
// Pixel values are in the map's own form: 32 bpp 0x00RRGGBB (DIB order),
// 8 bpp a palette index. KQDynamicPixMap_ColorToPalette turns a Windows
// colour (0x00BBGGRR) into one.
#include <cstdint>

#include "ovk751rt.h"

// The image record that the toolkit draws and that a pixel map begins with.
// Rows run from the top; unpacked rows are padded to 4 bytes.
struct KQ_Image {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;  // 1, 4, 8, 16, 24, 32; negative: pixel data packed
  int32_t paletteCount;
  uint32_t* palette;  // 32-bit entries, blue, green, red, reserved
  void* pixels;
  uint32_t pixelBytes;
};
OVK_LAYOUT32(sizeof(KQ_Image) == 28);

struct KQDynamicPixMap;
using KQPixMapSetPixel = void (*)(KQDynamicPixMap* map, int32_t x, int32_t y, uint32_t pixel);
using KQPixMapGetPixel = uint32_t (*)(const KQDynamicPixMap* map, int32_t x, int32_t y);
using KQPixMapLine = void (*)(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel);
using KQPixMapLineHorizontal = void (*)(KQDynamicPixMap* map, int32_t x1, int32_t x2, int32_t y, uint32_t pixel);
using KQPixMapLineVertical = void (*)(KQDynamicPixMap* map, int32_t x, int32_t y1, int32_t y2, uint32_t pixel);
using KQPixMapFillRect = void (*)(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel);
using KQPixMapClear = void (*)(KQDynamicPixMap* map, uint32_t pixel);
using KQPixMapColorConvert = uint32_t (*)(const KQDynamicPixMap* map, uint32_t value);

// The operations below are installed for the map's depth; each is also an
// export of the same name with the KQDynamicPixMap_ prefix. Lines and
// rectangles include both end points or corners, in either order.
struct KQDynamicPixMap {
  KQ_Image image;
  int32_t stride;          // bytes per row
  uint32_t pixelCapacity;  // bytes allocated for the pixels
  KQPixMapSetPixel SetPixel;
  KQPixMapGetPixel GetPixel;  // 0 outside the map
  KQPixMapLine Line;
  KQPixMapLineHorizontal LineHorizontal;
  KQPixMapLineVertical LineVertical;
  KQPixMapFillRect FillRect;
  KQPixMapClear Clear;
  KQPixMapColorConvert ColorToPalette;
  KQPixMapColorConvert ColorFromPalette;
  void* reserved;
};
OVK_LAYOUT32(sizeof(KQDynamicPixMap) == 76);
OVK_LAYOUT(offsetof(KQDynamicPixMap, image) == 0);

// Builds an empty 32 bpp map in the caller's storage, or in a new block
// (MemoryAlloc) when map is null.
OVKRT KQDynamicPixMap* KQDynamicPixMap_Construct(KQDynamicPixMap* map);
// Frees pixels and palette (MemoryFree), and the map itself when freeIt is
// non-zero.
OVKRT void KQDynamicPixMap_Destruct(KQDynamicPixMap* map, int freeIt);
// 8 or 32 (anything else counts as 32). An 8 bpp map without a palette gets
// 256 grey entries. A change of depth clears the picture.
OVKRT void KQDynamicPixMap_BitsPerPixel(KQDynamicPixMap* map, int32_t bits);
// A new size keeps the part of the picture that still fits and clears the
// rest; the same size changes nothing. A size whose pixels cannot be had
// leaves a 0 x 0 map.
OVKRT void KQDynamicPixMap_Width(KQDynamicPixMap* map, int32_t width);
OVKRT void KQDynamicPixMap_Height(KQDynamicPixMap* map, int32_t height);
OVKRT int32_t KQDynamicPixMap_Stride(const KQDynamicPixMap* map);
// Windows colour -> pixel value (8 bpp: the nearest palette entry) and back.
OVKRT uint32_t KQDynamicPixMap_ColorToPalette(const KQDynamicPixMap* map, uint32_t colour);
OVKRT uint32_t KQDynamicPixMap_ColorFromPalette(const KQDynamicPixMap* map, uint32_t pixel);
OVKRT void KQDynamicPixMap_SetPixel(KQDynamicPixMap* map, int32_t x, int32_t y, uint32_t pixel);
OVKRT uint32_t KQDynamicPixMap_GetPixel(const KQDynamicPixMap* map, int32_t x, int32_t y);
OVKRT void KQDynamicPixMap_Line(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel);
OVKRT void KQDynamicPixMap_LineHorizontal(KQDynamicPixMap* map, int32_t x1, int32_t x2, int32_t y, uint32_t pixel);
OVKRT void KQDynamicPixMap_LineVertical(KQDynamicPixMap* map, int32_t x, int32_t y1, int32_t y2, uint32_t pixel);
OVKRT void KQDynamicPixMap_FillRect(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    uint32_t pixel);
OVKRT void KQDynamicPixMap_Clear(KQDynamicPixMap* map, uint32_t pixel);
