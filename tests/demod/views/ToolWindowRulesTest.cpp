// The tool windows' rules without windows: live probe points, snapping, the
// selection word and bins of the structure window; THD, SINAD, zoom and
// scroll of the signal-parameters window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StudyRules.h"
#include "TestMeasurements.h"

namespace {

using study::ProbeState;

struct MaskCase {
  const char* what;
  ProbeState state;  // isb set per run
  uint32_t plain, isb;
};

TEST(StudyRules, LiveProbeMaskForEveryStateWithAndWithoutIsb) {
  //                           usb    isb    play   record ifDown secondary
  const MaskCase cases[] = {
      {"USB receiver playing", {true, false, true, false, false, false}, 65, 1281},
      {"USB receiver idle", {true, false, false, true, false, true}, 127, 1943},
      {"audio recording", {false, false, true, true, false, false}, 33, 641},
      {"IF recording, secondary audio", {false, false, false, true, true, true}, 33, 641},
      {"secondary audio", {false, false, false, false, false, true}, 33, 641},
      {"audio playback", {false, false, true, false, false, false}, 16, 320},
      {"IF playback", {false, false, true, false, true, false}, 127, 1943},
      {"idle", {false, false, false, false, false, false}, 127, 1943},
  };
  for (const MaskCase& c : cases) {
    ProbeState s = c.state;
    s.isb = false;
    EXPECT_EQ(study::LiveProbeMask(s), c.plain) << c.what;
    s.isb = true;
    EXPECT_EQ(study::LiveProbeMask(s), c.isb) << c.what << " in ISB";
  }
}

TEST(StudyRules, ProbesSnapToLivePoints) {
  struct Case {
    uint32_t mask;
    int32_t a, b, wantA, wantB;
  } cases[] = {
      {127, 0, 4, 0, 4},    // both live: unchanged
      {1943, 3, 4, 0, 4},   // ISB, A on 3: lowest live; B=4 stays
      {1943, 3, 3, 0, 1},   // ISB: B to the next live point above A
      {33, 4, 3, 0, 5},     // recording: 0 and 5 only
      {16, 0, 4, 4, 4},     // audio playback: only point 4, A and B the same
      {641, 10, 10, 0, 7},  // recording in ISB
  };
  for (const Case& c : cases) {
    int32_t a = c.a, b = c.b;
    study::SnapProbes(c.mask, a, b);
    EXPECT_EQ(a, c.wantA) << c.mask << " " << c.a << "/" << c.b;
    EXPECT_EQ(b, c.wantB) << c.mask << " " << c.a << "/" << c.b;
  }
}

TEST(StudyRules, DisplaysAndSelectionFollowTheProbes) {
  EXPECT_EQ(study::ProbeFftLength(0), 1536u);
  EXPECT_EQ(study::ProbeSampleCount(0), 2048u);
  EXPECT_EQ(study::ProbeFftLength(4), 512u);
  EXPECT_EQ(study::ProbeSampleCount(9), 512u);
  EXPECT_EQ(study::ProbeRate(0), 48000.0);
  EXPECT_EQ(study::ProbeRate(1), 16000.0);
  EXPECT_EQ(study::SelectionWord(0, 4), 0x08u);
  EXPECT_EQ(study::SelectionWord(9, 10), 0xC0u);
  EXPECT_EQ(study::SelectionWord(6, 8), 0x20u);
  EXPECT_EQ(study::SelectionWord(0, 0), 0u);
}

TEST(StudyRules, MarkerBinStaysWithinTheHalfSpectrum) {
  EXPECT_EQ(study::MarkerBin(512, 1000, 16000), 32u);
  EXPECT_EQ(study::MarkerBin(512, 8000, 16000), 255u);  // would be 256
  EXPECT_EQ(study::MarkerBin(2048, 24000, 48000), 1023u);
  EXPECT_EQ(study::MarkerBin(512, -5, 16000), 0u);
}

TEST(StudyRules, LevelAndPhaseRules) {
  EXPECT_EQ(study::LevelDifference(1, 0), 100.0);
  EXPECT_EQ(study::LevelDifference(0, 0), 100.0);
  EXPECT_EQ(study::LevelDifference(0, 1), -100.0);
  EXPECT_NEAR(study::LevelDifference(4, 1), 6.0206, 1e-4);
  EXPECT_EQ(study::BinPhase(0, 0), 0.0);
  EXPECT_NEAR(study::BinPhase(0, -1), -90.0, 1e-9);
  EXPECT_NEAR(study::PhaseDifference(170, -170), -20.0, 1e-9);
  EXPECT_NEAR(study::PhaseDifference(-170, 170), 20.0, 1e-9);
  EXPECT_EQ(study::PhaseDifference(90, -90), 180.0);  // (-180, 180]
  EXPECT_EQ(study::PhaseDifference(-90, 90), 180.0);
  // From 0 towards +100: a tenth of the distance per frame.
  double v = 0;
  const double steps[] = {10, 19, 27.1};
  for (double want : steps) {
    v = study::Smooth(v, 100);
    EXPECT_NEAR(v, want, 1e-9);
  }
}

// A tone of amplitude 10000 with harmonics on bin centres of the 256-point
// correlation (multiples of 62.5 Hz at 16,000 Hz).
std::vector<int16_t> Tone(double f, double second, double third = 0) {
  std::vector<int16_t> s(256);
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * pi * f * i / 16000) +
                                            second * std::sin(2 * pi * 2 * f * i / 16000) +
                                            third * std::cos(2 * pi * 3 * f * i / 16000)));
  return s;
}

