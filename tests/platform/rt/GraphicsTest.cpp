/*
 * Checks colour arithmetic, logarithms and the exponential, the CPU timer and the KQDynamicPixMap
 * raster. The colour and maths tests run tables of inputs against worked results, including zero
 * divisors, infinities and NaN. The raster tests build their maps through the PixMap fixture, draw
 * with a distinct pixel value for each shape and count how many pixels hold it. As later shapes
 * overwrite earlier ones, the expected counts depend on the order of the drawing calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "KQDynamicPixMap.h"
#include "ovk751rt.h"

namespace {

// Each channel becomes channel * w / t, cut to 0..255: 0x48 is 72, and 72 * 14 / 9 = 112 = 0x70,
// while 0x80 doubled is 256 and stops at 0xFF. A zero t returns the colour unchanged and a
// negative weight gives black.
TEST(Color, PonderateScalesEachChannelAndCapsIt) {
  struct Case {
    uint32_t c;
    int32_t w, t;
    uint32_t result;
  } cases[] = {
      {0x484848, 14, 9, 0x707070}, {0x102030, 1, 2, 0x081018},  {0x808080, 2, 1, 0xFFFFFF},
      {0x0040FF, 3, 2, 0x0060FF},  {0xFFFFFF, 0, 19, 0x000000}, {0xFFFFFF, 19, 19, 0xFFFFFF},
      {0x123456, 5, 0, 0x123456},  {0x123456, -1, 1, 0x000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorPonderate(c.c, c.w, c.t), c.result) << std::hex << c.c << ' ' << std::dec << c.w << '/' << c.t;
}

// The change from a to b is truncated towards zero, not the result: one step of four from 0xFF to
// 0 is -63.75, taken as -63, which gives 192 = 0xC0. Steps past either end stay at that end, and a
// negative n works with a negative i.
TEST(Color, InterpolateRunsFromAToBAndGivesAForNoSteps) {
  struct Case {
    uint32_t a, b;
    int32_t n, i;
    uint32_t result;
  } cases[] = {
      {0x102030, 0x405060, 0, 0, 0x102030},  {0x102030, 0x405060, 0, 5, 0x102030},
      {0x000000, 0xFFFFFF, 2, 1, 0x7F7F7F},  {0x000000, 0x0000FF, 255, 255, 0x0000FF},
      {0xFF0000, 0x000000, 4, 1, 0xC00000},  {0x102030, 0x405060, 3, 0, 0x102030},
      {0x102030, 0x405060, 3, 3, 0x405060},  {0x102030, 0x405060, 3, 9, 0x405060},
      {0x102030, 0x405060, 3, -2, 0x102030}, {0x102030, 0x405060, -3, -3, 0x405060},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorInterpolate(c.a, c.b, c.n, c.i), c.result)
        << std::hex << c.a << ' ' << c.b << std::dec << ' ' << c.n << ' ' << c.i;
}

TEST(Maths, LogarithmsAndExponentialAreFiniteForEveryInput) {
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Case {
    long double x;
    int32_t k;
  } cases[] = {{1000.0L, 3}, {999.999L, 2}, {1.0L, 0},  {9.99L, 0}, {10.0L, 1}, {1e15L, 15},       {0.5L, -1},
               {0.05L, -2},  {0.0L, 0},     {-5.0L, 0}, {inf, 0},   {-inf, 0},  {std::nanl(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(Log10_F80_I32(c.x), c.k) << static_cast<double>(c.x);
  // The loop stops at 10^27, the last power of ten that a 64-bit significand holds exactly.
  for (long double p = 1.0L, k = 0; k < 28; p *= 10.0L, ++k) ASSERT_EQ(Log10_F80_I32(p), k);  // exact powers

  // Exact at the powers of ten a float holds, and the correctly rounded
  // logarithm (give or take the last place) across every binade, subnormals
  // included.
  for (float p = 1.0f, k = 0; k <= 10; p *= 10.0f, ++k) ASSERT_EQ(Log10_F32_Fxx(p), k);
  // Among the smallest subnormals a factor of 1.0009 rounds back to the same value, so nextafter
  // makes sure that x advances. Dividing the bound by the same factor keeps the last product
  // finite.
  for (float x = FLT_TRUE_MIN; x < FLT_MAX / 1.0009f; x = std::max(x * 1.0009f, std::nextafter(x, FLT_MAX))) {
    const float want = static_cast<float>(std::log10(static_cast<double>(x)));
    // Float spacing differs on the two sides of a power of two, so the tolerance is the wider gap.
    const float ulp = std::max(std::nextafter(want, FLT_MAX) - want, want - std::nextafter(want, -FLT_MAX));
    ASSERT_LE(std::fabs(Log10_F32_Fxx(x) - want), ulp) << x;
  }
  for (float x : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_TRUE(std::isfinite(Log10_F32_Fxx(x))) << x;
  // The smallest float above zero has a logarithm of about -44.85, so zero has to come out at the
  // far low end and not at some neutral value.
  EXPECT_LT(Log10_F32_Fxx(0.0f), -44.0f);

  EXPECT_FLOAT_EQ(Exp_Float(0.0f), 1.0f);
  // The exponent is about -0.01309.
  EXPECT_NEAR(Exp_Float(-2.0f * 3.14159265f * 100.0f / 48000.0f), 0.98699, 1e-5);
  // Overflow stops at the largest float instead of infinity, and NaN gives zero, so callers get a
  // finite number in each of these cases.
  EXPECT_EQ(Exp_Float(1000.0f), FLT_MAX);
  EXPECT_EQ(Exp_Float(-1000.0f), 0.0f);
  EXPECT_EQ(Exp_Float(std::nanf("")), 0.0f);
}

TEST(Timer, CountsAtTheRateTheCpuRecordGives) {
  const KQCPUInfo* cpu = _CPU();
  ASSERT_NE(cpu, nullptr);
  // The rate is the divisor below, so a zero has to stop the test here.
  ASSERT_GT(cpu->ticksPerSecond, 0u);
  const uint64_t start = KQCPUInfo_GetTimer();
  Sleep(30);
  const double seconds = double(KQCPUInfo_GetTimer() - start) / double(cpu->ticksPerSecond);
  // The bound lies 10 ms under the requested sleep, as Sleep works in system ticks and can end a
  // little early.
  EXPECT_GE(seconds, 0.02);
  EXPECT_LT(seconds, 10.0);  // a loaded machine may be slow to wake us, never this slow
}

// Holds a map in place for one test. Destruct gets 0 because the record is a member here and not a
// block of its own to be freed.
struct PixMap {
  explicit PixMap(int32_t w, int32_t h, int32_t bits = 32) {
    KQDynamicPixMap_Construct(&m);
    KQDynamicPixMap_BitsPerPixel(&m, bits);
    KQDynamicPixMap_Width(&m, w);
    KQDynamicPixMap_Height(&m, h);
  }
  ~PixMap() { KQDynamicPixMap_Destruct(&m, 0); }
  // Copies the whole pixel block with its row padding, so comparing two copies also shows a stray
  // write between rows.
  std::vector<uint8_t> bytes() const {
    auto p = static_cast<const uint8_t*>(m.image.pixels);
    return std::vector<uint8_t>(p, p + m.image.pixelBytes);
  }
  // Compares in the map's own pixel format, which at 8 bits is a palette index and not a colour.
  int count(uint32_t pixel) const {
    int n = 0;
    for (int32_t y = 0; y < m.image.height; ++y)
      for (int32_t x = 0; x < m.image.width; ++x) n += KQDynamicPixMap_GetPixel(&m, x, y) == pixel;
    return n;
  }
  KQDynamicPixMap m;
};

TEST(KQDynamicPixMap, IsAnImageRecordWithRowsPaddedToFourBytes) {
  PixMap map(10, 5);
  EXPECT_EQ(map.m.image.width, 10);
  EXPECT_EQ(map.m.image.height, 5);
  EXPECT_EQ(map.m.image.bitsPerPixel, 32);
  EXPECT_EQ(map.m.image.paletteCount, 0);
  EXPECT_EQ(KQDynamicPixMap_Stride(&map.m), 40);
  EXPECT_EQ(map.m.image.pixelBytes, 200u);
  EXPECT_EQ(map.count(0), 50);
  // 32 bpp pixels are in DIB order: red and blue change places.
  EXPECT_EQ(KQDynamicPixMap_ColorToPalette(&map.m, 0x0000FF), 0xFF0000u);
  EXPECT_EQ(KQDynamicPixMap_ColorToPalette(&map.m, 0x123456), 0x563412u);
  EXPECT_EQ(KQDynamicPixMap_ColorFromPalette(&map.m, 0x563412), 0x123456u);

  // Rows of ten one-byte pixels are padded to 12 bytes, so three rows take 36. This depth brings a
  // 256-entry grey palette, and an index beyond it reads as 0.
  PixMap grey(10, 3, 8);
  EXPECT_EQ(grey.m.image.bitsPerPixel, 8);
  EXPECT_EQ(KQDynamicPixMap_Stride(&grey.m), 12);
  EXPECT_EQ(grey.m.image.pixelBytes, 36u);
  ASSERT_EQ(grey.m.image.paletteCount, 256);
  EXPECT_EQ(KQDynamicPixMap_ColorToPalette(&grey.m, 0x808080), 0x80u);
  EXPECT_EQ(KQDynamicPixMap_ColorToPalette(&grey.m, 0x7F8180), 0x80u);
  EXPECT_EQ(KQDynamicPixMap_ColorFromPalette(&grey.m, 0x40), 0x404040u);
  EXPECT_EQ(KQDynamicPixMap_ColorFromPalette(&grey.m, 999), 0u);
  // Called through the pointer in the record. The pixel lands at byte 2 * 12 + 9 = 33, so rows are
  // found by the stride and not by the width of 10.
  grey.m.SetPixel(&grey.m, 9, 2, 0x80);
  EXPECT_EQ(static_cast<uint8_t*>(grey.m.image.pixels)[2 * 12 + 9], 0x80);
}

TEST(KQDynamicPixMap, DrawsInclusiveLinesAndRectangles) {
  PixMap map(10, 5);
  // Both ends are drawn, and x is the longer axis, so the line has one pixel in each of the ten
  // columns.
  KQDynamicPixMap_Line(&map.m, 0, 0, 9, 4, 7);
  EXPECT_EQ(map.count(7), 10);
  EXPECT_EQ(KQDynamicPixMap_GetPixel(&map.m, 0, 0), 7u);
  EXPECT_EQ(KQDynamicPixMap_GetPixel(&map.m, 9, 4), 7u);
  KQDynamicPixMap_Clear(&map.m, 1);
  EXPECT_EQ(map.count(1), 50);
  // Columns 2 to 5 and rows 1 to 3 are filled, edges included.
  KQDynamicPixMap_FillRect(&map.m, 5, 3, 2, 1, 2);  // corners in either order
  EXPECT_EQ(map.count(2), 4 * 3);
  // Both lines run from the higher end to the lower. The vertical one then takes over the shared
  // corner (0,0), which leaves nine of the ten pixels in value 3.
  map.m.LineHorizontal(&map.m, 9, 0, 0, 3);
  map.m.LineVertical(&map.m, 0, 4, 0, 4);
  EXPECT_EQ(map.count(3), 9);
  EXPECT_EQ(map.count(4), 5);
  map.m.Line(&map.m, 3, 4, 3, 4, 5);  // a point
  EXPECT_EQ(map.count(5), 1);
}

// Every operation with parts outside the map leaves the outside alone: a
// missed clip would land in a neighbouring row or beyond the block.
TEST(KQDynamicPixMap, WritesOutsideTheMapChangeNothing) {
  PixMap map(10, 5);
  KQDynamicPixMap* m = &map.m;
  const auto before = map.bytes();
  KQDynamicPixMap_SetPixel(m, -1, 1, 9);
  KQDynamicPixMap_SetPixel(m, 10, 1, 9);
  KQDynamicPixMap_SetPixel(m, 0, -1, 9);
  KQDynamicPixMap_SetPixel(m, 0, 5, 9);
  KQDynamicPixMap_SetPixel(m, INT32_MIN, INT32_MAX, 9);
  KQDynamicPixMap_LineHorizontal(m, -20, 30, -1, 9);
  KQDynamicPixMap_LineHorizontal(m, -20, -1, 2, 9);
  KQDynamicPixMap_LineHorizontal(m, 10, 40, 2, 9);
  KQDynamicPixMap_LineVertical(m, 10, -5, 50, 9);
  KQDynamicPixMap_LineVertical(m, 3, 5, 50, 9);
  KQDynamicPixMap_FillRect(m, -10, -10, -1, 20, 9);
  KQDynamicPixMap_FillRect(m, 10, 0, 20, 4, 9);
  KQDynamicPixMap_Line(m, -50, -50, -1, 100, 9);
  // The ends are INT32_MAX apart, the widest span whose difference still fits 32 bits.
  KQDynamicPixMap_Line(m, INT32_MIN / 2, 7, INT32_MAX / 2, 7, 9);
  KQDynamicPixMap_Line(m, 11, -3, 30, 8, 9);
  EXPECT_EQ(map.bytes(), before);
  EXPECT_EQ(KQDynamicPixMap_GetPixel(m, -1, 0), 0u);

  // Lines that cross the map draw exactly their inside part.
  KQDynamicPixMap_Line(m, -100000, 2, 100000, 2, 6);
  EXPECT_EQ(map.count(6), 10);
  // Column 4 has five rows, but its pixel in row 2 already holds 6, so the count grows by four.
  KQDynamicPixMap_LineVertical(m, 4, -100, 100, 6);
  EXPECT_EQ(map.count(6), 14);
  // Only (0,0) and (1,0) of this rectangle lie inside the map.
  KQDynamicPixMap_FillRect(m, -5, -5, 1, 0, 8);
  EXPECT_EQ(map.count(8), 2);
  KQDynamicPixMap_Line(m, -3, -3, 12, 12, 5);  // the diagonal through (0,0)..(4,4)
  EXPECT_EQ(map.count(5), 5);
}

TEST(KQDynamicPixMap, ResizingKeepsWhatStillFitsAndADepthChangeClears) {
  PixMap map(4, 4);
  KQDynamicPixMap_SetPixel(&map.m, 1, 1, 0xABCDEF);
  KQDynamicPixMap_SetPixel(&map.m, 3, 3, 0x111111);
  // Widening changes the stride from 16 to 80 bytes, so the pixel at (1,1) has to move from byte
  // 20 to byte 84 to keep its place. The added columns start at zero.
  KQDynamicPixMap_Width(&map.m, 20);
  KQDynamicPixMap_Height(&map.m, 2);
  EXPECT_EQ(KQDynamicPixMap_Stride(&map.m), 80);
  EXPECT_EQ(KQDynamicPixMap_GetPixel(&map.m, 1, 1), 0xABCDEFu);
  // Of 20 * 2 pixels only (1,1) is still set, because (3,3) went with the rows that were cut.
  EXPECT_EQ(map.count(0), 39);
  // A negative height counts as zero.
  KQDynamicPixMap_Height(&map.m, -3);
  EXPECT_EQ(map.m.image.height, 0);
  KQDynamicPixMap_SetPixel(&map.m, 0, 0, 1);  // nothing to draw into
  KQDynamicPixMap_Height(&map.m, 2);
  KQDynamicPixMap_BitsPerPixel(&map.m, 8);
  EXPECT_EQ(map.m.image.width, 20);
  EXPECT_EQ(KQDynamicPixMap_Stride(&map.m), 20);
  EXPECT_EQ(map.count(0), 40);
  // A size whose pixels cannot be had leaves an empty map, not a short one.
  KQDynamicPixMap_Width(&map.m, INT32_MAX);
  KQDynamicPixMap_Height(&map.m, INT32_MAX);
  // At least one side has to be zero, so that the line below finds nothing to draw into.
  EXPECT_EQ(map.m.image.width * map.m.image.height, 0);
  KQDynamicPixMap_Line(&map.m, 0, 0, 100, 100, 1);
}

// A null argument makes Construct allocate the record. Destruct with 0 releases the pixels but
// keeps that block, so the record can still be read until MemoryFree.
TEST(KQDynamicPixMap, ConstructsInANewBlockThatTheCallerMayFree) {
  KQDynamicPixMap* m = KQDynamicPixMap_Construct(nullptr);
  KQDynamicPixMap_Width(m, 3);
  KQDynamicPixMap_Height(m, 3);
  KQDynamicPixMap_Destruct(m, 0);
  EXPECT_EQ(m->image.pixels, nullptr);
  MemoryFree(m);
}

}  // namespace
