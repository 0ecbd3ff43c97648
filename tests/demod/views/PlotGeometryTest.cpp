// Where the display's grid, curves and waterfall lines fall.
#include <gtest/gtest.h>

#include <vector>

#include "PlotGeometry.h"

namespace {

TEST(PlotGeometry, GridLinesAndTicks) {
  // 101 columns in 4 divisions: the lines meet both edges.
  std::vector<int32_t> columns;
  for (int i = 0; i <= 4; ++i) columns.push_back(DivisionColumn(101, i, 4));
  EXPECT_EQ(columns, (std::vector<int32_t>{0, 25, 50, 75, 100}));
  // 16 divisions of a 400 column plot round down.
  EXPECT_EQ(DivisionColumn(400, 1, 16), 24);
  EXPECT_EQ(DivisionColumn(400, 16, 16), 399);
  // A pane of 93 rows with the spectrum's 10 dB divisions for -100 dB.
  EXPECT_EQ(LevelRow(93, 0, 10), 0);
  EXPECT_EQ(LevelRow(93, 3, 10), 27);
  EXPECT_EQ(LevelRow(93, 10, 10), 93);

  EXPECT_EQ(SubTickPositions(100, 2, 5), (std::vector<int32_t>{10, 20, 30, 40, 60, 70, 80, 90}));
  EXPECT_EQ(SubTickPositions(99, 3, 2), (std::vector<int32_t>{16, 49, 82}));
  EXPECT_TRUE(SubTickPositions(100, 4, 1).empty());  // one sub-tick: only the division lines
}

TEST(PlotGeometry, TraceRows) {
  struct Case {
    float value;
    int32_t row;
  } cases[] = {{100, 0}, {1000, 0}, {0, 25}, {-100, 50}, {-1000, 50}, {50, 12}, {-99, 49}};
  for (const Case& c : cases) EXPECT_EQ(TraceRow(c.value, 100, -100, 50), c.row) << c.value;
}

TEST(PlotGeometry, SamplesShownByTheTrace) {
  struct Case {
    int32_t width, divisions;
    float timePerDivision, rate;
    uint32_t n;
    int32_t count;
  } cases[] = {
      {400, 16, 0.001f, 11025, 512, 176},  // 176.4 samples span the width: cut there
      {400, 16, 0.01f, 11025, 512, 510},   // fewer samples than the width holds: all but two
      {256, 10, 0.001f, 25600, 512, 256},  // one pixel a sample
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timePerDivision);
    EXPECT_EQ(TraceSamplesShown(c.width, c.divisions, c.timePerDivision, c.rate, c.n).count, c.count);
  }
  EXPECT_NEAR(TraceSamplesShown(256, 10, 0.001f, 25600, 512).pixelsPerSample, 1.0, 1e-6);
}

TEST(PlotGeometry, Trigger) {
  // One trace: a rise through 0 between samples 3 and 4, a fall between 8
  // and 9; 20 samples leave room for count 5 while i + 5 < 17.
  std::vector<int32_t> s = {-10, -10, -10, -10, 30,  30,  30,  30,  30,  -10,
                            -10, -10, -10, -10, -10, -10, -10, -10, -10, -10};
  struct Case {
    bool rising, falling;
    float level;
    bool found;
    uint32_t start;
    int32_t offset;
  } cases[] = {
      {true, false, 0, true, 3, 1},    // a quarter of the way at 4 pixels a sample
      {false, true, 0, true, 8, 3},    // three quarters of the way down
      {true, true, 0, true, 3, 1},     // the first crossing of either kind
      {true, false, 40, false, 0, 0},  // never crosses
      {false, false, 40, true, 0, 0},  // no trigger: from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rising << c.falling << " level " << c.level);
    const TriggerHit hit = FindTrigger(s.data(), 1, 20, 5, c.level, c.rising, c.falling, 4.0);
    EXPECT_EQ(hit.found, c.found);
    EXPECT_EQ(hit.start, c.start);
    EXPECT_EQ(hit.offset, c.offset);
  }
  // The search stops where count samples no longer fit after the crossing.
  EXPECT_FALSE(FindTrigger(s.data(), 1, 20, 14, 0, false, true, 4.0).found);
  // The second of two interleaved traces is not searched.
  std::vector<int32_t> two = {-10, 50, 30, 50, 30, 50, 30, 50, 30, 50, 30, 50, 30, 50, 30, 50};
  EXPECT_EQ(FindTrigger(two.data(), 2, 8, 1, 0, true, false, 1.0).start, 0u);
}

