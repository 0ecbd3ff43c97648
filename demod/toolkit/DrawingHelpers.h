#pragma once
// Free drawing helpers on the runtime's pixel maps and on image palettes.
// Colours are Windows colours (0x00BBGGRR); the helpers turn them into the
// map's own pixel form. All drawing goes through the map's clipped
// operations, so shapes that overshoot the map change nothing outside it.
#include <cstdint>

#include "KQDynamicPixMap.h"

// A ring segment of the given width round the radius, from start to end angle
// (radians, 0 pointing right, counter-clockwise with y up). Edge pixels are
// blended towards background by their distance from the ring.
void DrawSmoothArc(KQDynamicPixMap* map, float cx, float cy, float radius, float width, float start, float end,
                   uint32_t color, uint32_t background);
// A filled disc whose rim pixels are blended towards background.
void FillSmoothCircle(KQDynamicPixMap* map, float cx, float cy, float radius, uint32_t color, uint32_t background);
// A filled disc of horizontal lines, without blending.
void FillCircle(KQDynamicPixMap* map, int32_t cx, int32_t cy, int32_t radius, uint32_t color);
void DrawRectangleOutline(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// The outline of a rounded rectangle centred on (cx, cy), turned by angle
// (radians, counter-clockwise).
void DrawRotatedRoundRect(KQDynamicPixMap* map, float cx, float cy, float width, float height, float radius,
                          float angle, uint32_t color);

// Moves the picture of an 8 or 32 bpp map by dx columns (positive = right)
// and dy rows (positive = down) as one overlapping move of the whole pixel
// block: a horizontal move carries pixels across row ends, and the uncovered
// bytes keep their old contents. Nothing happens when |dx| or |dy| reaches
// the width or height.
void ScrollPixMap(KQDynamicPixMap* map, int32_t dx, int32_t dy);

// Palette entries are stored in DIB order (blue lowest); these take and give
// Windows colours. An index outside the palette reads 0 and writes nothing.
uint32_t GetPaletteColor(const KQ_Image* image, int32_t index);
uint32_t SetPaletteColor(KQ_Image* image, int32_t index, uint32_t color);
// Resizes the palette to count entries (new entries are undefined); returns
// the count the image has afterwards.
int32_t SetPaletteSize(KQ_Image* image, int32_t count);
// Index of the first entry equal to color; 0 also when there is none.
int32_t FindPaletteColor(const KQ_Image* image, uint32_t color);

// Writes the map as a Windows .bmp file (rows bottom-up, palette included).
// 1 when written, 0 when the file could not be written.
int SavePixMapAsBmp(const KQDynamicPixMap* map, const char* path);
