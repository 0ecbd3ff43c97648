// Axis label texts and places, measured with a fixed-pitch stand-in font.
#include <gtest/gtest.h>

#include <cstring>

#include "DisplayLabels.h"
#include "SignalDisplay.h"
#include "WindowHarness.h"

namespace {

// Checks the axis labels in two stages: the free functions that build level and frequency labels
// from plain numbers, then a SignalDisplay that supplies those numbers from its own settings. Text
// widths come from the measuring function passed to FrequencyLabels, here six pixels a character,
// so the expected places can be worked out by hand and do not depend on an installed font.
int32_t SixPixelsEach(const char* text) { return static_cast<int32_t>(std::strlen(text)) * 6; }

TEST(DisplayLabels, LevelLabels) {
  EXPECT_EQ(LevelLabelTexts(-100, false, 1, 0),
            (std::vector<std::string>{"0dB", "-20dB", "-40dB", "-60dB", "-80dB", "-100dB"}));
  EXPECT_EQ(LevelLabelTexts(-100, true, 1, 0),
            (std::vector<std::string>{"1.0000", "0.8000", "0.6000", "0.4000", "0.2000", "0.0000"}));
}

TEST(DisplayLabels, SignedFrequenciesAtWholeSteps) {
  FrequencyAxis axis;
  axis.minimum = 2000;
  axis.maximum = 22000;
  axis.offset = -12000;
  axis.step = 5000;
  axis.divisions = 20;
  axis.signedLabels = true;
  const int32_t left = 30, width = 401;  // divisions 400 / 20 = 20 px apart
  // The offset is added before formatting: 22000 - 12000 gives "+10kHz". Labels run from the
  // highest frequency down, centred on their columns: +5 kHz is 17000 Hz, column (17000 - 2000) /
  // 50 = 300, less half of its 30 pixels.
  const auto labels = FrequencyLabels(axis, left, width, SixPixelsEach);
  // Must stop the test on failure, because the loop below indexes expected[] by labels.size().
  ASSERT_EQ(labels.size(), 5u);
  struct Expected {
    const char* text;
    int32_t x;
  } expected[] = {
      {"+10kHz", left + width - 2 - 36},  // right end kept at the edge - 2
      {"+5kHz", left + 300 - 15},        {"0", left + 200 - 3},
      {"-5kHz", left + 100 - 15},        {"-10kHz", left + 2},  // kept at left + 2
  };
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, expected[i].text);
    EXPECT_EQ(labels[i].x, expected[i].x) << expected[i].text;
  }
}

TEST(DisplayLabels, EndsOnlyWithoutStepOrWithListedMarkers) {
  FrequencyAxis axis;
  axis.minimum = 0;
  axis.maximum = 24000;
  axis.offset = -12000;
  const auto labels = FrequencyLabels(axis, 0, 200, SixPixelsEach);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "-12kHz");
  EXPECT_EQ(labels[0].x, 2);
  EXPECT_EQ(labels[1].text, "12kHz");
  EXPECT_EQ(labels[1].x, 198 - 30);
  EXPECT_EQ(labels[2].text, "0");
  EXPECT_EQ(labels[2].x, (200 - 6) / 2);

  // The step alone would allow more labels, but shown markers cut the list to the two ends.
  axis.step = 1000;
  axis.markersExist = axis.markersShown = true;  // no "0" beside markers
  EXPECT_EQ(FrequencyLabels(axis, 0, 200, SixPixelsEach).size(), 2u);
}

TEST(DisplayLabels, DisplayFeedsItsAxes) {
  kqtest::RootWindow root(300, 200);
  auto* d = new SignalDisplay(root.get(), 0, 0, 200, 100);
  d->SetSampleRate(1000.0f);
  d->SetLabelSampleOffset(10);   // 10 ms
  d->SetTimeOffset(0.0052349f);  // cut, not rounded, to hundredths of a division
  EXPECT_EQ(d->TimeLabelTexts(), (std::vector<std::string>{"15.23ms", "31.23ms"}));

  d->SetPlotKind(PlotWaterfall);
  EXPECT_EQ(d->LabelWidth(200, 100), 200);
  d->AddStyle(SDS_WFSTACK);
  // Stacked lines shift sideways, so the labels get less width: 100 / 12 = 8 whole lines of 6
  // pixels leave 152.
  EXPECT_EQ(d->LabelWidth(200, 100), 200 - (100 / 12) * 6);
  d->AddStyle(SDS_WFPERSPECTIVE);
  EXPECT_EQ(d->LabelWidth(200, 100), 200);

  d->SetMarkerCount(1);
  EXPECT_TRUE(d->LabelAxis().markersShown);  // bottom labels and read-out by default
  d->RemoveStyle(SDS_READOUT);
  EXPECT_FALSE(d->LabelAxis().markersShown);
}

}  // namespace