TEST(PlotGeometry, CurveRowsAndPalette) {
  EXPECT_EQ(CurveRowAt(0, 0, 10, 10, 20), 9);
  EXPECT_EQ(CurveRowAt(5, 0, 10, 10, 20), 14);
  EXPECT_EQ(CurveRowAt(10, 0, 10, 10, 20), 19);
  EXPECT_EQ(CurveRowAt(7, 7, 10, 7, 20), 19);  // a single column takes the new row

  EXPECT_EQ(PaletteEntryForRow(0, 100), 0);  // strongest signal: entry 0
  EXPECT_EQ(PaletteEntryForRow(50, 100), 127);
  EXPECT_EQ(PaletteEntryForRow(100, 100), 255);

  EXPECT_EQ(DimmedColor(0x008000, 0x000000, true), 0x008000u);
  EXPECT_EQ(DimmedColor(0x008000, 0x000000, false), 0x004000u);
  EXPECT_EQ(DimmedColor(0xFFFFFF, 0x404040, false), 0x9F9F9Fu);

  EXPECT_EQ(FrequencyColumn(2000, 2000, 22000, 401), 0);
  EXPECT_EQ(FrequencyColumn(12000, 2000, 22000, 401), 200);
  EXPECT_EQ(FrequencyColumn(22000, 2000, 22000, 401), 400);
}

TEST(PlotGeometry, ThresholdLabelMovesPastMarkers) {
  struct Case {
    std::vector<int32_t> markers;
    int32_t x;
  } cases[] = {
      {{}, 2},        {{100}, 2},  // far right of the label
      {{10}, 12},                  // crosses it: the label moves right of the line
      {{10, 40}, 42},              // then crosses the second one
      {{40, 10}, 12},              // in marker order: the first did not cross
      {{0}, 2},                    // exactly at x - 2: not crossing
      {{32}, 2},                   // exactly at x + width + 2: not crossing
  };
  for (const Case& c : cases) EXPECT_EQ(ThresholdLabelX(c.markers, 28), c.x) << c.markers.size();
}

TEST(PlotGeometry, StackedWaterfallLines) {
  struct Case {
    int32_t i, count;
    bool perspective;
    int32_t offset, end, scale, rise, fade;
  } cases[] = {
      // 200 x 100 rows, shift 6, spacing 12: the newest line ends (100 x 6) / 12
      // columns short of the edge, older ones further right and higher.
      {2, 3, false, 0, 149, 100, 0, 0},
      {0, 3, false, 12, 161, 100, 24, 46},
      {2, 3, true, 0, 199, 96, 0, 0},  // perspective: (8 - 3 + 1 + 2) x 12 rows
      {0, 3, true, 12, 187, 72, 0, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << " of " << c.count << (c.perspective ? " perspective" : ""));
    const StackLine line = StackLineGeometry(c.i, c.count, 200, 100, 6, 12, c.perspective);
    EXPECT_EQ(line.offset, c.offset);
    EXPECT_EQ(line.end, c.end);
    EXPECT_EQ(line.scale, c.scale);
    EXPECT_EQ(line.rise, c.rise);
    EXPECT_EQ(line.fade, c.fade);
    EXPECT_TRUE(line.Shown());
  }
  // An old perspective line shifted past its own end is not drawn.
  EXPECT_FALSE(StackLineGeometry(0, 40, 200, 100, 6, 12, true).Shown());
}

TEST(PlotGeometry, HistoryKeepsTheNewestLines) {
  std::vector<int32_t> history;
  int32_t count = 0;
  std::vector<int32_t> newest;
  for (int32_t v = 1; v <= 4; ++v) {
    const int32_t line = AdvanceHistory(history, count, 2, 3);
    history[line * 2] = v;
    history[line * 2 + 1] = -v;
    newest.push_back(line);
  }
  EXPECT_EQ(newest, (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int32_t>(history.begin(), history.begin() + 6), (std::vector<int32_t>{2, -2, 3, -3, 4, -4}));

  // The pane shrank to two lines: the newest one stays, the new one follows.
  EXPECT_EQ(AdvanceHistory(history, count, 2, 2), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(history[0], 4);
  // No line fits, or the lines were kept for another length: start afresh.
  EXPECT_EQ(AdvanceHistory(history, count, 2, 0), -1);
  EXPECT_EQ(count, 0);
  count = 3;
  EXPECT_EQ(AdvanceHistory(history, count, 100, 5), 0);
  EXPECT_EQ(count, 1);
}

TEST(PlotGeometry, RowCursorText) {
  EXPECT_EQ(RowCursorTextTop(20, 60, 13, 2), 33);  // room: centred
  EXPECT_EQ(RowCursorTextTop(30, 40, 13, 2), 13);  // too close: above the upper row
  EXPECT_EQ(RowCursorTextTop(10, 20, 13, 2), 24);  // above would reach the top: below the lower row
}

}  // namespace