TEST(TestMeasurements, ThdOfBinCentredTones) {
  EXPECT_NEAR(testsignal::Thd(Tone(1000, 0).data(), 256, 1000, 16000), 0.0, 0.01);
  // Harmonics of 10 % and 5 %: sqrt(0.0125 / 1.0125).
  EXPECT_NEAR(testsignal::Thd(Tone(1000, 1000, 500).data(), 256, 1000, 16000), 100 * std::sqrt(0.0125 / 1.0125), 0.01);
  // 4,800 Hz has only its fundamental below 8 kHz.
  EXPECT_EQ(testsignal::HarmonicCount(4800, 16000), 1);
  EXPECT_EQ(testsignal::Thd(Tone(1000, 1000).data(), 256, 4800, 16000), 0.0);
  EXPECT_EQ(testsignal::HarmonicCount(1000, 16000), 8);
  EXPECT_EQ(testsignal::HarmonicCount(400, 16000), 10);
  std::vector<int16_t> silence(256, 0);
  EXPECT_EQ(testsignal::Thd(silence.data(), 256, 1000, 16000), 0.0);
}

TEST(TestMeasurements, SinadLeavesOutTheBinsAroundTheTone) {
  struct Case {
    double tone;
    int32_t first, last;
  } cases[] = {{1000, 10, 24}, {4800, 70, 84}, {400, 0, 14}, {4790, 70, 84}};
  for (const Case& c : cases) {
    const testsignal::BinRange r = testsignal::ToneBins(256, c.tone);
    EXPECT_EQ(r.first, c.first) << c.tone;
    EXPECT_EQ(r.last, c.last) << c.tone;
  }
  // Stored values beyond the edit's range never leave the 128 bins.
  EXPECT_EQ(testsignal::ToneBins(256, 7990).last, 127);
  EXPECT_EQ(testsignal::ToneBins(256, 0).first, 0);

  std::vector<float> power(128, 0.0f);
  power[16] = 1000;
  EXPECT_EQ(testsignal::Sinad(power.data(), 256, 1000), 100.0);  // nothing but the tone
  power[50] = 10;
  EXPECT_NEAR(testsignal::Sinad(power.data(), 256, 1000), 10 * std::log10(1010.0 / 10), 1e-6);
}

TEST(TestMeasurements, ZoomStepsAndRanges) {
  // From 0..8,000 with the marker at 1,000: 7,000 wide at 0..7,000, FFT 1024.
  double span = testsignal::ZoomedSpan(8000, -1);
  EXPECT_EQ(span, 7000);
  testsignal::SpanRange r = testsignal::CentredRange(span, 1000);
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, 7000);
  EXPECT_EQ(testsignal::FftLengthForSpan(span), 1024u);
  for (int i = 0; i < 5; ++i) span = testsignal::ZoomedSpan(span, -1);
  EXPECT_EQ(span, 2000);
  EXPECT_EQ(testsignal::FftLengthForSpan(span), 2048u);
  EXPECT_EQ(testsignal::ZoomedSpan(span, -1), 2000);
  EXPECT_EQ(testsignal::ZoomedSpan(8000, 1), 8000);
  EXPECT_EQ(testsignal::FftLengthForSpan(8000), 512u);
  EXPECT_EQ(testsignal::FftLengthForSpan(3000), 2048u);
  EXPECT_EQ(testsignal::FftLengthForSpan(4000), 1024u);
  // Marker at 7,500 with a 2,000 span: shifted to 6,000..8,000.
  r = testsignal::CentredRange(2000, 7500);
  EXPECT_EQ(r.lo, 6000);
  EXPECT_EQ(r.hi, 8000);
  // Scrolling away from the marker pulls it to the nearer edge.
  EXPECT_EQ(testsignal::PullInto(1000, {3000, 5000}), 3000);
  EXPECT_EQ(testsignal::PullInto(7000, {3000, 5000}), 5000);
  EXPECT_EQ(testsignal::ThumbLength(2000, 401), 100u);
}

}  // namespace
