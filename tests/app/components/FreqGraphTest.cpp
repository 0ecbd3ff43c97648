/*
 * Checks the frequency plot from its arithmetic up to its pixels. The first tests call the free
 * scale functions with tables of cases; the others drive one TmyFreqGraph per test. Its range has
 * to be set before lines are added, since a new range frees them; samples, zoom, marker and
 * pointer calls then act on that state. Drawing is checked by reading pixels, either of the layer
 * that carries the lines or of the finished image. Some tables run on one graph without a reset,
 * so the order of their cases matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <vector>

#include "FreqGraphScale.h"
#include "TmyFreqGraph.h"

namespace {

using namespace freqgraph;

// ---- scale arithmetic ------------------------------------------------------------------------

TEST(FreqGraphScaleTest, FrequencyGridTakesTheFirstStepWhoseLabelsFit) {
  // Six pixels a character: "108.0" is 30 px, a label needs 50.
  auto measure = [](const AnsiString& s) { return static_cast<int>(s.size()) * 6; };
  // A label needs five thirds of its measured width here, so 200 px hold 4 labels of 50. A step of
  // 10^5 gives 10 labels and 2 * 10^5 gives 5, both too many; 5 * 10^5 gives 2 and is taken.
  struct Case {
    int64_t length;
    int width;
    int64_t step;
    const char* pattern;
  } cases[] = {
      {20000000, 500, 2000000, "0"},   // 10 labels of "108": 20 MHz / 10 = 2 MHz
      {20000000, 1000, 1000000, "0"},  // 20 labels fit at 1 MHz
      {1000000, 500, 100000, "0.0"},   // labels "108.0", 50 px: 10 fit
      {1000000, 200, 500000, "0.0"},   // 4 fit: 5 * 10^5
      {1000000, 60, 1000000, "0"},     // 1 fits: 10^6, pattern rebuilt
      {100, 600, 20, "0.00000"},       // tiny views keep 5 decimals
  };
  for (const Case& c : cases) {
    TFreqGrid grid = FrequencyGrid(c.length, 108000000, c.width, measure);
    EXPECT_EQ(grid.Step, c.step) << c.length << " Hz on " << c.width;
    EXPECT_EQ(grid.Pattern, c.pattern) << c.length << " Hz on " << c.width;
  }
}

TEST(FreqGraphScaleTest, LevelStepsAndPatterns) {
  // The axis offers height / text rows, and the step is widened until its levels, both ends
  // counted, fit them. On 130 / 13 = 10 rows, -130 to -30 has 11 levels at 10 and 6 at 20.
  struct Case {
    double min, max;
    int text, height;
    double step;
  } cases[] = {
      {-130, -30, 13, 130, 20},                        // 11 labels of 10 dB need 11 rows
      {-130, -30, 13, 52, 50},                         // 4 rows: 10 -> 20 -> 50
      {-130, -30, 13, 1300, 10},                       // raised to 10
      {0, 1000, 13, 130, 200},   {0, 0, 13, 130, 10},  // an empty axis keeps the floor
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(LevelGridStep(c.min, c.max, c.text, c.height), c.step)
        << c.min << ".." << c.max << " on " << c.height;
  EXPECT_EQ(LevelPattern(25), "00");
  EXPECT_EQ(LevelPattern(2.5), "0.0");
}

// Halves go to the lower frequency on both sides of the origin 1000. 950 lies 50 below it and
// snaps to 900; plain integer division, which cuts towards zero, would treat the two sides
// differently.
TEST(FreqGraphScaleTest, SnapGoesToTheNearestGridPointAndHalvesDown) {
  struct Case {
    int64_t freq, expect;
  } cases[] = {{1000, 1000}, {1049, 1000}, {1050, 1000}, {1051, 1100}, {1149, 1100}, {950, 900}, {951, 1000}};
  for (const Case& c : cases) EXPECT_EQ(SnapToGrid(c.freq, 1000, 100), c.expect) << c.freq;
}

TEST(FreqGraphScaleTest, ZoomLimits) {
  // A view keeps at least two steps, so 1000 steps allow a zoom of 500 and 3 steps only 1. There
  // is a lower bound too, 1 for short ranges but 3 for 4000000 steps, which limits how many a view
  // can hold. A step count of -1 leaves the zoom as asked.
  struct Case {
    int zoom;
    int64_t steps;
    int expect;
  } cases[] = {{1000000, 1000, 500}, {0, 1000, 1}, {-5, 1000, 1}, {1, 4000000, 3}, {7, 3, 1}, {7, -1, 7}};
  for (const Case& c : cases) EXPECT_EQ(LimitZoom(c.zoom, c.steps), c.expect) << c.zoom << " of " << c.steps;
}

// ---- the control -----------------------------------------------------------------------------

class FreqGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { graph.reset(new TmyFreqGraph(nullptr)); }
  // A plot of Steps samples 100 Hz apart over a view of about Width pixels.
  void Lay(int Width, int64_t Steps) {
    graph->SetBounds(0, 0, Width, 200);
    ASSERT_TRUE(graph->SetRange(0, Steps * 100, 100));
  }
  TColor ImagePixel(int x, int y) { return graph->Image()->GetCanvas()->Pixels(x, y); }
  std::vector<TColor> ImagePixels() {
    std::vector<TColor> all;
    TBitmap* b = graph->Image()->Bitmap();
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) all.push_back(b->Canvas()->Pixels(x, y));
    return all;
  }
  // The layer is read as raw 32-bit pixels with the top byte masked off. Red is 0xFF0000 here but
  // 0x0000FF in a TColor, so these values can't be compared with those of ImagePixel.
  uint32_t LayerAt(int x, int y) { return static_cast<uint32_t*>(graph->Layer()->ScanLine(y))[x] & 0xFFFFFF; }
  std::unique_ptr<TmyFreqGraph> graph;
};

TEST_F(FreqGraphTest, ConstructedWithItsDefaults) {
  EXPECT_EQ(graph->Width(), 200);
  EXPECT_EQ(graph->Height(), 50);
  EXPECT_EQ(graph->Start(), 88000000);
  EXPECT_EQ(graph->Stop(), 108000000);
  EXPECT_EQ(graph->Position(), 88000000);
  EXPECT_EQ(graph->Step(), 1000000);
  EXPECT_EQ(graph->Min(), -130);
  EXPECT_EQ(graph->Max(), -30);
  EXPECT_EQ(graph->FreqLabel(), "Frequency");
  EXPECT_EQ(graph->Font()->Color(), clYellow);
  EXPECT_TRUE(graph->DoubleBuffered());
}

TEST_F(FreqGraphTest, SetRangeRules) {
  // The cases share one graph: a refused call leaves the 300 set by an earlier one. At least two
  // steps are needed, and 100 to 350 holds two and a half, so the end drops to 300.
  struct Case {
    int64_t start, end, step;
    bool ok;
    int64_t stop;
  } cases[] = {
      {100, 300, 100, true, 300},   // two steps
      {100, 250, 100, false, 300},  // one step: refused, nothing changes
      {100, 350, 100, true, 300},   // rounded down to the step grid
      {100, 1000, 0, false, 300},  {100, 1000, -100, false, 300},
      {500, 500, 100, false, 300}, {100, 300, 100, true, 300},  // the same range again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph->SetRange(c.start, c.end, c.step), c.ok) << c.start << ".." << c.end << " / " << c.step;
    EXPECT_EQ(graph->Stop(), c.stop) << c.start << ".." << c.end << " / " << c.step;
  }
  graph->AddGraphLine("a", "", clRed, false);
  ASSERT_TRUE(graph->SetRange(0, 1000, 10));
  EXPECT_EQ(graph->GetLinesCount(), 0) << "a new range frees the lines";
  EXPECT_EQ(graph->Zoom(), 1);
  EXPECT_EQ(graph->Length(), 1000);

  // The range itself is accepted; it is the line with three thousand million samples that is
  // refused, and nothing is added.
  ASSERT_TRUE(graph->SetRange(0, 3000000000LL, 1));
  EXPECT_EQ(graph->AddGraphLine("big", "", clRed, false), -1) << "samples beyond reach are reported";
  EXPECT_EQ(graph->GetLinesCount(), 0);
}

TEST_F(FreqGraphTest, StepBelowOneIsIgnoredAndShortRangesStillHoldASample) {
  ASSERT_TRUE(graph->SetRange(0, 200, 100));
  graph->AddGraphLine("a", "", clRed, false);
  for (int64_t bad : {0, -100}) {
    graph->SetStep(bad);
    EXPECT_EQ(graph->Step(), 100);
    EXPECT_EQ(graph->GetLinesCount(), 1) << "an ignored step keeps the lines";
  }
  graph->SetStep(1000);  // the range is shorter than one step now
  EXPECT_EQ(graph->GetLinesCount(), 0);
  ASSERT_EQ(graph->AddGraphLine("b", "", clRed, false), 0);
  // 200 / 1000 gives no whole step, yet the capacity is kept at 1. A line takes one sample more
  // than its capacity, for both ends of the range, so the third call is refused.
  EXPECT_EQ(graph->GetLine(0)->Capacity, 1);
  EXPECT_EQ(graph->AddSample(0, -50, false), 0);
  EXPECT_EQ(graph->AddSample(0, -50, false), 0);
  EXPECT_EQ(graph->AddSample(0, -50, false), -2);
}

TEST_F(FreqGraphTest, ChangeSampleNeverWritesOutsideTheArray) {
  ASSERT_TRUE(graph->SetRange(0, 1000, 100));  // capacity 10, 11 samples
  ASSERT_EQ(graph->AddGraphLine("lvl", "dBm", clRed, false), 0);
  ASSERT_EQ(graph->AddGraphLine("alt", "", clLime, true), 1);
  const TmyGraphLine* line = graph->GetLine(0);
  const float before = line->Samples[0];

  // The answer is 0 for a stored sample, -1 for a line that does not exist and -2 for an index
  // below -1 or a full line. Index -1 appends.
  EXPECT_EQ(graph->ChangeSample(0, -2, -50, false), -2) << "below -1 is refused";
  EXPECT_EQ(graph->ChangeSample(0, INT32_MIN, -50, false), -2);
  EXPECT_EQ(line->Length, 0);
  EXPECT_EQ(line->Samples[0], before);
  EXPECT_EQ(graph->ChangeSample(2, -1, -50, false), -1);
  EXPECT_EQ(graph->ChangeSample(-1, -1, -50, false), -1);

  EXPECT_EQ(graph->ChangeSample(0, -1, -500, false), 0);
  EXPECT_EQ(line->Length, 1);
  EXPECT_EQ(line->Samples[0], -130) << "clamped to Min";
  EXPECT_EQ(graph->ChangeSample(1, -1, 500, false), 0);
  EXPECT_EQ(graph->GetLine(1)->Samples[0], 160) << "alternative axis clamps to AltMax";
  // A NaN passes no comparison: it is stored as the axis minimum, not as NaN.
  EXPECT_EQ(graph->ChangeSample(0, 0, std::nan(""), false), 0);
  EXPECT_EQ(line->Samples[0], -130) << "NaN stored as Min";
  EXPECT_EQ(graph->ChangeSample(1, 0, -std::nan(""), false), 0);
  EXPECT_EQ(graph->GetLine(1)->Samples[0], 0) << "NaN stored as AltMin";

  for (int i = 1; i < 10; ++i) ASSERT_EQ(graph->AddSample(0, -100 + i, false), 0);
  // Index 50 leaves no gap: the sample goes to the first free place, 10, and fills the line.
  EXPECT_EQ(graph->ChangeSample(0, 50, -20, false), 0) << "beyond the length appends";
  EXPECT_EQ(line->Length, 11);
  EXPECT_EQ(line->Samples[10], -30) << "clamped to Max";
  EXPECT_EQ(graph->AddSample(0, -50, false), -2) << "capacity + 1 samples is full";
  EXPECT_EQ(graph->ChangeSample(0, 3, -77, false), 0) << "overwrite inside";
  EXPECT_EQ(line->Length, 11);

  // A frequency is cut to the sample at or below it, 399 to index 3. Where there is no sample the
  // answer is -131, one below the default Min. The frequency -1 has to be caught before the
  // division, since -1 / 100 is 0 in C++ and would read the first sample.
  struct Read {
    int line;
    int64_t freq;
    double value;
  } reads[] = {{0, 300, -77},   {0, 399, -77},  {0, 1000, -30},  {0, 1100, -131}, {0, -1, -131},
               {0, -100, -131}, {5, 300, -131}, {-1, 300, -131}, {1, 100, -131}};
  for (const Read& r : reads) EXPECT_EQ(graph->GetSample(r.line, r.freq), r.value) << r.line << " @ " << r.freq;
  EXPECT_EQ(graph->GetSampleIndex(0, 3), -77);

  // -100 / 100 is -1, the index that means append, so a frequency below the range must be refused
  // before it is taken for an index.
  EXPECT_EQ(graph->SetSample(0, -100, -60, false), -2) << "a frequency below the range has no sample";
  EXPECT_EQ(graph->SetSample(0, -250, -60, false), -2);
  EXPECT_EQ(graph->SetSample(0, 450, -60, false), 0);
  EXPECT_EQ(graph->GetSample(0, 400), -60);
}

TEST_F(FreqGraphTest, AxisEndsKeepASpan) {
  // Each case starts from the axis ends the one before it left. An end pushed past the other moves
  // it along, 1 apart: Min at -20 turns -130..-30 into -20..-19. An axis without a span would
  // leave nothing to scale by.
  struct Case {
    void (TmyFreqGraph::*set)(double);
    double value, min, max, altMin, altMax;
  } cases[] = {
      {&TmyFreqGraph::SetMin, -20, -20, -19, 0, 160},  // above Max: Max follows
      {&TmyFreqGraph::SetMax, -50, -51, -50, 0, 160},  // below Min: Min follows
      {&TmyFreqGraph::SetMax, 0, -51, 0, 0, 160},       {&TmyFreqGraph::SetAltMin, 200, -51, 0, 200, 201},
      {&TmyFreqGraph::SetAltMax, 100, -51, 0, 99, 100},
  };
  for (const Case& c : cases) {
    (graph.get()->*c.set)(c.value);
    EXPECT_EQ(graph->Min(), c.min) << c.value;
    EXPECT_EQ(graph->Max(), c.max) << c.value;
    EXPECT_EQ(graph->AltMin(), c.altMin) << c.value;
    EXPECT_EQ(graph->AltMax(), c.altMax) << c.value;
  }
}

TEST_F(FreqGraphTest, LineQueriesAndSetters) {
  ASSERT_TRUE(graph->SetRange(0, 1000, 100));
  graph->AddGraphLine("a-name-much-longer-than-thirty-one-characters", "t", clRed, false);
  EXPECT_EQ(std::strlen(graph->GetLine(0)->Name), 31u);
  graph->SetLinePos(0, 7);
  graph->SetShowLine(0, false);
  graph->SetLineColor(0, clLime);
  EXPECT_EQ(graph->GetLinePos(0), 7);
  EXPECT_FALSE(graph->GetShowLine(0));
  EXPECT_EQ(graph->GetLineColor(0), clLime);
  for (int bad : {-1, 1}) {
    EXPECT_EQ(graph->GetLineLen(bad), 0);
    EXPECT_EQ(graph->GetLinePos(bad), 0);
    EXPECT_FALSE(graph->GetShowLine(bad));
    EXPECT_EQ(graph->GetLineColor(bad), 0);
    EXPECT_EQ(graph->ClearGraphLine(bad), -1);
  }
  graph->AddSample(0, -50, false);
  // Clearing one line drops its samples but keeps the line; ClearGraph below removes the lines
  // themselves.
  EXPECT_EQ(graph->ClearGraphLine(0), 0);
  EXPECT_EQ(graph->GetLineLen(0), 0);
  graph->ClearGraph();
  EXPECT_EQ(graph->GetLinesCount(), 0);
}

TEST_F(FreqGraphTest, ZoomNarrowsTheViewAroundItsCentreOrTheMarker) {
  Lay(400, 1000);
  // 1000 steps limit the zoom to 500, so the view is 100000 / 500 = 200 long. Around the old
  // centre 50000 it starts at 50000 - 100 = 49900.
  graph->SetZoom(1000000);
  EXPECT_EQ(graph->Zoom(), 500);
  EXPECT_EQ(graph->Length(), 200);
  EXPECT_EQ(graph->Position(), 49900) << "centred on the old view's centre";

  // At zoom 4 the view is 25000 long; centred on the marker at 10000 it would start at -2500, so
  // it is held at 0.
  graph->SetZoom(4);
  graph->SetShowMarker(true);
  graph->SetMarkerFreq(10000);
  graph->SetMarkerZoom(true);
  EXPECT_EQ(graph->Position(), 0) << "centred on the marker at once, kept in the range";
  graph->SetZoom(10);
  EXPECT_EQ(graph->Position(), 10000 - 5000) << "centred on the marker";
  // The argument is the right end of the view: 90000 - 10000 = 80000.
  graph->SetDisplayTo(90000);
  EXPECT_EQ(graph->Position(), 80000);
}

TEST_F(FreqGraphTest, PointerSnapsHalfAStepDownAndToTheFourthLinesPeak) {
  // The first layout serves to learn the plot's width. The second narrows the control by the odd
  // pixel, if there is one, and lays half as many steps as pixels, so that a pixel is 50 Hz and
  // every second one falls halfway between samples.
  Lay(300, 10);
  const int w = graph->PlotWidth() / 2 * 2;  // an even view width
  Lay(300 - (graph->PlotWidth() - w), w / 2);
  ASSERT_EQ(graph->PlotWidth(), w);
  ASSERT_EQ(graph->Length(), w * 50) << "half a step per pixel";
  int64_t picked = -1;
  graph->OnHoverPick = [&](TObject*, int64_t f, TShiftState) { picked = f; };
  struct Case {
    int x;
    int64_t freq;
  } cases[] = {{0, 0}, {1, 0}, {2, 100}, {3, 100}, {4, 200}, {-1, -1}};
  for (const Case& c : cases) {
    // Cleared before each call, so that a call which picks nothing does not show the last pick.
    picked = -1;
    graph->PointerAt(graph->PlotLeft() + c.x, 5, TShiftState());
    EXPECT_EQ(picked, c.freq) << "x " << c.x;
  }
  graph->PointerAt(graph->PlotLeft() + w, 5, TShiftState());
  EXPECT_EQ(picked, -1) << "right of the plot nothing happens";

  // Ten samples per pixel column; the fourth line peaks at index 57.
  Lay(300, 10 * graph->PlotWidth());
  // Column 5 stands for 5000 Hz, index 50. With fewer than four lines that is the pick; the fourth
  // line draws it to its peak. Indices 57 and 58 are equally high and the first is taken, unlike
  // GetVisibleLocalMax, where the last of equals wins.
  for (int n = 0; n < 4; ++n) {
    graph->AddGraphLine("l", "", clRed, false);
    for (int i = 0; i < 100; ++i) graph->AddSample(n, i == 57 || i == 58 ? -50 : -100, false);
    graph->PointerAt(graph->PlotLeft() + 5, 5, TShiftState());
    EXPECT_EQ(picked, n < 3 ? 5000 : 5700) << (n + 1) << " lines";
  }
  EXPECT_EQ(graph->HoverIndex(), 57);
}

TEST_F(FreqGraphTest, VisibleLocalMaxLooksThreePixelsAround) {
  Lay(300, 10 * 280);
  const int w = graph->PlotWidth();
  // Three columns' worth of samples plus one. If the plot were 280 px wide, this would be 3 * 2800
  // / 280 + 1 = 31.
  const int reach = 3 * (graph->Length() / 100) / w + 1;  // samples either side
  graph->AddGraphLine("l", "", clRed, false);
  // The values rely on a reach below 50: the peak at 100 - reach must stay outside the window
  // around index 0, which is expected to hold equal values.
  std::vector<double> v(200, -100);
  v[100 + reach] = -60;
  v[100 + reach + 1] = -40;  // just out of reach
  v[100 - reach] = -60;      // equal maxima: the last one wins
  for (double s : v) graph->AddSample(0, s, false);
  EXPECT_EQ(graph->GetVisibleLocalMax(0, 100), 100 + reach);
  EXPECT_EQ(graph->GetVisibleLocalMax(0, 0), reach) << "equal maxima: the last one";
  EXPECT_EQ(graph->GetVisibleLocalMax(0, -1), -1);
  EXPECT_EQ(graph->GetVisibleLocalMax(0, 200), -1);
  EXPECT_EQ(graph->GetVisibleLocalMax(1, 100), -1);
}

TEST_F(FreqGraphTest, ReadoutRowsInCursorMarkerAndDeltaModes) {
  ASSERT_TRUE(graph->SetRange(100000000, 101000000, 100000));
  graph->AddGraphLine("Peak", "dBm", clRed, false);
  for (double s : {-80.0, -70.0, -60.0}) graph->AddSample(0, s, false);
  graph->SetMarkerFreq(100100000);
  const int64_t cursor = 100200000, unfilled = 100500000;
  // Row 0 is the cursor and row 1 the marker; column 0 is the frequency and column 1 the first
  // line. A frequency of -1 stands for no cursor. The marker row survives that, but in delta mode
  // it holds cursor minus marker, here 100.2 - 100.1 MHz and -60 - -70 = 10, and goes empty.
  struct Case {
    bool marker, delta;
    int row, column;
    int64_t freq;
    const char* text;
  } cases[] = {
      {false, false, 0, 0, cursor, "Frequency=100.2 MHz"},
      {false, false, 0, 1, cursor, "Peak=-60.0 dBm"},
      {false, false, 0, 1, unfilled, "Peak=?"},
      {false, false, 0, 0, -1, ""},
      {false, false, 1, 0, cursor, ""},  // no marker row without the marker
      {true, false, 1, 0, cursor, "Frequency=100.1 MHz"},
      {true, false, 1, 1, cursor, "Peak=-70.0 dBm"},
      {true, false, 1, 0, -1, "Frequency=100.1 MHz"},
      {true, false, 1, 1, -1, "Peak=-70.0 dBm"},
      {true, true, 1, 0, cursor, "Frequency=100 kHz"},
      {true, true, 1, 1, cursor, "Peak=10.0 dBm"},
      {true, true, 1, 1, unfilled, "Peak=?"},
      {true, true, 1, 0, -1, ""},
      {true, true, 1, 1, -1, ""},
      {true, true, 0, 1, -1, ""},
  };
  for (const Case& c : cases) {
    graph->SetShowMarker(c.marker);
    graph->SetDeltaMode(c.delta);
    EXPECT_EQ(graph->TopLabelText(c.row, c.column, c.freq), c.text)
        << "marker " << c.marker << " delta " << c.delta << " row " << c.row << " column " << c.column;
  }
  graph->SetMarkerFreq(100400000);
  graph->SetDeltaMode(false);
  EXPECT_EQ(graph->TopLabelText(1, 1, cursor), "Peak=?") << "an unfilled marker index";
}

TEST_F(FreqGraphTest, ReadoutRowsAreDrawnOnlyWithShowTopLabel) {
  graph->SetBounds(0, 0, 400, 200);
  ASSERT_TRUE(graph->SetRange(100000000, 101000000, 100000));
  graph->AddGraphLine("Peak", "dBm", clRed, false);
  graph->AddSample(0, -60, false);
  // Counts clAqua pixels in the band above the plot, over the plot's width.
  auto yellowish = [&]() {
    int n = 0;
    for (int y = 0; y < graph->PlotTop(); ++y)
      for (int x = graph->PlotLeft(); x < graph->PlotLeft() + graph->PlotWidth(); ++x) n += ImagePixel(x, y) == clAqua;
    return n;
  };
  graph->PointerAt(graph->PlotLeft() + 1, 5, TShiftState());
  EXPECT_EQ(yellowish(), 0);
  graph->SetShowTopLabel(true);
  graph->PointerAt(graph->PlotLeft() + 1, 5, TShiftState());
  EXPECT_GT(yellowish(), 10) << "the frequency read-out in ColorFreq";
  graph->PointerLeft();
  EXPECT_EQ(yellowish(), 0);
}

// ---- drawing ---------------------------------------------------------------------------------

TEST_F(FreqGraphTest, DenseViewDrawsOneTouchingSpanPerColumn) {
  graph->SetBounds(0, 0, 140, 200);
  ASSERT_TRUE(graph->SetRange(0, 100000, 100));  // 1,000 steps
  // More than two steps per column, so that the line is drawn as spans and not as a polyline.
  ASSERT_LT(graph->PlotWidth(), 1000 / 2);
  graph->SetShowGrid(false);
  graph->AddGraphLine("l", "", clRed, false);
  // The first half is flat; from index 500 on the level swings between -60 and -40, so the columns
  // there have to span both.
  for (int i = 0; i <= 1000; ++i) graph->AddSample(0, i < 500 ? -120 : i % 2 ? -40 : -60, false);
  graph->DrawGraph();

  const int w = graph->PlotWidth(), rows = graph->Layer()->Height();
  const uint32_t red = 0xFF0000;  // red in the layer's byte order
  int prevTop = -1, prevBottom = -1;
  for (int x = 0; x < w; ++x) {
    int top = -1, bottom = -1, lit = 0;
    for (int y = 0; y < rows; ++y) {
      const uint32_t p = LayerAt(x, y);
      if (p == 0) continue;
      ASSERT_EQ(p, red) << x << "," << y;
      if (top < 0) top = y;
      bottom = y;
      ++lit;
    }
    ASSERT_GT(lit, 0) << "column " << x << " drawn";
    EXPECT_EQ(lit, bottom - top + 1) << "column " << x << " is one span";
    if (x > 0) {
      // Rows count downwards. Spans that overlap or adjoin make the line unbroken, which is put to
      // the test at index 500, where the level jumps up from -120.
      EXPECT_TRUE(top <= prevBottom + 1 && bottom >= prevTop - 1) << "column " << x << " touches " << x - 1;
    }
    prevTop = top;
    prevBottom = bottom;
  }
  // A flat stretch is one pixel high; an alternating one covers both levels.
  EXPECT_EQ(LayerAt(2, graph->GetY(-120, false)), red);
  EXPECT_EQ(LayerAt(2, graph->GetY(-120, false) - 1), 0u);
  for (int y = graph->GetY(-40, false); y <= graph->GetY(-60, false); ++y) EXPECT_EQ(LayerAt(w - 3, y), red) << y;
}

TEST_F(FreqGraphTest, LinesAreOredOntoTheGrid) {
  graph->SetBounds(0, 0, 300, 200);
  ASSERT_TRUE(graph->SetRange(0, 2000, 100));  // sparse: a polyline
  // The first grid level above Min. The flat line runs along a dotted grid line, so it crosses
  // both dots and gaps.
  const double gridLevel = graph->Min() + graph->LevelGridStep();
  graph->AddGraphLine("l", "", clRed, false);
  for (int i = 0; i <= 20; ++i) graph->AddSample(0, gridLevel, false);
  graph->DrawGrid();
  const int y = graph->GetY(gridLevel, false);
  int yellow = 0, red = 0;  // yellow: red ORed onto green
  // Starts one column in, past the axis at PlotLeft.
  for (int x = graph->PlotLeft() + 1; x < graph->PlotLeft() + graph->PlotWidth(); ++x) {
    yellow += ImagePixel(x, y) == (clRed | clGreen);
    red += ImagePixel(x, y) == clRed;
  }
  EXPECT_GT(yellow, 10) << "red over a green grid dot";
  EXPECT_GT(red, 10) << "red between the dots";
}

TEST_F(FreqGraphTest, XorCursorEraseRestoresThePixels) {
  graph->SetBounds(0, 0, 300, 200);
  ASSERT_TRUE(graph->SetRange(0, 2000, 100));
  graph->AddGraphLine("l", "", clLime, false);
  for (int i = 0; i <= 20; ++i) graph->AddSample(0, -130 + i * 5, false);
  graph->DrawGrid();
  // Taken before a cursor is drawn. XOR with the same colour twice gives the old pixel back, so
  // after the cursor has moved once and left, the image must match this copy exactly.
  const std::vector<TColor> before = ImagePixels();
  graph->PointerAt(graph->PlotLeft() + 30, 5, TShiftState());
  const int x = graph->CursorX();
  ASSERT_NE(x, -1);
  EXPECT_NE(ImagePixels(), before);
  EXPECT_EQ(ImagePixel(x, graph->PlotTop() + 2), clRed) << "red XOR black";
  graph->PointerAt(graph->PlotLeft() + 100, 5, TShiftState());
  graph->PointerLeft();
  EXPECT_EQ(graph->CursorX(), -1);
  EXPECT_EQ(graph->HoverFreq(), -1);
  EXPECT_EQ(ImagePixels(), before);

  // At zoom 1 the view fills the range and can't scroll. Zoom 2 starts it at 500 with a length of
  // 1000, which leaves room for 300 more.
  graph->SetZoom(2);
  graph->PointerAt(graph->PlotLeft() + 30, 5, TShiftState());
  ASSERT_NE(graph->CursorX(), -1);
  // The redraw wipes the cursor's pixels. Were CursorX kept, the next erase would XOR a line onto
  // the fresh image.
  graph->SetPosition(graph->Position() + 300);
  EXPECT_EQ(graph->CursorX(), -1) << "scrolling redraws and forgets the cursor";
}

TEST_F(FreqGraphTest, MarkerBeyondStopIsDrawnAtStop) {
  graph->SetBounds(0, 0, 300, 200);
  ASSERT_TRUE(graph->SetRange(0, 2000, 100));
  graph->SetShowMarker(true);
  graph->SetMarkerFreq(5000);
  EXPECT_EQ(graph->MarkerFreq(), 2000);
  const int x = graph->PlotLeft() + graph->PlotWidth() - 1;  // the plot's last column
  EXPECT_EQ(ImagePixel(x, graph->PlotTop() + 2), clBlue);
  graph->SetMarkerFreq(-50);
  EXPECT_EQ(graph->MarkerFreq(), 0);
  // At Start the marker crosses the white axis, and blue XOR white gives 0x00FFFF; over black it
  // stays blue.
  EXPECT_EQ(ImagePixel(graph->PlotLeft(), graph->PlotTop() + 2), clBlue ^ clWhite) << "XOR over the axis";
}

TEST_F(FreqGraphTest, FollowScrollsTheViewToTheNewSample) {
  graph->SetBounds(0, 0, 300, 200);
  ASSERT_TRUE(graph->SetRange(0, 100000, 100));
  graph->SetZoom(10);
  graph->AddGraphLine("l", "", clRed, false);
  int64_t picked = -1;
  graph->OnHoverPick = [&](TObject*, int64_t f, TShiftState) { picked = f; };
  // Picking is switched off, yet following still reports to OnHoverPick; the call must leave the
  // switch as it found it.
  graph->SetHoverPick(false);
  // Only the last sample asks the view to follow. Index 600 is 60000 Hz and the view is 10000
  // long, so it starts at 55000.
  for (int i = 0; i <= 600; ++i) graph->AddSample(0, -80, i == 600);
  EXPECT_EQ(graph->Position(), 60000 - 5000);
  EXPECT_NEAR(static_cast<double>(picked), 60000, 200);
  EXPECT_FALSE(graph->HoverPick()) << "restored after the call";
  EXPECT_NE(graph->CursorX(), -1);
}

}  // namespace
