// Shapes drawn into pixel maps, and the waterfall's scroll.
#include <cmath>
#include <numbers>

#include "DrawingHelpers.h"

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

void Plot(KQDynamicPixMap* map, float x, float y, uint32_t color) {
  map->SetPixel(map, static_cast<int32_t>(x), static_cast<int32_t>(y), map->ColorToPalette(map, color));
}

// The colour of an edge pixel that lies beyond the solid part of a shape
// (0 < beyond < 1 pixel).
uint32_t Blend(uint32_t color, uint32_t background, float beyond) {
  return ColorInterpolate(color, background, 1000, static_cast<int32_t>(beyond * 1000));
}

}  // namespace

// Visits the square of whole-pixel offsets around the centre and keeps those near the ring. Angles
// are radians from 0 to 2 pi, counter-clockwise from the right; start above end draws nothing.
// With radius 10 and width 4, offset (12, 3) lies 12.37 from the centre, 0.37 beyond the solid
// ring, and is blended.
void DrawSmoothArc(KQDynamicPixMap* map, float cx, float cy, float radius, float width, float start, float end,
                   uint32_t color, uint32_t background) {
  const float half = width / 2;
  const int reach = static_cast<int>(radius + half);
  for (int ix = -reach; ix <= reach; ++ix) {
    for (int iy = -reach; iy <= reach; ++iy) {
      const auto dx = static_cast<float>(ix);
      const auto dy = static_cast<float>(iy);
      float angle = std::atan2(dy, dx);
      if (angle < 0) angle += kTwoPi;
      if (angle < start || angle > end) continue;
      const float d = std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
      if (d - 1 >= half) continue;
      Plot(map, cx + dx, cy - dy, d <= half ? color : Blend(color, background, d - half));
    }
  }
}

// Works out one quarter and mirrors it. Squared distances are compared first, outside being
// (radius + 1) squared, so the root is taken only for edge pixels: at radius 5, offset (4, 2)
// gives 20 < 25, solid, while (4, 4) gives 32 < 36, blended at about 0.66.
void FillSmoothCircle(KQDynamicPixMap* map, float cx, float cy, float radius, uint32_t color, uint32_t background) {
  const float inside = radius * radius;
  const float outside = inside + 2 * radius + 1;
  for (float dx = radius; dx >= 0; dx -= 1) {
    for (float dy = radius; dy >= 0; dy -= 1) {
      const float q = dx * dx + dy * dy;
      if (q >= outside) continue;
      const uint32_t c = q < inside ? color : Blend(color, background, std::sqrt(q) - radius);
      Plot(map, cx + dx, cy + dy, c);
      Plot(map, cx - dx, cy + dy, c);
      Plot(map, cx + dx, cy - dy, c);
      Plot(map, cx - dx, cy - dy, c);
    }
  }
}

void FillCircle(KQDynamicPixMap* map, int32_t cx, int32_t cy, int32_t radius, uint32_t color) {
  const uint32_t pixel = map->ColorToPalette(map, color);
  for (int32_t i = 0; i < radius; ++i) {
    const auto w = static_cast<int32_t>(std::sqrt(double(radius) * radius - double(i) * i));
    map->LineHorizontal(map, cx - w, cx + w, cy + i, pixel);
    map->LineHorizontal(map, cx - w, cx + w, cy - i, pixel);
  }
}

void DrawRectangleOutline(KQDynamicPixMap* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  const uint32_t pixel = map->ColorToPalette(map, color);
  map->Line(map, x1, y1, x2, y1, pixel);
  map->Line(map, x2, y1, x2, y2, pixel);
  map->Line(map, x2, y2, x1, y2, pixel);
  map->Line(map, x1, y2, x1, y1, pixel);
}

// Goes round counter-clockwise, plotting each corner's arc and then the side to the next corner.
// Points stay in local coordinates and are turned by angle (radians) only on their way to the map.
void DrawRotatedRoundRect(KQDynamicPixMap* map, float cx, float cy, float width, float height, float radius,
                          float angle, uint32_t color) {
  const float cosA = std::cos(angle), sinA = std::sin(angle);
  // Local coordinates have y up; the map's rows run down.
  auto toMapX = [&](float x, float y) { return cx + x * cosA - y * sinA; };
  auto toMapY = [&](float x, float y) { return cy - (x * sinA + y * cosA); };
  const float ix = width / 2 - radius, iy = height / 2 - radius;
  // Corner centres counter-clockwise from the top right; corner k's arc runs
  // through the quarter from k x 90 degrees.
  const float cornerX[4] = {ix, -ix, -ix, ix};
  const float cornerY[4] = {iy, iy, -iy, -iy};
  // A quarter arc is about 1.57 x radius long, so radius 3 spreads 6 points over 4.71 pixels, less
  // than one pixel apart. Below radius 1 a single point remains, and the division by points - 1 is
  // skipped.
  const int points = radius >= 1 ? static_cast<int>(2 * radius) : 1;
  const uint32_t pixel = map->ColorToPalette(map, color);
  for (int k = 0; k < 4; ++k) {
    const float a0 = k * kTwoPi / 4;
    for (int j = 0; j < points; ++j) {
      const float a = a0 + (points > 1 ? (kTwoPi / 4) * j / (points - 1) : 0);
      const float x = cornerX[k] + radius * std::cos(a), y = cornerY[k] + radius * std::sin(a);
      map->SetPixel(map, static_cast<int32_t>(toMapX(x, y)), static_cast<int32_t>(toMapY(x, y)), pixel);
    }
    // The side from this corner's arc end to the next corner's arc start.
    const int next = (k + 1) % 4;
    // The same angle serves both corners, so the side touches both arcs: 20 x 10 with radius 3 has
    // its top side from (7, 5) to (-7, 5).
    const float a1 = a0 + kTwoPi / 4;
    const float x1 = cornerX[k] + radius * std::cos(a1), y1 = cornerY[k] + radius * std::sin(a1);
    const float x2 = cornerX[next] + radius * std::cos(a1), y2 = cornerY[next] + radius * std::sin(a1);
    map->Line(map, static_cast<int32_t>(toMapX(x1, y1)), static_cast<int32_t>(toMapY(x1, y1)),
              static_cast<int32_t>(toMapX(x2, y2)), static_cast<int32_t>(toMapY(x2, y2)), pixel);
  }
}

// Moves the pixel memory as one block, right and down for positive dx and dy. Nothing is cleared:
// the uncovered strip keeps its old pixels.
void ScrollPixMap(KQDynamicPixMap* map, int32_t dx, int32_t dy) {
  const KQ_Image& image = map->image;
  if (dx >= image.width || dy >= image.height || -dx >= image.width || -dy >= image.height) return;
  if ((image.bitsPerPixel != 8 && image.bitsPerPixel != 32) || !image.pixels) return;
  const int64_t size = int64_t{image.height} * map->stride;
  // One signed byte distance covers both directions: at 8 bits and stride 100, dx = -3 with dy = 1
  // gives 97.
  const int64_t offset = int64_t{dx} * (image.bitsPerPixel / 8) + int64_t{dy} * map->stride;
  auto bytes = static_cast<uint8_t*>(image.pixels);
  if (offset > 0) MemoryCopy(bytes + offset, bytes, static_cast<size_t>(size - offset));
  else if (offset < 0) MemoryCopy(bytes, bytes - offset, static_cast<size_t>(size + offset));
}
