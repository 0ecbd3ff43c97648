/*
 * Checks printing of the frequency plot on two levels. Tables of cases feed the free functions
 * that blend colours, choose grid steps and split a range into strips. The fixture then prints a
 * filled TmyFreqGraph to pages kept in memory and reads their pixels back. The printer object is
 * shared by the whole process, so the fixture tests install their own target before printing and
 * TearDown puts the default one back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FreqGraphPrint.h"
#include "FreqGraphScale.h"
#include "TmyFreqGraph.h"
#include "vcl/Printer.h"

namespace {

using namespace freqgraphprint;
using freqgraph::LevelGridStep;
using freqgraph::PrintFrequencyGrid;
using freqgraph::RoundUpToStep;
using freqgraph::TFreqGrid;

// A negative factor takes a share of each byte away, a positive one adds a share of what is
// missing to 255. Shares are cut to whole numbers: half of 255 is 127, so 0xFF falls to 0x80 while
// a zero byte rises to 0x7F.
TEST(FreqGraphPrintTest, BlendColorMovesEachByte) {
  struct Case {
    TColor color;
    double factor;
    TColor expect;
  } cases[] = {
      {0x0000FF, -0.5, 0x000080},  // red halved: 255 - 127
      {0x0000FF, 0.5, 0x7F7FFF},   // towards white: 0 + 127
      {0x804020, -0.5, 0x402010}, {0x000000, 1.0, 0xFFFFFF}, {0xFFFFFF, -1.0, 0x000000}, {0x123456, 0.0, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendColor(c.color, c.factor), c.expect) << std::hex << c.color << " " << c.factor;
}

// Grid lines have to fall on samples, so 200000 by 30000 becomes 7 * 30000 = 210000, and a grid
// finer than the samples takes the sample step itself.
TEST(FreqGraphPrintTest, GridStepRisesToAMultipleOfTheSampleStep) {
  struct Case {
    int64_t grid, step, expect;
  } cases[] = {{1000000, 100000, 1000000}, {200000, 30000, 210000}, {50, 100, 100}, {250000, 100000, 300000}};
  for (const Case& c : cases) EXPECT_EQ(RoundUpToStep(c.grid, c.step), c.expect) << c.grid << " / " << c.step;
}

// The order shows in the second case: 200 px hold 4 labels, and 120000 doubled to 240000 gives 4.
// Widening first would pass 200000 (5 labels), stop at 500000 and round that to 510000.
TEST(FreqGraphPrintTest, PrintGridRoundsToTheSampleStepBeforeWidening) {
  // Six pixels a character against 108 MHz: "108" needs 30 px, "108.0" 50,
  // "108.00000" 90.
  auto measure = [](const AnsiString& s) { return static_cast<int>(s.size()) * 6; };
  struct Case {
    int64_t length;
    int width;
    int64_t step, expect;
    const char* pattern;
  } cases[] = {
      // 10^5 fits 10 labels at once: raised to 120000, no widening.
      {1000000, 500, 30000, 120000, "0.0"},
      // 10^5 -> 120000 (8 labels for 4) -> 240000.
      {1000000, 200, 30000, 240000, "0.0"},
      // 10^5 -> 140000 -> 280000 -> 700000 -> 1400000; the last pattern
      // comes from its decade, not from its five trailing zeros.
      {1500000, 60, 70000, 1400000, "0"},
      // The decade search ends at 10 Hz: 12 (8 labels for 6) -> 24.
      {100, 600, 3, 24, "0.00000"},
  };
  for (const Case& c : cases) {
    const TFreqGrid grid = PrintFrequencyGrid(c.length, 108000000, c.width, c.step, measure);
    EXPECT_EQ(grid.Step, c.expect) << c.length << " Hz on " << c.width << " by " << c.step;
    EXPECT_EQ(grid.Pattern, c.pattern) << c.length << " Hz on " << c.width << " by " << c.step;
  }
}

// The last argument is the floor of the step. With 0 the axis from -130 to -30 on 1300 px gets a
// step of 2, where the call without that argument raises it to 10.
TEST(FreqGraphPrintTest, PrintLevelStepsHaveNoFloor) {
  struct Case {
    double min, max;
    int text, height;
    double step;
  } cases[] = {
      {-130, -30, 13, 1300, 2},  // q = 1: 101 levels on 100 rows -> 2
      {-130, -30, 13, 520, 5},   // q = 2.5: 1 -> 2 -> 5, 21 levels on 40 rows
      {0, 1, 10, 300, 0.05},     // q = 1/30: 0.01 -> 0.02 -> 0.05
      {0, 0, 13, 130, 10},       // an empty axis still answers a step that advances
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(LevelGridStep(c.min, c.max, c.text, c.height, 0), c.step)
        << c.min << ".." << c.max << " on " << c.height;
}

// A strip starts one view plus one sample step after the one before, 250 + 10 = 260, so the end
// sample is not printed twice. The fourth would run from 780 to 1030 and is pulled back to 1000 -
// 250 = 750. Y counts from the top of the strip's own page.
TEST(FreqGraphPrintTest, StripsStepByTheViewAndBreakPages) {
  struct Case {
    const char* what;
    int64_t start, stop, length, step;
    int pageHeight;
    std::vector<TStrip> expect;
  } cases[] = {
      // clang-format off
      {"one view is one strip", 0, 1000, 1000, 10, 500, {{0, 0, 0}}},
      {"the last view is kept inside the range", 0, 1000, 250, 10, 10000,
       {{0, 0, 0}, {260, 0, 120}, {520, 0, 240}, {750, 0, 360}}},
      // Strips 100 high with rows of 10: 120 each, two fit on 250.
      {"a strip that does not fit starts a page", 0, 1000, 250, 10, 250,
       {{0, 0, 0}, {260, 0, 120}, {520, 1, 0}, {750, 1, 120}}},
      {"a page lower than a strip holds one each", 0, 600, 250, 10, 50, {{0, 0, 0}, {260, 1, 0}, {350, 2, 0}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    const std::vector<TStrip> got = PrintStrips(c.start, c.stop, c.length, c.step, c.pageHeight, 100, 10);
    // Stops the test on a difference, because the loop below indexes the expected strips by the
    // count received.
    ASSERT_EQ(got.size(), c.expect.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Position, c.expect[i].Position) << c.what << " " << i;
      EXPECT_EQ(got[i].Page, c.expect[i].Page) << c.what << " " << i;
      EXPECT_EQ(got[i].Y, c.expect[i].Y) << c.what << " " << i;
    }
  }
}

class FreqGraphPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    graph = std::make_unique<TmyFreqGraph>(nullptr);
    graph->SetBounds(0, 0, 400, 200);
    ASSERT_TRUE(graph->SetRange(0, 1000000, 10000));
    ASSERT_EQ(graph->AddGraphLine("sweep", "", clRed, false), 0);
    for (int i = 0; i <= 100; ++i) graph->AddSample(0, -80, false);
    graph->SetZoom(4);  // four strips: 0, 260000, 520000 and 750000
  }
  void TearDown() override { Printer()->SetTarget(std::make_unique<TDefaultPrinterTarget>()); }
  // The printer owns the target. The returned pointer must not be used after the next SetTarget,
  // so each case fetches its own.
  TMemoryPrinterTarget* UsePages(int Height) {
    auto* pages = new TMemoryPrinterTarget(800, Height);
    Printer()->SetTarget(std::unique_ptr<TPrinterTarget>(pages));
    return pages;
  }
  // Pixels of Color down the middle column of a page.
  static int CountDownTheMiddle(TBitmap* Page, TColor Color) {
    int n = 0;
    for (int y = 0; y < Page->Height(); ++y) n += Page->Canvas()->Pixels(Page->Width() / 2, y) == Color;
    return n;
  }
  std::unique_ptr<TmyFreqGraph> graph;
};

TEST_F(FreqGraphPrinting, PagesFollowTheStripLayout) {
  const int strip = 2 * graph->Image()->Height();  // page width 800 on an image 400 wide
  // Five strip heights have room for the four strips and the gaps between them; one height and a
  // pixel holds a single strip, hence four pages.
  struct Case {
    int pageHeight, pages;
  } cases[] = {{5 * strip, 1}, {strip + 1, 4}};
  for (const Case& c : cases) {
    TMemoryPrinterTarget* pages = UsePages(c.pageHeight);
    graph->SetPosition(0);
    ASSERT_TRUE(graph->Print()) << c.pageHeight;
    ASSERT_EQ(pages->PageCount(), c.pages) << c.pageHeight;
    EXPECT_EQ(graph->Position(), 750000) << "the view stays at the last strip";
    // Lines are printed in their colour halved, never in the screen colour.
    for (int p = 0; p < c.pages; ++p) {
      // At least one pixel per strip: 4 on the single page, 1 on each of four pages.
      EXPECT_GE(CountDownTheMiddle(pages->Page(p), 0x000080), 4 / c.pages) << c.pageHeight << " page " << p;
      EXPECT_EQ(CountDownTheMiddle(pages->Page(p), clRed), 0) << c.pageHeight << " page " << p;
    }
  }
}

TEST_F(FreqGraphPrinting, WithoutAPrinterPrintAnswersFalse) {
  Printer()->SetTarget(std::make_unique<TDefaultPrinterTarget>());
  EXPECT_FALSE(graph->Print());
}

}  // namespace
