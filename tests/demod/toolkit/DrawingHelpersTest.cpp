/*
 * Checks the drawing helpers by drawing into small pixel maps in memory and reading the result
 * back. PixMap owns such a map and starts it all black, so a pixel of another colour must have
 * been drawn, and counting those outside a box proves that a shape kept to its bounds. The palette
 * tests look at the stored entries, the scroll test compares raw bytes with a simple model of the
 * move, and the bitmap test reads the saved file back from a temporary directory. The last test
 * puts the shapes on one sheet that can be kept as a picture.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingHelpers.h"
#include "TempDir.h"

namespace {

// Black and pure red differ in the red channel alone, which is what lets Blended accept any mix of
// the two by asking for zero green and blue.
constexpr uint32_t kBackground = RGB(0, 0, 0);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr float kPi = std::numbers::pi_v<float>;

class PixMap {
 public:
  // Depth and size are set before Clear, which needs the pixels in place. Clear takes a value in
  // the map's own format, hence the conversion of the colour first.
  PixMap(int width, int height, int bits = 32) {
    KQDynamicPixMap_Construct(&map_);
    KQDynamicPixMap_BitsPerPixel(&map_, bits);
    KQDynamicPixMap_Width(&map_, width);
    KQDynamicPixMap_Height(&map_, height);
    map_.Clear(&map_, map_.ColorToPalette(&map_, kBackground));
  }
  ~PixMap() { KQDynamicPixMap_Destruct(&map_, 0); }
  KQDynamicPixMap* get() { return &map_; }
  // The pixel as a Windows colour.
  uint32_t at(int x, int y) const { return map_.ColorFromPalette(&map_, map_.GetPixel(&map_, x, y)); }
  // Pixels that are not the background outside [x0, x1] x [y0, y1].
  int DrawnOutside(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = 0; y < map_.image.height; ++y)
      for (int x = 0; x < map_.image.width; ++x) n += (x < x0 || x > x1 || y < y0 || y > y1) && at(x, y) != kBackground;
    return n;
  }
  // Copies whole rows of stride bytes, so any padding at the row ends is compared as well.
  std::vector<uint8_t> bytes() const {
    auto p = static_cast<const uint8_t*>(map_.image.pixels);
    return {p, p + size_t(map_.image.height) * map_.stride};
  }
  // As 7 is odd, the byte values repeat only after 256 bytes. The small blocks scrolled here
  // therefore hold no value twice, and a byte that lands in the wrong place shows up.
  void FillWithIndexes() {
    auto p = static_cast<uint8_t*>(map_.image.pixels);
    for (size_t i = 0; i < size_t(map_.image.height) * map_.stride; ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
  }

 private:
  KQDynamicPixMap map_;
};

// Between background and red, neither of them.
bool Blended(uint32_t c) { return c != kRed && c != kBackground && GetGValue(c) == 0 && GetBValue(c) == 0; }

// Radius 10 and width 2 give a half-width h of 1. With d as the distance from the radius, a pixel
// is full colour up to d = 1, blended up to d = 2 and untouched from there on. At (36, 24) d is
// already 2, so a box of 11 pixels around the centre holds the whole ring.
TEST(DrawingHelpers, SmoothRingStaysOnItsRadius) {
  PixMap map(48, 48);
  DrawSmoothArc(map.get(), 24, 24, 10, 2, 0, 2 * kPi, kRed, kBackground);
  // On the radius in every direction: the colour.
  EXPECT_EQ(map.at(34, 24), kRed);
  EXPECT_EQ(map.at(14, 24), kRed);
  EXPECT_EQ(map.at(24, 14), kRed);
  EXPECT_EQ(map.at(24, 34), kRed);
  // One pixel or more beyond the half-width: untouched (centre, inside, outside).
  EXPECT_EQ(map.at(24, 24), kBackground);
  EXPECT_EQ(map.at(31, 24), kBackground);  // d = 3, h = 1
  // Within one pixel beyond it: blended (d = 1.31 and 1.40).
  EXPECT_TRUE(Blended(map.at(24 + 8, 24 - 8)));
  EXPECT_TRUE(Blended(map.at(24 + 11, 24 - 3)));
  EXPECT_EQ(map.DrawnOutside(24 - 11, 24 - 11, 24 + 11, 24 + 11), 0);
}

// Angles run anticlockwise on the screen although y grows downwards, so 0 to pi is the half above
// the centre. The centre's own row, 24, still belongs to it.
TEST(DrawingHelpers, ArcDrawsOnlyBetweenItsAngles) {
  PixMap map(48, 48);
  DrawSmoothArc(map.get(), 24, 24, 10, 2, 0, kPi, kRed, kBackground);  // upper half
  EXPECT_EQ(map.at(34, 24), kRed);                                     // angle 0
  EXPECT_EQ(map.at(24, 14), kRed);                                     // angle pi / 2, above the centre
  EXPECT_EQ(map.at(24, 34), kBackground);                              // angle 3 pi / 2
  EXPECT_EQ(map.DrawnOutside(0, 0, 47, 24), 0);
}

// q is the squared distance from the centre. Up to q = 64 the disc is solid, between 64 and 81 it
// fades by sqrt(q) - 8, and from 81 on nothing is drawn. A pixel 9 columns away has q of at least
// 81, so 8 pixels each way bound the disc.
TEST(DrawingHelpers, SmoothDiscHasABlendedRim) {
  PixMap map(40, 40);
  FillSmoothCircle(map.get(), 20, 20, 8, kRed, kBackground);
  EXPECT_EQ(map.at(20, 20), kRed);
  EXPECT_EQ(map.at(27, 20), kRed);
  EXPECT_EQ(map.at(28, 20), kRed);                 // q = r^2 blends by 0
  EXPECT_TRUE(Blended(map.at(20 + 7, 20 + 4)));    // sqrt(65) - 8 = 0.06
  EXPECT_TRUE(Blended(map.at(20 + 6, 20 + 6)));    // sqrt(72) - 8 = 0.49
  EXPECT_EQ(map.at(20 + 7, 20 + 7), kBackground);  // q = 98 >= 81
  EXPECT_EQ(map.DrawnOutside(12, 12, 28, 28), 0);
}

// Each shape reaches past the map's edges, so unclipped drawing would write outside the pixel
// block. The last circle alone covers both checked corners: (0, 0) is 15 pixels from its centre,
// within the radius of 20.
TEST(DrawingHelpers, ShapesAcrossTheEdgesAreClipped) {
  PixMap map(16, 16);
  FillSmoothCircle(map.get(), 1, 1, 8, kRed, kBackground);
  DrawSmoothArc(map.get(), 15, 15, 12, 3, 0, 2 * kPi, kRed, kBackground);
  FillCircle(map.get(), 15, 0, 20, kRed);
  EXPECT_EQ(map.at(0, 0), kRed);
  EXPECT_EQ(map.at(15, 0), kRed);
}

TEST(DrawingHelpers, PlainShapesStayInsideTheirBounds) {
  PixMap map(64, 64);
  FillCircle(map.get(), 10, 10, 5, kRed);
  EXPECT_EQ(map.at(10, 10), kRed);
  EXPECT_EQ(map.at(14, 10), kRed);
  // The bounds are not square: columns may reach 5 pixels from the centre, but rows only 4.
  EXPECT_EQ(map.DrawnOutside(5, 6, 15, 14), 0);

  PixMap outline(64, 64);
  // Both corners are part of the outline, so it is 11 pixels wide and 6 high.
  DrawRectangleOutline(outline.get(), 40, 42, 50, 47, kRed);
  EXPECT_EQ(outline.at(40, 42), kRed);
  EXPECT_EQ(outline.at(50, 47), kRed);
  EXPECT_EQ(outline.at(45, 44), kBackground);
  EXPECT_EQ(outline.DrawnOutside(40, 42, 50, 47), 0);

  // Half the diagonal of a 20 x 10 rectangle is sqrt(100 + 25) = 11.2, so 12 pixels each way are
  // enough at any angle.
  for (float angle : {0.0f, kPi / 6, kPi / 2}) {
    PixMap turned(64, 64);
    DrawRotatedRoundRect(turned.get(), 32, 32, 20, 10, 3, angle, kRed);
    EXPECT_EQ(turned.at(32, 32), kBackground) << angle;
    EXPECT_EQ(turned.DrawnOutside(32 - 12, 32 - 12, 32 + 12, 32 + 12), 0) << angle;
  }
  PixMap flat(64, 64);
  DrawRotatedRoundRect(flat.get(), 32, 32, 20, 10, 3, 0, kRed);
  EXPECT_EQ(flat.at(32, 27), kRed);  // top side
  EXPECT_EQ(flat.at(32, 37), kRed);  // bottom side
  EXPECT_EQ(flat.at(42, 32), kRed);  // right side
  EXPECT_EQ(flat.DrawnOutside(22, 27, 42, 37), 0);
}

// An entry keeps blue in its lowest byte while a Windows colour keeps red there, so reading and
// writing both swap the two: 0x00112233 reads as 0x00332211.
TEST(DrawingHelpers, PaletteEntriesAreStoredInDibOrder) {
  uint32_t entries[3] = {0x00112233, 0, 0};
  KQ_Image image{1, 1, 8, 3, entries, nullptr, 0};
  EXPECT_EQ(GetPaletteColor(&image, 0), 0x00332211u);
  EXPECT_EQ(SetPaletteColor(&image, 2, 0x0000FF), 0x0000FFu);
  EXPECT_EQ(entries[2], 0x00FF0000u) << "blue 0x00, green 0x00, red 0xFF";
  EXPECT_EQ(GetPaletteColor(&image, 2), 0x0000FFu);
  // With three entries, 3 and -1 lie just past either end. Writing there changes nothing and
  // reading gives 0.
  for (int32_t outside : {3, -1}) {
    SetPaletteColor(&image, outside, 0x123456);
    EXPECT_EQ(GetPaletteColor(&image, outside), 0u) << outside;
  }
  EXPECT_EQ(entries[0], 0x00112233u);
  EXPECT_EQ(FindPaletteColor(&image, 0x0000FF), 2);
  // The result 0 means either a match at entry 0 or no match; a caller who must know has to
  // compare the entry itself.
  EXPECT_EQ(FindPaletteColor(&image, 0x00332211), 0);  // found at 0
  EXPECT_EQ(FindPaletteColor(&image, 0x00ABCDEF), 0);  // not found
  KQ_Image bare{1, 1, 8, 0, nullptr, nullptr, 0};
  EXPECT_EQ(FindPaletteColor(&bare, 0), 0);
  EXPECT_EQ(GetPaletteColor(&bare, 0), 0u);
}

// Goes from 256 entries to 2, to 2 again and then to 16. Entry 1 must survive both the shrinking
// and the growing, and entry 15 must be usable afterwards.
TEST(DrawingHelpers, PaletteResizeKeepsTheEntries) {
  PixMap map(4, 4, 8);
  KQ_Image* image = &map.get()->image;
  ASSERT_EQ(image->paletteCount, 256);
  SetPaletteColor(image, 1, 0x00ABCDEF);
  EXPECT_EQ(SetPaletteSize(image, 2), 2);
  EXPECT_EQ(image->paletteCount, 2);
  EXPECT_EQ(SetPaletteSize(image, 2), 2);
  EXPECT_EQ(SetPaletteSize(image, 16), 16);
  EXPECT_EQ(GetPaletteColor(image, 1), 0x00ABCDEFu);
  SetPaletteColor(image, 15, 0x00010203);
  EXPECT_EQ(GetPaletteColor(image, 15), 0x00010203u);
}

// What one overlapping move of the whole block by offset bytes leaves.
std::vector<uint8_t> Moved(const std::vector<uint8_t>& before, long offset) {
  // Reads from the untouched copy, so an overlap cannot spoil the source. Bytes whose source would
  // lie outside the block keep their old value: with an offset of 16 the first 16 bytes stay.
  std::vector<uint8_t> after = before;
  const long n = static_cast<long>(before.size());
  for (long i = 0; i < n; ++i)
    if (i - offset >= 0 && i - offset < n) after[i] = before[i - offset];
  return after;
}

TEST(DrawingHelpers, ScrollMovesThePixelBlock) {
  struct Case {
    int bits, width, height, dx, dy;
    bool moves;
  } cases[] = {
      {32, 4, 3, 0, 1, true},   {32, 4, 3, 1, 0, true},  {32, 4, 3, -1, 0, true},  {32, 4, 3, 0, -2, true},
      {32, 4, 3, 3, 2, true},   {32, 4, 3, 4, 0, false}, {32, 4, 3, -4, 0, false}, {32, 4, 3, 0, 3, false},
      {32, 4, 3, 0, -3, false}, {8, 5, 3, 1, 1, true},   {8, 5, 3, -2, -1, true},  {8, 5, 3, 0, 0, true},
  };
  // A shift by the full width or height, or more, must leave the map alone. Smaller ones move the
  // block as one run of bytes, so a sideways shift carries pixels over the row ends: dx = 1 at 32
  // bits moves everything by 4 bytes, and a row's last pixel becomes the first of the next.
  for (const Case& c : cases) {
    PixMap map(c.width, c.height, c.bits);
    map.FillWithIndexes();
    const auto before = map.bytes();
    ScrollPixMap(map.get(), c.dx, c.dy);
    const long offset = long(c.dx) * (c.bits / 8) + long(c.dy) * map.get()->stride;
    EXPECT_EQ(map.bytes(), c.moves ? Moved(before, offset) : before) << c.bits << " bpp by " << c.dx << "," << c.dy;
  }
  // By one row: every row moves down and the first keeps its pixels.
  PixMap rows(2, 3);
  KQDynamicPixMap* m = rows.get();
  for (int y = 0; y < 3; ++y) m->LineHorizontal(m, 0, 1, y, m->ColorToPalette(m, RGB(y + 1, 0, 0)));
  ScrollPixMap(m, 0, 1);
  EXPECT_EQ(rows.at(1, 0), RGB(1, 0, 0));
  EXPECT_EQ(rows.at(1, 1), RGB(1, 0, 0));
  EXPECT_EQ(rows.at(1, 2), RGB(2, 0, 0));
}

TEST(DrawingHelpers, SavedBitmapRunsBottomUp) {
  ovktest::TempDir dir;
  PixMap map(3, 2);
  KQDynamicPixMap* m = map.get();
  m->SetPixel(m, 0, 0, m->ColorToPalette(m, RGB(1, 2, 3)));
  m->SetPixel(m, 0, 1, m->ColorToPalette(m, RGB(4, 5, 6)));
  ASSERT_EQ(SavePixMapAsBmp(m, dir.file("map.bmp").c_str()), 1);
  const std::string file = ovktest::ReadFileBytes(dir.file("map.bmp"));
  ASSERT_EQ(file.size(), 14u + 40u + 3u * 2u * 4u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  // Reads 32 bits in little-endian order. Blue is the lowest byte of a pixel, so RGB(4, 5, 6)
  // reads as 0x00040506.
  auto word = [&](size_t at) { return *reinterpret_cast<const uint32_t*>(file.data() + at); };
  EXPECT_EQ(word(10), 54u);          // pixels follow the headers
  EXPECT_EQ(word(14 + 8), 2u);       // positive height: bottom-up
  EXPECT_EQ(word(54), 0x00040506u);  // the first row written is the last one
  EXPECT_EQ(word(54 + 12), 0x00010203u);

  PixMap grey(5, 1, 8);
  ASSERT_EQ(SavePixMapAsBmp(grey.get(), dir.file("grey.bmp").c_str()), 1);
  const std::string greyFile = ovktest::ReadFileBytes(dir.file("grey.bmp"));
  // The 5 bytes of the row grow to 8, after a full palette of 256 entries of 4 bytes.
  EXPECT_EQ(greyFile.size(), 14u + 40u + 256u * 4u + 8u);  // rows padded to 4 bytes
  // The directory does not exist, so the file cannot be created and the result is 0.
  EXPECT_EQ(SavePixMapAsBmp(m, dir.file("missing\\map.bmp").c_str()), 0);
}

// The round glyphs and shapes side by side; set KQ_PICTURE to a .bmp path to
// keep the picture for a look.
TEST(DrawingHelpers, GlyphSheet) {
  PixMap sheet(160, 48);
  KQDynamicPixMap* m = sheet.get();
  const uint32_t face = RGB(64, 64, 64), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
  // The smooth shapes below are given this same face colour to fade into; with another one their
  // rims would show a fringe.
  m->Clear(m, m->ColorToPalette(m, face));
  DrawSmoothArc(m, 24, 24, 14, 3, 0, 2 * kPi, green, face);
  DrawSmoothArc(m, 24, 24, 7, 2, kPi / 4, 7 * kPi / 4, yellow, face);
  FillSmoothCircle(m, 64, 24, 12.5f, RGB(255, 0, 0), face);
  FillCircle(m, 100, 24, 10, yellow);
  DrawRotatedRoundRect(m, 138, 24, 30, 16, 5, kPi / 8, green);
  DrawRectangleOutline(m, 0, 0, 159, 47, green);
  EXPECT_EQ(sheet.at(24 + 14, 24), green);
  EXPECT_EQ(sheet.at(64, 24), RGB(255, 0, 0));
  // Without the variable nothing is written and only the two pixels above are checked.
  if (const char* keep = std::getenv("KQ_PICTURE")) {
    EXPECT_EQ(SavePixMapAsBmp(m, keep), 1);
  }
}

}  // namespace
