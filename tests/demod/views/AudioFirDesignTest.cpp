// The audio filter design: de-emphasised frequency sampling, the FIR
// object's own design for a flat slope, tap access and the drawn response.
#include "AudioFirDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using audiofir::Designer;

std::vector<int16_t> Taps16(const Designer& d) {
  std::vector<int16_t> t(d.TapsNum());
  d.GetTaps16(t.data());
  return t;
}

// Magnitude in dB of 16-bit taps (full scale 32768) at f Hz.
double ResponseDb(const std::vector<int16_t>& taps, double f, double fs) {
  double re = 0, im = 0;
  for (size_t n = 0; n < taps.size(); ++n) {
    const double w = 2 * std::numbers::pi * f * static_cast<double>(n) / fs;
    re += taps[n] / 32768.0 * std::cos(w);
    im += taps[n] / 32768.0 * std::sin(w);
  }
  return 20 * std::log10(std::hypot(re, im));
}

// The editor's usual filter: 255 taps at 16,000 Hz.
struct AudioFilter : ::testing::Test {
  Designer d{16};
  void SetUp() override {
    d.SetSampleRate(16000);
    d.SetTapsNum(255);
  }
  void Design(int32_t type, float low, float high, float slope) {
    d.SetFirType(type);
    d.SetCutOffLow(low);
    d.SetCutOffHigh(high);
    d.SetDeemphasis(slope);
  }
};

TEST(AudioFirLimits, TapCountsAndCoefficientBits) {
  const struct { uint32_t asked, made; } taps[] = {{0, 1}, {1, 1}, {2, 1}, {254, 253}, {255, 255}, {256, 255}};
  for (const auto& c : taps) EXPECT_EQ(audiofir::OddTapCount(c.asked), c.made) << c.asked;
  const struct { int32_t asked, kept; } bits[] = {{-3, 1}, {0, 1}, {1, 1}, {16, 16}, {32, 32}, {33, 32}, {99, 32}};
  for (const auto& c : bits) EXPECT_EQ(audiofir::ClampCoefficientBits(c.asked), c.kept) << c.asked;
}

TEST(AudioFirLimits, StartsOneTapBelowTheFirObjectsOwnCount) {
  KQFIR* bare = KQFIR1616_Construct(nullptr);
  ASSERT_NE(bare, nullptr);
  Designer d(16);
  EXPECT_EQ(d.TapsNum(), bare->tapsNum - 1);
  KQFIR_Destruct(bare, 1);
}

// 255 taps, low-pass 3,000 Hz, -1 dB per octave from 1 Hz: 0 dB at 1 Hz,
// -10 dB at 1,024 Hz, nothing from 3,000 Hz up.
TEST_F(AudioFilter, DeemphasisDesignFollowsTheSlope) {
  Design(KQFIR_LOW_PASS, 0, 3000, -1);
  const auto t = Taps16(d);
  ASSERT_EQ(t.size(), 255u);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[254], 0);
  for (int k = 0; k < 127; ++k) ASSERT_EQ(t[k], t[254 - k]) << k;
  // The centre tap is the mean of the desired magnitude (window 1, cos 0).
  float sum = 0;
  for (int i = 0; i <= 127; ++i) sum += d.DesiredMagnitude()[i];
  EXPECT_NEAR(t[127], sum * 32768, 1.0);
  EXPECT_EQ(d.DesiredMagnitude()[0], 0.0f) << "the slope starts at 1 Hz";
  EXPECT_FLOAT_EQ(d.Gain(), 1.0f);
  EXPECT_NEAR(ResponseDb(t, 1024, 16000), -10.0, 0.5);
  EXPECT_NEAR(ResponseDb(t, 2048, 16000), -11.0, 0.5);
  EXPECT_LT(ResponseDb(t, 5000, 16000), -50.0);
}

TEST_F(AudioFilter, BandPassSlopeStartsAtTheLowEdge) {
  Design(KQFIR_BAND_PASS, 500, 4000, -3);
  const auto t = Taps16(d);
  EXPECT_NEAR(ResponseDb(t, 1000, 16000), -3.0, 0.5);
  EXPECT_NEAR(ResponseDb(t, 2000, 16000), -6.0, 0.5);
  EXPECT_LT(ResponseDb(t, 100, 16000), -30.0);
  EXPECT_LT(ResponseDb(t, 6000, 16000), -50.0);
}

// With a low edge the normalisation reaches exactly 1 at the high edge.
TEST_F(AudioFilter, RisingSlopeIsNormalisedToAPeakOfOne) {
  Design(KQFIR_BAND_PASS, 500, 7000, 6);
  EXPECT_LT(d.Gain(), 1.0f);
  float peak = 0;
  for (int i = 0; i <= 127; ++i) peak = std::max(peak, d.DesiredMagnitude()[i] * 127);
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.9f);
}

TEST_F(AudioFilter, FlatSlopeUsesTheFirObjectsOwnDesign) {
  Design(KQFIR_BAND_PASS, 300, 2700, 0);
  KQFIR* own = KQFIR1616_Construct(nullptr);
  ASSERT_NE(own, nullptr);
  KQFIR_SamplingRate(own, 16000);
  KQFIR_TapsNum(own, 255);
  KQFIR_CutOffLow(own, 300);
  KQFIR_CutOffHigh(own, 2700);
  KQFIR_FIRType(own, KQFIR_BAND_PASS);
  EXPECT_EQ(Taps16(d), std::vector<int16_t>(own->taps16, own->taps16 + 255));
  EXPECT_EQ(d.Fir()->firType, KQFIR_BAND_PASS);
  EXPECT_FLOAT_EQ(d.Gain(), 1.0f);
  KQFIR_Destruct(own, 1);
}

