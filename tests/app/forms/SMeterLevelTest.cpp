// The S-meter's arithmetic: passband bins, levels, averaging, the AGC
// correction and the cleaning of a plug-in's spectrum values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SMeterLevel.h"

namespace {

using namespace smeter;

constexpr int kCW = 0, kAM = 1, kLSB = 4, kUSB = 5;

TEST(SMeterLevel, PassbandBinsFollowModeBandwidthAndShift) {
  const struct {
    int Mode;
    uint32_t Bw;
    int Bandwidth, Shift, Count;
    int First, Last;
    bool Valid;
  } cases[] = {
      // 10500 Hz over 700 bins: 15 Hz a bin.
      {kUSB, 10500, 3000, 0, 700, 350, 550, true},
      {kLSB, 10500, 3000, 0, 700, 150, 350, true},  // 2250..5250 Hz
      {kAM, 10500, 6000, 0, 700, 150, 550, true},
      {kCW, 10500, 500, 0, 700, 333, 366, true},
      {kUSB, 10500, 3000, 1000, 700, 416, 616, true},  // truncated, not rounded
      {kUSB, 10500, 8000, 0, 700, 350, 699, true},     // cut at the top bin
      {kLSB, 10500, 3000, -6000, 700, 0, 0, false},    // wholly below the spectrum
      {kUSB, 10500, 500, 0, 10, 5, 5, false},          // a single bin measures nothing
      {kAM, 10500, 0, 0, 700, 350, 350, false},
      {kUSB, 0, 3000, 0, 700, 0, 0, false},  // no width: no division by it
      {kUSB, 10500, 3000, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    const Bins b = PassbandBins(c.Mode, c.Bw, c.Bandwidth, c.Shift, c.Count);
    EXPECT_EQ(b.Valid, c.Valid) << c.Mode << " " << c.Bandwidth << " " << c.Shift << " " << c.Count;
    if (c.Valid) {
      EXPECT_EQ(b.First, c.First) << c.Mode << " " << c.Bandwidth << " " << c.Shift;
      EXPECT_EQ(b.Last, c.Last) << c.Mode << " " << c.Bandwidth << " " << c.Shift;
    }
  }
}

TEST(SMeterLevel, PeakAndMinimumInDecibelsLessTheGain) {
  const float values[] = {1e-3f, 1e-6f, 1e-9f, 1.0f};
  const Levels l = MeasureLevels(values, Bins{0, 2, true}, 10.0);
  EXPECT_NEAR(l.Peak, -40.0, 1e-4);
  EXPECT_NEAR(l.Min, -100.0, 1e-4);
  EXPECT_NEAR(l.Rms, -43.0, 1e-4);
  // The minimum starts at 1 (0 dB), the peak at 1e-11.
  const float loud[] = {10.0f, 20.0f};
  EXPECT_NEAR(MeasureLevels(loud, Bins{0, 1, true}, 0).Min, 0.0, 1e-9);
}

TEST(SMeterLevel, CorrectionForTheAgcSpeedAboveTheDropLevel) {
  const struct {
    double X;
    int Agc;
    int16_t Drop;
    double Correction;
  } cases[] = {
      {-80, 1, -850, 0.5},                                                              // threshold -85 + 4 = -81
      {-80, 3, -850, -2},  {-80, 2, -850, 0},    {-80, 0, -850, 0}, {-81, 1, -850, 0},  // at the threshold: none
      {-100, 3, -850, 0},  {-80.5, 3, -855, -2},                                        // -85.5 truncates to -85
      {5, 1, -5, 0.5},     {4, 1, -5, 0},                                               // -0.5 truncates to 0
  };
  for (const auto& c : cases) {
    double correction = 99;
    EXPECT_DOUBLE_EQ(CorrectLevel(c.X, c.Agc, c.Drop, correction), c.X + c.Correction) << c.X << " " << c.Agc;
    EXPECT_DOUBLE_EQ(correction, c.Correction);
  }
}

TEST(SMeterLevel, AveragingTakesTheCountedEntriesOfTheLastSeconds) {
  History h;
  auto add = [&](double peak, uint32_t tick) {
    h.Shift();
    h.SetNewest({peak - 3, peak, peak - 10}, tick);
  };
  add(-100, 10000);
  add(-60, 10600);
  add(-40, 10900);
  // One second back from 11000: the entries after 10000.
  Levels a = h.Average(11000, 1);
  EXPECT_DOUBLE_EQ(a.Peak, -50);
  EXPECT_DOUBLE_EQ(a.Rms, -53);
  EXPECT_DOUBLE_EQ(a.Min, -60);
  EXPECT_DOUBLE_EQ(h.Average(11000, 2).Peak, (-100 - 60 - 40) / 3.0);
  // Nothing young enough: divided by 1.
  EXPECT_DOUBLE_EQ(h.Average(20000, 1).Peak, 0);
  // Only counted entries, even when older ones are still stored.
  h.Reset();
  add(-20, 10950);
  EXPECT_EQ(h.Count(), 1);
  EXPECT_DOUBLE_EQ(h.Average(11000, 2).Peak, -20);
  // Ticks that wrapped around.
  History w;
  w.Shift();
  w.SetNewest({0, -70, 0}, 0xFFFFFF00u);
  w.Shift();
  w.SetNewest({0, -30, 0}, 0x100u);
  EXPECT_DOUBLE_EQ(w.Average(0x200u, 1).Peak, -50);
}

TEST(SMeterLevel, HistoryKeepsAThousandNewestFirst) {
  History h;
  for (int i = 0; i < 1005; ++i) {
    h.Shift();
    h.SetNewest({0, static_cast<double>(-i), 0}, static_cast<uint32_t>(i));
  }
  EXPECT_EQ(h.Count(), kHistorySize);
  EXPECT_EQ(h[0].Peak, -1004.0f);
  EXPECT_EQ(h[999].Peak, -5.0f);
}

TEST(SMeterLevel, SpectrumValuesThatAreNoPowerBecomeTheFloor) {
  const float in[] = {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(),
                      -1.0f,
                      0.0f,
                      1e-12f,
                      0.5f};
  const std::vector<float> out = CleanSpectrum(in, std::size(in));
  ASSERT_EQ(out.size(), std::size(in));
  for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i], kSpectrumFloor) << i;
  EXPECT_EQ(out.back(), 0.5f);
}

}  // namespace
