/*
 * Tests a signal meter from its arithmetic up to its painted pixels. Readout texts and coverage
 * averaging are checked on plain values first; the other tests share a fixture whose meter has a
 * fixed size and runs from -140 to -20. They set properties and then look at the lists of labels
 * and ticks, the scale bitmap, a paint of the whole meter, or the window's pending update region.
 * F turns a level into a fraction of the arc and GetPixel turns a fraction into a point, which
 * ties expectations in dBm to pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SMeterScale.h"
#include "Supersampling.h"
#include "TmySMeter.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

TEST(SMeterScaleTest, ReadoutTexts) {
  struct Case {
    double position;
    bool dbm, sunits, uv, pp;
    const char* text;
  };
  // Where several flags are set, dBm goes before S units and S units before microvolts. The pairs
  // -72/-71 and -121/-120 pin the steps into S9 and S1. Voltages are taken across 50 ohms: -107
  // dBm is 2e-14 W, and the square root of 2e-14 * 50 is 1.0 microvolt. Peak to peak multiplies
  // that by 2.83.
  const Case cases[] = {
      {-73.4, true, true, true, false, "-73 dBm"},     {-72, false, true, false, false, "S8"},
      {-71, false, true, false, false, "S9"},          {-120, false, true, false, false, "S1"},
      {-121, false, true, false, false, "S0"},         {-61, false, true, true, false, "S9+10dB"},
      {0, false, true, false, false, "S9+60dB"},       {-107, false, false, true, false, "1.0 \xB5V"},
      {-47, false, false, true, false, "998.8 \xB5V"}, {-40, false, false, true, false, "2.2 mV"},
      {-107, false, false, true, true, "2.8 \xB5V"},   {-50, false, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(smeter::ReadoutText(c.position, c.dbm, c.sunits, c.uv, c.pp), c.text);
  }
}

TEST(SMeterScaleTest, CoverageSumsThreeByThreeBlocks) {
  // 7 x 7: blocks start at columns and rows 0 and 3 only.
  std::vector<uint8_t> px(49, 0);
  auto set = [&](int x, int y) { px[static_cast<size_t>(y * 7 + x)] = 255; };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) set(x, y);
  set(4, 5);
  set(6, 6);  // beyond the last whole block
  const std::vector<TCoverageBlock> blocks = CoverageBlocks(px, 7, 7);
  // A 7 x 7 area holds four whole blocks, but those without coverage are left out. The full block
  // at 0,0 comes back, and the one with the single pixel at 4,5, which divided by 3 gives block
  // 1,1.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].X, 0);
  EXPECT_EQ(blocks[0].Y, 0);
  EXPECT_EQ(blocks[0].Sum, kFullCoverage);
  EXPECT_EQ(blocks[1].X, 1);
  EXPECT_EQ(blocks[1].Y, 1);
  EXPECT_EQ(blocks[1].Sum, 255);

  EXPECT_EQ(ScaleByCoverage(RGB(255, 255, 255), kFullCoverage), RGB(255, 255, 255));
  // Full coverage is 9 * 255 = 2295, and the result is cut, not rounded: 255 * 255 / 2295 = 28.3
  // gives 28, and 200 * 1147 / 2295 = 99.96 gives 99.
  EXPECT_EQ(ScaleByCoverage(RGB(255, 255, 255), 255), RGB(28, 28, 28));
  EXPECT_EQ(ScaleByCoverage(RGB(200, 100, 50), 1147), RGB(99, 49, 24));
}

class SMeterTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the next lines need the host.
    HostTest::SetUp();
    host->SetBounds(0, 0, 300, 200);
    meter = Place<TmySMeter>(host, 10, 10, 220, 110);
    // The main window's scale.
    meter->SetMin(-140);
    meter->SetMax(-20);
    meter->SetNumBigTicks(5);
    meter->SetSmallTicksPerBig(3);
    // Squelch at the lower end leaves no part of the arc in the squelch colour; a test that wants
    // one raises it itself.
    meter->SetSquelch(-140);
  }

  // The meter as painted.
  void Shoot() { meter->PaintTo(shot.dc(), 0, 0); }
  // Uses the fixture's ends as constants, so it does not follow a later SetMin or SetMax. F(-80)
  // is 60 / 120 = 0.5.
  double F(double level) const { return (level + 140) / 120; }

  // Whether a pixel near the arc at fraction v has the colour's hue: every
  // lit pixel of the 5 x 5 square is a scaled copy of the colour.
  ::testing::AssertionResult ArcIn(double v, COLORREF color) {
    // The square must hold a single hue, so v has to keep clear of the squelch point, where the
    // arc changes colour.
    const TPoint p = meter->GetPixel(v, 1);
    TPixelAccess px(meter->ScaleBitmap());
    int lit = 0;
    for (int y = p.y - 2; y <= p.y + 2; ++y)
      for (int x = p.x - 2; x <= p.x + 2; ++x) {
        const COLORREF c = px.Get(x, y);
        // Black counts as background, so the check fits only a meter with a black background.
        // Counting the lit pixels keeps a missing arc from passing as a match.
        if (c == RGB(0, 0, 0)) continue;
        ++lit;
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        // Cross products compare the ratios without dividing. For yellow, a pixel of 28,28,0 gives
        // 28 * 255 - 28 * 255 = 0, while pure red gives 255 * 255, far above the allowance of 510.
        const int R = GetRValue(color), G = GetGValue(color), B = GetBValue(color);
        // Proportional channels (within the rounding of the averaging).
        if (std::abs(r * G - g * R) > 2 * 255 || std::abs(r * B - b * R) > 2 * 255 || std::abs(g * B - b * G) > 2 * 255)
          return ::testing::AssertionFailure()
                 << "pixel " << std::hex << c << " near " << std::dec << p.x << "," << p.y;
      }
    if (lit == 0) return ::testing::AssertionFailure() << "no arc near " << p.x << "," << p.y;
    return ::testing::AssertionSuccess();
  }

  // Counts exact matches only. Edge pixels that averaging has dimmed are missed, so callers ask
  // for none or some, not for a certain number.
  int CountColor(TBitmap* b, COLORREF c) {
    TPixelAccess px(b);
    int n = 0;
    for (int y = 0; y < px.Height(); ++y)
      for (int x = 0; x < px.Width(); ++x) n += px.Get(x, y) == c;
    return n;
  }

  TmySMeter* meter = nullptr;
  // Has the meter's size, and Shoot paints at 0,0, so points from GetPixel can be looked up in it
  // directly.
  DibSurface shot{220, 110};
};

TEST_F(SMeterTest, ScalePointsFollowTheArc) {
  struct Case {
    double v, k;
    bool sunits;
    int x, y;
  };
  // 220 x 110: horizontal radius 100 around x 110, vertical radius 99
  // (79.2 with S units) above the bottom edge.
  const Case cases[] = {
      {0.5, 1, false, 110, 11},  {0, 1, false, 29, 52},   {1, 1, false, 191, 52},
      {0.3, 0, false, 110, 110}, {0.5, 1, true, 110, 31}, {0, 1.1, false, 21, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << "/" << c.k << (c.sunits ? " S" : ""));
    meter->SetShowSUnits(c.sunits);
    // The expected points fit an arc of 108 degrees whose fraction 0 lies 36 degrees above the
    // horizontal: 110 - 100 * cos 36 = 29 and 110 - 99 * sin 36 = 52. k scales both radii, so 0
    // gives the centre on the bottom edge and 1.1 a point beyond the arc.
    const TPoint p = meter->GetPixel(c.v, c.k);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(SMeterTest, NumbersTicksAndSUnitMarks) {
  meter->SetShowSUnits(true);
  std::vector<AnsiString> texts;
  std::vector<TSMeterLabel> labels = meter->ScaleLabels();
  for (const TSMeterLabel& l : labels) texts.push_back(l.Text);
  EXPECT_EQ(texts, (std::vector<AnsiString>{"-140", "-110", "-80", "-50", "-20", "1", "3", "5", "7", "9", "+10", "+20",
                                            "+30", "+40", "+50"}));
  for (const TSMeterLabel& l : labels) {
    SCOPED_TRACE(l.Text);
    const bool plus = l.Text[0] == '+';
    EXPECT_EQ(l.Color, plus ? clRed : clYellow);
    EXPECT_EQ(l.Ored, plus);
  }
  // A number is shifted back along the arc by 0.0002 per pixel of width, here 0.044, so "-80" sits
  // at 0.456 instead of 0.5. The S unit label "+10" is not shifted: it stays at (-62 + 140) / 120
  // = 0.65.
  EXPECT_NEAR(labels[2].V, 0.5 - 220 * 0.0002, 1e-12);
  EXPECT_NEAR(labels[2].K, 0.81, 1e-12);
  EXPECT_NEAR(labels[10].V, F(-62), 1e-12);
  EXPECT_NEAR(labels[10].K, 1.23, 1e-12);

  // 5 big ticks with 2 small ones between; then the S marks from S1 to +50
  // (the +60 level lies above the scale), red from +10 on.
  const std::vector<TSMeterTick> ticks = meter->ScaleTicks();
  ASSERT_EQ(ticks.size(), 5u + 8u + 14u);
  // Four intervals between big ticks, three steps each, make 12 steps; index 12 is therefore the
  // last plain tick and the S marks start at 13.
  EXPECT_NEAR(ticks[1].V, 1.0 / 12, 1e-12);
  EXPECT_EQ(ticks[12].V, 1.0);
  for (int i = 0; i < 14; ++i) {
    const TSMeterTick& t = ticks[13 + static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_NEAR(t.V, F(smeter::kSUnitLevels[i]), 1e-12);
    // Index 0 is S1, so the even indices up to 8 are the odd, labelled S units with the long
    // marks. Index 9 is +10.
    EXPECT_EQ(t.Length, i % 2 == 0 ? -0.14 : -0.07);
    EXPECT_EQ(t.Color, i >= 9 ? clRed : clYellow);
  }

  // Below 30 MHz the marks move down by 20 dB: all 15 fit, the colour still
  // turns at -62 dBm, and the +60 mark has no label.
  meter->SetUnder30MHz(true);
  const std::vector<TSMeterTick> low = meter->ScaleTicks();
  ASSERT_EQ(low.size(), 13u + 15u);
  // S1 moves from -120 to exactly the lower end, and +60 from -12 to -32, which now fits.
  EXPECT_NEAR(low[13].V, 0, 1e-12);
  EXPECT_EQ(low[13 + 10].Color, clYellow);  // -72
  EXPECT_EQ(low[13 + 11].Color, clRed);     // -62
  EXPECT_EQ(meter->ScaleLabels().back().Text, "+50");
}

TEST_F(SMeterTest, MicrovoltMarks) {
  meter->SetShowUV(true);
  for (bool pp : {false, true}) {
    SCOPED_TRACE(pp ? "peak to peak" : "rms");
    meter->SetShowPP(pp);
    const std::vector<TSMeterTick> ticks = meter->ScaleTicks();
    ASSERT_EQ(ticks.size(), 13u + 4u);
    // Index 14 is the second voltage mark, 1 microvolt. As an rms value across 50 ohms that is
    // 2e-14 W or -106.9897 dBm, at fraction 33.0103 / 120 = 0.2751. Read as peak to peak, the same
    // voltage is a weaker signal, so the mark moves towards the lower end.
    const double oneMicrovolt = pp ? -116.0309 : -106.9897;
    EXPECT_NEAR(ticks[14].V, F(oneMicrovolt), 1e-4);
    EXPECT_EQ(ticks[14].Length, -0.07);
    const std::vector<TSMeterLabel> labels = meter->ScaleLabels();
    ASSERT_EQ(labels.size(), 5u + 4u);
    EXPECT_EQ(labels[5].Text, "0.1");
    EXPECT_EQ(labels[6].Text, "1");
    EXPECT_NEAR(labels[6].V, F(oneMicrovolt), 1e-4);
    EXPECT_EQ(labels[8].Text, "100");
  }
}

TEST_F(SMeterTest, TooFewTicksAreDrawnAsTheLeastThatMakesAScale) {
  struct Case {
    int big, small;
    size_t ticks;
  };
  // 0 and 1 big ticks draw as 2; no small ticks below 2 per big one; 11 big
  // ticks end on exactly one tick at 1.
  const Case cases[] = {{0, 3, 4}, {1, 3, 4}, {2, 0, 2}, {-5, -1, 2}, {11, 1, 11}, {11, 5, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.big << "/" << c.small);
    meter->SetNumBigTicks(c.big);
    meter->SetSmallTicksPerBig(c.small);
    EXPECT_EQ(meter->NumBigTicks(), c.big) << "the stored value stays";
    const std::vector<TSMeterTick> ticks = meter->ScaleTicks();
    // The count is (big - 1) * small + 1, with big taken as at least 2 and small as at least 1: 11
    // and 5 give 10 * 5 + 1 = 51, -5 and -1 give 2.
    ASSERT_EQ(ticks.size(), c.ticks);
    // The comparison is exact because rounding shows up here: adding 0.1 ten times in doubles
    // yields 0.9999999999999999, so a scale that summed its steps could end short of 1 or gain a
    // tick.
    EXPECT_EQ(ticks.back().V, 1.0);
    for (const TSMeterTick& t : ticks) EXPECT_LE(t.V, 1.0);
  }
}

TEST_F(SMeterTest, SquelchDefeatAndDisabledColours) {
  meter->SetSquelch(-80);  // the middle of the arc
  EXPECT_TRUE(ArcIn(0.2, RGB(255, 0, 0)));
  EXPECT_TRUE(ArcIn(0.8, RGB(255, 255, 0)));

  meter->SetDefeatColor(RGB(0, 0, 255));
  meter->SetDefeat(true);
  // Defeat recolours only the part below the squelch; the part above keeps its yellow.
  EXPECT_TRUE(ArcIn(0.2, RGB(0, 0, 255)));
  EXPECT_TRUE(ArcIn(0.8, RGB(255, 255, 0)));
  meter->SetDefeat(false);

  bool changed = false;
  meter->OnEnableChanged = [&](TObject*) { changed = true; };
  meter->SetDisableColor(RGB(128, 128, 128));
  meter->SetEnabled(false);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(ArcIn(0.2, RGB(128, 128, 128)));
  EXPECT_TRUE(ArcIn(0.8, RGB(128, 128, 128)));
  EXPECT_EQ(CountColor(meter->ScaleBitmap(), RGB(255, 255, 0)), 0) << "no number nor tick in the font colour";
  EXPECT_GT(CountColor(meter->ScaleBitmap(), RGB(128, 128, 128)), 0);

  meter->SetEnabled(true);
  // Disabling must not write the grey into the font, or enabling could not bring the yellow back.
  EXPECT_EQ(meter->Font()->Color(), clYellow);
  EXPECT_TRUE(ArcIn(0.8, RGB(255, 255, 0)));
  EXPECT_GT(CountColor(meter->ScaleBitmap(), RGB(255, 255, 0)), 0);

  // Squelch at the lower end: nothing in the squelch colour.
  meter->SetSquelch(-140);
  // None can be demanded only because S units are off: their marks from +10 on are red as well.
  EXPECT_EQ(CountColor(meter->ScaleBitmap(), RGB(255, 0, 0)), 0);
}

TEST_F(SMeterTest, ANonGreyBackgroundKeepsItsColour) {
  meter->SetColor(RGB(0, 40, 90));
  TPixelAccess px(meter->ScaleBitmap());
  // One point outside the arc and one inside it, where the scale draws nothing.
  EXPECT_EQ(px.Get(2, 2), RGB(0, 40, 90));
  EXPECT_EQ(px.Get(110, 60), RGB(0, 40, 90));
}

TEST_F(SMeterTest, TheNeedleIsCoverageOfItsColour) {
  // A vertical needle: its two block columns land on x - 2 and x - 1.
  meter->SetPosition(-80);
  Shoot();
  // -80 is the middle of the scale, so the needle stands upright on the meter's centre column.
  const int x = 110;
  TPixelAccess scale(meter->ScaleBitmap());
  for (int y = 40; y < 100; ++y) {
    SCOPED_TRACE(y);
    const COLORREF inner = shot.at(x - 1, y), outer = shot.at(x - 2, y);
    // The needle is white, so partial coverage leaves the three channels equal. The 170 below is
    // two thirds of 255, as when two of a block's three columns are covered.
    EXPECT_EQ(GetRValue(inner), GetGValue(inner));
    EXPECT_EQ(GetRValue(inner), GetBValue(inner));
    EXPECT_GE(GetRValue(inner), 170);
    EXPECT_EQ(GetRValue(outer), GetBValue(outer));
    EXPECT_GT(GetRValue(outer), 0);
    // Compared with the scale bitmap and not with black, since the needle is painted over whatever
    // the scale shows.
    EXPECT_EQ(shot.at(x, y), scale.Get(x, y)) << "column x is never written";
    EXPECT_EQ(shot.at(x - 4, y), scale.Get(x - 4, y));
  }

  // Below the squelch the needle takes the squelch colour; with defeat not.
  meter->SetSquelch(-50);
  Shoot();
  // -80 is below -50, so the needle turns from white to red. Green is the channel that tells the
  // two apart: it drops to 0 here and returns with defeat.
  EXPECT_GT(GetRValue(shot.at(x - 1, 70)), 170);
  EXPECT_EQ(GetGValue(shot.at(x - 1, 70)), 0);
  meter->SetDefeat(true);
  Shoot();
  EXPECT_GT(GetGValue(shot.at(x - 1, 70)), 170);

  // A NaN is the lower end; beyond the ends the needle stays on the scale.
  meter->SetPosition(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(meter->Position(), -140);
  meter->SetMin(-100);  // the position is not clamped again
  EXPECT_EQ(meter->Position(), -140);
  Shoot();
  // With the lower end at -100 the stored -140 would be fraction -40 / 80 = -0.5. The paint holds
  // it at 0, so the needle is looked for there, at 0.8 of the radius. A slanted needle may fall on
  // any of three neighbouring columns, hence the sum.
  const TPoint left = meter->GetPixel(0, 0.8);
  EXPECT_GT(GetRValue(shot.at(left.x - 1, left.y)) + GetRValue(shot.at(left.x - 2, left.y)) +
                GetRValue(shot.at(left.x, left.y)),
            0);
}

TEST_F(SMeterTest, SecondNeedleReadoutAndDisabledPaint) {
  meter->SetPosition(-80);
  meter->SetSecPosition(-140);
  meter->SetSecNeedleColor(RGB(0, 255, 0));
  TFont big;
  // Starts from the meter's own readout font and alters just the colour, so magenta pixels can
  // come only from the readout.
  big.Assign(meter->BigFont());
  big.SetColor(RGB(255, 0, 255));
  meter->SetBigFont(&big);
  EXPECT_GT(meter->ReadoutHeight(), 0);
  EXPECT_EQ(meter->ReadoutText(), "-80 dBm");
  Shoot();
  EXPECT_EQ(shot.Count(RGB(0, 255, 0), 0, 0, 220, 110), 0) << "second needle hidden";
  EXPECT_GT(shot.Count(RGB(255, 0, 255), 110, 110 - meter->ReadoutHeight(), 220, 110), 5);

  meter->SetShowSecNeedle(true);
  Shoot();
  // The second needle points at -140, the left end, so the left half is enough to search.
  EXPECT_GT(shot.Count(RGB(0, 255, 0), 0, 0, 110, 110), 5);

  // Disabled: scale only, no needle and no readout.
  meter->SetEnabled(false);
  Shoot();
  EXPECT_EQ(shot.Count(RGB(255, 0, 255), 0, 0, 220, 110), 0);
  EXPECT_EQ(shot.Count(RGB(0, 255, 0), 0, 0, 220, 110), 0);
  // White stands for the main needle, whose colour this test leaves as it was.
  EXPECT_EQ(shot.Count(RGB(255, 255, 255), 0, 0, 220, 110), 0);
}

TEST_F(SMeterTest, DebugStringsAreAskedForByIndexAndPlaced) {
  std::vector<int> asked;
  meter->OnDebugString = [&](TObject*, int index, AnsiString& text, TFont* font) {
    asked.push_back(index);
    EXPECT_TRUE(text.empty());
    if (index == 0 || index == 3) {
      text = "WWW";
      font->SetColor(RGB(0, 255, 255));
    }
  };
  meter->SetEnabled(false);  // asked for whether enabled or not
  Shoot();
  // One paint asks once for each index, in rising order. Indices left without text draw nothing,
  // so cyan may appear only at the places of 0 and 3.
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_GT(shot.Count(RGB(0, 255, 255), 0, 0, 40, 25), 5) << "top left";
  EXPECT_GT(shot.Count(RGB(0, 255, 255), 180, 85, 220, 110), 5) << "bottom right";
  EXPECT_EQ(shot.Count(RGB(0, 255, 255), 60, 0, 160, 110), 0);
}

// The meter is fed ten times a second: it asks for a paint only when a
// needle moved or a debug string changed.
TEST_F(SMeterTest, OnlyAChangeIsPainted) {
  AnsiString overlay;
  meter->OnDebugString = [&](TObject*, int index, AnsiString& text, TFont*) {
    if (index == 2) text = overlay;
  };
  const HWND h = meter->Handle();
  // Reads whether a paint is pending, then has it carried out at once, so each call reports only
  // what happened since the one before.
  const auto asked = [&] {
    const bool pending = GetUpdateRect(h, nullptr, FALSE) != 0;
    UpdateWindow(h);
    return pending;
  };
  meter->SetPosition(-80);
  meter->SetSecPosition(-100);
  ASSERT_TRUE(asked());
  // Each row is judged against the one before it, so their order matters. Going from -79 to -200
  // moves the needle to -140 and paints; the -140 that follows is the same position and does not.
  struct Case {
    double level, second;
    const char* overlay;
    bool painted;
  } const cases[] = {
      {-80, -100, "", false},           {-79, -100, "", true},           {-79, -101, "", true},
      {-79, -101, "squelched", true},   {-79, -101, "squelched", false}, {-200, -101, "squelched", true},
      {-140, -101, "squelched", false},  // both clamp to the scale's end
  };
  for (const Case& c : cases) {
    // Has to be set before the position setters: they notice a changed debug string even when
    // neither level moved, as in the first "squelched" row.
    overlay = c.overlay;
    meter->SetPosition(c.level);
    meter->SetSecPosition(c.second);
    EXPECT_EQ(asked(), c.painted) << c.level << " " << c.second << " '" << c.overlay << "'";
  }
}

}  // namespace