TEST_F(AudioFilter, HighPassAndBandStopKeepTheirTapsUnderASlope) {
  for (int32_t type : {KQFIR_HIGH_PASS, KQFIR_BAND_STOP}) {
    Design(type, 1000, 3000, 0);
    const auto before = Taps16(d);
    d.SetDeemphasis(-6);
    EXPECT_EQ(Taps16(d), before) << type;
    EXPECT_FLOAT_EQ(d.Deemphasis(), -6.0f);
  }
}

TEST_F(AudioFilter, SampleRateAloneDoesNotDesign) {
  Design(KQFIR_LOW_PASS, 0, 3000, -2);
  const auto before = Taps16(d);
  d.SetSampleRate(32000);
  EXPECT_EQ(Taps16(d), before);
  d.SetDeemphasis(-2);
  EXPECT_NE(Taps16(d), before);
}

TEST_F(AudioFilter, EmptyPassBandGivesZeroTaps) {
  for (float low : {3000.0f, 4000.0f}) {
    Design(KQFIR_BAND_PASS, low, 3000, -3);
    EXPECT_EQ(Taps16(d), std::vector<int16_t>(255, 0)) << low;
  }
}

// A low edge at or below 0 Hz is no edge: the slope starts at 1 Hz as for
// a low-pass, and the octave loops end.
TEST(AudioFirGain, LowEdgeAtOrBelowZeroIsNoEdge) {
  const float none = audiofir::DeemphasisGain(KQFIR_LOW_PASS, 0, 5000, 6);
  for (float low : {0.0f, -100.0f})
    for (int32_t type : {KQFIR_HIGH_PASS, KQFIR_BAND_PASS, KQFIR_BAND_STOP})
      EXPECT_FLOAT_EQ(audiofir::DeemphasisGain(type, low, 5000, 6), none) << type << " " << low;
  std::vector<float> d(128, -1.0f);
  audiofir::DesiredMagnitude(KQFIR_BAND_PASS, -100, 5000, 16000, -1, 1, d.data(), 127);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_GT(d[1], 0.0f);
}

TEST_F(AudioFilter, EvenTapCountLeavesNoStrayTap) {
  Design(KQFIR_LOW_PASS, 0, 3000, -1);
  d.SetTapsNum(256);
  ASSERT_EQ(d.TapsNum(), 255u);
  const auto t = Taps16(d);
  EXPECT_EQ(t[254], 0);
  for (int k = 0; k < 127; ++k) ASSERT_EQ(t[k], t[254 - k]) << k;
}

TEST(AudioFirTaps, EachWidthCopiesExactlyTheTapCount) {
  for (uint32_t bits : {16u, 32u}) {
    Designer d(bits);
    d.SetSampleRate(16000);
    d.SetTapsNum(63);
    d.SetFirType(KQFIR_LOW_PASS);
    d.SetCutOffHigh(2000);
    d.SetDeemphasis(-3);
    std::vector<int16_t> t16(64, 0x5A5A);
    std::vector<int32_t> t32(64, 0x5A5A5A5A);
    d.GetTaps16(t16.data());
    d.GetTaps32(t32.data());
    EXPECT_EQ(t16[63], 0x5A5A) << bits;
    EXPECT_EQ(t32[63], 0x5A5A5A5A) << bits;
    for (int n = 0; n < 63; ++n) {
      if (bits == 16) {
        ASSERT_EQ(t16[n], d.Fir()->taps16[n]);
        ASSERT_EQ(t32[n], d.Fir()->taps16[n] * 65536);
      } else {
        ASSERT_EQ(t32[n], d.Fir()->taps32[n]);
        ASSERT_EQ(t16[n], static_cast<int16_t>(d.Fir()->taps32[n] >> 16));
      }
    }
    EXPECT_GT(t32[31], 0) << bits;
  }
}

TEST(AudioFirResponse, KeepsOnlyTheHighCoefficientBits) {
  const struct {
    int32_t tap;
    int32_t bits;
    float magnitude;
  } cases[] = {
      {0x40000000, 16, 0.5f},         // a half-scale tap is flat at one half
      {0x7FFFFFFF, 1, 0.0f},          // the sign bit alone
      {-0x40000000, 2, 0.5f},         // negative taps keep their size
      {1, 32, 1.0f / 2147483647.0f},  // 32 bits keep the lowest bit
      {1, 31, 0.0f},
      {0x0000FFFF, 0, 0.0f},  // 0 bits count as 1
  };
  for (const auto& c : cases) {
    float r[4] = {-1, -1, -1, -1};
    audiofir::ResponseMagnitude(&c.tap, 1, c.bits, r, 4);
    for (float v : r) EXPECT_FLOAT_EQ(v, c.magnitude) << std::hex << c.tap << " bits " << std::dec << c.bits;
  }
  // Two equal taps: 2 at 0 Hz, a notch at Fs/2 (point p of p is not drawn,
  // so p = 2 gives 0 Hz and Fs/4 = sqrt(2)).
  const int32_t pair[2] = {0x40000000, 0x40000000};
  float r[2];
  audiofir::ResponseMagnitude(pair, 2, 32, r, 2);
  EXPECT_NEAR(r[0], 1.0f, 1e-6);
  EXPECT_NEAR(r[1], std::sqrt(0.5f), 1e-6);
}

}  // namespace
