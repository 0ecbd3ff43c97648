// The spectrum's arithmetic: which bins are shown, how powers become bars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SpectrumMath.h"

namespace {

// The bins here are spaced rate / n apart, about 21.5 for 11025 / 512, so 1000 falls in bin 46.
// The span comes from the asked range and not from the bins left after the cut, which is why
// 0..11025 has a span of 511 while its last bin is 255.
TEST(SpectrumMath, BinRange) {
  struct Case {
    double minimum, maximum;
    float rate;
    uint32_t n;
    uint32_t first, last, span;
  } cases[] = {
      {0, 5512, 11025, 512, 0, 255, 255},        // the defaults: the whole half spectrum
      {1000, 1000, 11025, 512, 46, 46, 1},       // an empty span counts as 1
      {0, 11025, 11025, 512, 0, 255, 511},       // beyond the half: cut at the last bin
      {2000, 22000, 48000, 2048, 85, 938, 853},  // the IF display's range
      {6000, 8000, 11025, 512, 278, 0, 92},      // above every bin: nothing to compute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " N " << c.n);
    const SpectrumBins b = SpectrumBinRange(c.minimum, c.maximum, c.rate, c.n);
    EXPECT_EQ(b.span, c.span);
    // A row with last below first stands for an empty range. Its 278 and 0 are not compared; only
    // Empty() and the span have to hold.
    if (c.last < c.first) {
      EXPECT_TRUE(b.Empty());
    } else {
      EXPECT_EQ(b.first, c.first);
      EXPECT_EQ(b.last, c.last);
    }
  }
}

// A column is (bin - first) x (width - 1) / span, cut to an integer: 511 gives 426 x 853 / 853 =
// 426.
TEST(SpectrumMath, ColumnsAndPanes) {
  const SpectrumBins bins = SpectrumBinRange(2000, 22000, 48000, 2048);  // 85 .. 938
  EXPECT_EQ(BinColumn(85, bins, 854), 0);
  EXPECT_EQ(BinColumn(938, bins, 854), 853);
  EXPECT_EQ(BinColumn(511, bins, 854), 426);
  const SpectrumBins wide = SpectrumBinRange(0, 65536, 65536, 65536);  // no 32-bit overflow
  EXPECT_EQ(BinColumn(32767, wide, 4000), (32767LL * 3999) / 65535);

  // The pitch is (h + 1) / panes and the height two less: 99 with 2 panes gives 100 / 2 = 50 and
  // 48. Zero panes count as one.
  struct Case {
    int32_t h;
    uint32_t panes;
    int32_t pitch, height;
  } cases[] = {{99, 1, 100, 98}, {99, 2, 50, 48}, {146, 1, 147, 145}, {5, 3, 2, 0}, {10, 0, 11, 9}};
  for (const Case& c : cases) {
    const PaneLayout p = PanesFor(c.h, c.panes);
    EXPECT_EQ(p.pitch, c.pitch) << c.h << "/" << c.panes;
    EXPECT_EQ(p.height, c.height) << c.h << "/" << c.panes;
  }
}

TEST(SpectrumMath, FewBinsTakeTheBinRangeTransform) {
  EXPECT_FALSE(SpectrumNeedsFullTransform(SpectrumBinRange(1000, 1400, 11025, 512), 512));  // span 18 < 42
  EXPECT_TRUE(SpectrumNeedsFullTransform(SpectrumBinRange(0, 5512, 11025, 512), 512));
}

TEST(SpectrumMath, PowerScaleHasNoIntegerOverflow) {
  EXPECT_DOUBLE_EQ(SpectrumPowerScale(16, 512), std::pow(4.0 / (65535.0 * 512), 2));
  EXPECT_DOUBLE_EQ(SpectrumPowerScale(32, 16), std::pow(4.0 / (4294967295.0 * 16), 2));
  EXPECT_GT(SpectrumPowerScale(32, 65536), 0.0);
}

// The dB scale spans 100 dB here, so -50 is half of the height. The linear one maps 0.25..0.75 to
// 0..100: 0.5 gives 0.25 / 0.5 x 100 = 50.
TEST(SpectrumMath, BarHeights) {
  SpectrumScale db;
  db.height = 100;
  SpectrumScale linear = db;
  linear.linear = true;
  linear.linearBottom = 0.25f;
  linear.linearTop = 0.75f;
  struct Case {
    const SpectrumScale* scale;
    float level;
    int32_t height;
  } cases[] = {
      {&db, 0.0f, 100},    {&db, -50.0f, 50},  {&db, -100.0f, 0},
      {&db, -300.0f, 0},   {&db, 10.0f, 110},  // not capped here: the drawing caps at H
      {&linear, 0.5f, 50}, {&linear, 0.1f, 0}, {&linear, 0.75f, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(SpectrumBarHeight(c.level, *c.scale), c.height) << c.level;
  // Zero has no finite logarithm, so silence is held at -300.
  EXPECT_FLOAT_EQ(PowerToDb(0.0f), -300.0f);
}

TEST(SpectrumMath, AveragingWeighsTheNewValue) {
  SpectrumScale s;
  s.height = 64;
  s.average = true;
  s.weight = 0.5f;
  const std::vector<float> powers = {1.0f, 0.01f};  // 0 dB, -20 dB
  std::vector<float> averages = {-50.0f, -20.0f};
  std::vector<int32_t> heights(2);
  SpectrumBins bins;
  bins.first = 0;
  bins.last = 1;
  SpectrumHeights(powers.data(), bins, s, averages.data(), heights.data());
  // The averages are kept in dB and updated in place: 0.5 x -50 + 0.5 x 0 = -25.
  EXPECT_FLOAT_EQ(averages[0], -25.0f);
  EXPECT_NEAR(averages[1], -20.0f, 1e-3);
  EXPECT_EQ(heights[0], 48);  // (1 - 25/100) x 64
}

TEST(SpectrumMath, SmoothingRunsBothWays) {
  std::vector<int32_t> h = {0, 0, 100, 0, 0};
  SpectrumBins bins;
  bins.first = 0;
  bins.last = 4;
  SmoothHeights(h.data(), bins, 0.5f);
  // Forward, each value is halved with its left neighbour's result: 0, 0, 50, 25, 12. Backward
  // from the end, (25 + 12) / 2 = 18, then 34, 17 and 8, each cut to an integer.
  EXPECT_EQ(h, (std::vector<int32_t>{8, 17, 34, 18, 12}));
  EXPECT_NEAR(SmoothingCoefficient(1000.0f, 11025.0f), std::exp(-2 * 3.14159265 * 1000 / 11025), 1e-5);
}

}  // namespace
