// The XY view's setters and what its paint draws from a block of points,
// read back from a memory DIB: the trace ends, clamping, the centre scale's
// ticks and the grid's dimmed colour.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PlotGeometry.h"
#include "WindowHarness.h"
#include "XYScopeView.h"

using kqtest::RootWindow;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000, kGreen = 0x008000;

// Each test gets a new root window and view. The pictures cover the whole view with its border, so
// client positions are always written as left + x and top + y.
class XYScopeTest : public testing::Test {
 protected:
  void SetUp() override {
    // A border of 2 leaves a 201 x 101 client area: W = 200, H = 100.
    view = new XYScopeView(root.get(), 10, 10, 205, 105);
    view->Show(SW_SHOW);
    kqtest::Pump(10);
  }
  // Sets left and top as well, so a test must call this before it uses them; until then both are
  // 0.
  std::unique_ptr<DibSurface> Picture() {
    auto p = kqtest::Render(view);
    left = view->client.left;
    top = view->client.top;
    return p;
  }
  // The vector holds x and y in turn, hence half its size as the number of points.
  void Feed(std::vector<int16_t> xy) { view->SetSamples16(xy.data(), static_cast<uint32_t>(xy.size() / 2)); }

  RootWindow root{300, 200};
  XYScopeView* view = nullptr;
  int left = 0, top = 0;
};

TEST_F(XYScopeTest, SettersNormaliseWhatTheyStore) {
  EXPECT_EQ(view->style & (XYS_GRID | XYS_SCALE), 0u);
  // 512 points of two values each.
  EXPECT_EQ(view->Points.size(), 1024u);
  struct Case {
    void (XYScopeView::*set)(int32_t);
    int32_t XYScopeView::*field;
    int32_t value, stored;
  };
  // Divisions are rounded down to an even number (7 to 6, 1 to 0) and scales are at least 1. All
  // rows act on the same view, so a row must store something other than what is already there, or
  // the repaint check fails.
  const Case cases[] = {
      {&XYScopeView::SetGridDivisions, &XYScopeView::GridDivisions, 7, 6},
      {&XYScopeView::SetGridDivisions, &XYScopeView::GridDivisions, 1, 0},
      {&XYScopeView::SetGridDivisions, &XYScopeView::GridDivisions, 10, 10},
      {&XYScopeView::SetScaleX, &XYScopeView::ScaleX, 0, 1},
      {&XYScopeView::SetScaleX, &XYScopeView::ScaleX, 100, 100},
      {&XYScopeView::SetScaleY, &XYScopeView::ScaleY, -5, 1},
      {&XYScopeView::SetTickLength, &XYScopeView::TickLength, 3, 3},
      {&XYScopeView::SetSubTicks, &XYScopeView::SubTicks, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    view->needsRedraw = 0;
    (view->*c.set)(c.value);
    EXPECT_EQ(view->*c.field, c.stored);
    EXPECT_EQ(view->needsRedraw.load(), 1) << "a change repaints";
    // The second call passes the raw value again. 7 has to be normalised to 6 before it is
    // compared with the stored 6, otherwise it would count as a change.
    view->needsRedraw = 0;
    (view->*c.set)(c.value);
    EXPECT_EQ(view->needsRedraw.load(), 0) << "the same value again does not";
  }
}

TEST_F(XYScopeTest, SamplesAreCopiedUpToThePointCountAndSignExtended) {
  view->SetPointCount(3);
  EXPECT_EQ(view->Points, std::vector<int32_t>(6, 0));
  // Four points for a buffer of three: the last pair is dropped.
  Feed({1, -1, 2, -2, 3, -3, 4, -4});
  EXPECT_EQ(view->Points, (std::vector<int32_t>{1, -1, 2, -2, 3, -3}));
  Feed({-32768, 32767});
  EXPECT_EQ(view->Points, (std::vector<int32_t>{-32768, 32767, 2, -2, 3, -3})) << "later points keep their values";

  view->SetPointCount(3);
  EXPECT_EQ(view->Points[0], -32768) << "the same count keeps the buffer";
  // Only a different count starts again from zeros.
  view->SetPointCount(2);
  EXPECT_EQ(view->Points, std::vector<int32_t>(4, 0));

  // A block that arrives while the view paints asks for no second paint.
  view->needsRedraw = 0;
  // The flag is set by hand to stand for a paint in progress, and must be cleared again before the
  // next block can ask for a repaint.
  view->state |= KQSTATE_PAINTING;
  Feed({5, 5});
  EXPECT_EQ(view->needsRedraw.load(), 0);
  view->state &= ~KQSTATE_PAINTING;
  Feed({6, 6});
  EXPECT_EQ(view->needsRedraw.load(), 1);
}

TEST_F(XYScopeTest, OwnStyleBitsFollowEveryCall) {
  view->AddStyle(XYS_SCALE | KQWS_RESIZEBUFFER);
  EXPECT_EQ(view->style & (XYS_SCALE | KQWS_RESIZEBUFFER), XYS_SCALE | KQWS_RESIZEBUFFER);
  // The new style is the old one with two bits taken out and one put in, which shows that bits can
  // also go away and not only accumulate.
  view->SetStyle((view->style & ~(XYS_SCALE | KQWS_RESIZEBUFFER)) | XYS_GRID);
  EXPECT_EQ(view->style & (XYS_GRID | XYS_SCALE | KQWS_RESIZEBUFFER), XYS_GRID);
}

TEST_F(XYScopeTest, DefaultViewDrawsOnlyBackgroundAndFrame) {
  auto p = Picture();
  ASSERT_EQ(view->client.right - left, 201);
  ASSERT_EQ(view->client.bottom - top, 101);
  // The untouched points are all zero, so the whole trace sits at the centre and its lines of no
  // length leave no pixel.
  EXPECT_EQ(p->Count(kBlack, left, top, left + 201, top + 101), 201 * 101);
  EXPECT_NE(p->at(0, 0), kBlack) << "the sunken frame";
}

TEST_F(XYScopeTest, TraceRunsBetweenEdgesAndClampsBeyondTheScale) {
  const int mid = 50;  // H / 2
  // Right edge to left edge through the middle, then back to the centre.
  Feed({32767, 0, -32768, 0});
  auto p = Picture();
  EXPECT_EQ(p->Count(kWhite, left, top + mid, left + 200, top + mid + 1), 200);
  EXPECT_EQ(p->at(left + 200, top + mid), kBlack) << "x 32767 falls one short of the edge";
  EXPECT_EQ(p->Count(kWhite, left, top, left + 201, top + 101), 200) << "nothing off the middle row";

  // x 40000 with the default scale lands on the right edge, y 40000 on the
  // top row (values a 32-bit feeder could store).
  view->SetPointCount(3);
  // Written straight into the buffer, because Feed takes 16-bit values only. The points land on
  // (200, 50), (100, 50) and (100, 0), so positive y goes up.
  view->Points = {40000, 0, 0, 0, 0, 40000};
  p = Picture();
  EXPECT_EQ(p->at(left + 200, top + mid), kWhite);
  EXPECT_EQ(p->at(left + 101, top + mid), kWhite);
  EXPECT_EQ(p->at(left + 100, top + mid), kWhite) << "the vertical segment starts at the centre";
  EXPECT_EQ(p->at(left + 100, top + 1), kWhite);
  EXPECT_EQ(p->at(left + 100, top), kBlack) << "a line leaves out its end point";
}

TEST_F(XYScopeTest, CentreScaleAloneMarksDivisionsAndSubTicks) {
  view->AddStyle(XYS_SCALE);
  auto p = Picture();
  const int W = 200, H = 100, n = 8, s = 5, cx = left + W / 2, cy = top + H / 2;
  std::set<int> majorRows, minorRows, majorColumns, minorColumns;
  // Divisions use the cut quotient, so they are not evenly spaced: rows 0, 12, 25, 37, 50 and so
  // on for H = 100.
  for (int i = 0; i <= n; ++i) {
    majorRows.insert(top + H * i / n);
    majorColumns.insert(left + W * i / n);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < s; ++j) {
      // The order of the integer divisions matters for the exact row. Division 2, sub-tick 3 gives
      // (60 + 200) / 8 = 32. The row at i = n is missing here and comes from the division set.
      minorRows.insert(top + ((j * H) / s + H * i) / n);
      minorColumns.insert(left + ((j * W) / s + W * i) / n);
    }
  // Ticks along the vertical centre line: 4 pixels wide (cx - 2 .. cx + 1)
  // at every sub-tick row, 8 wide (cx - 4 .. cx + 3) at every division.
  for (int y = top; y < top + 101; ++y) {
    if (y >= cy - 4 && y <= cy + 3) continue;  // where the horizontal line's ticks cross
    SCOPED_TRACE(y);
    const bool major = majorRows.count(y) > 0, minor = major || minorRows.count(y) > 0;
    // Comparing two truth values checks both ways: a tick where one belongs, and no green in any
    // other row.
    EXPECT_EQ(p->at(cx - 4, y) == kGreen, major);
    EXPECT_EQ(p->at(cx + 3, y) == kGreen, major);
    EXPECT_EQ(p->at(cx - 2, y) == kGreen, minor);
    EXPECT_EQ(p->at(cx + 1, y) == kGreen, minor);
    EXPECT_EQ(p->at(cx + 4, y), kBlack);
  }
  // The same check turned by 90 degrees, along the horizontal centre line. With W = 200 the
  // divisions are 25 columns apart and the sub-ticks 5.
  for (int x = left; x < left + 201; ++x) {
    if (x >= cx - 4 && x <= cx + 3) continue;
    SCOPED_TRACE(x);
    const bool major = majorColumns.count(x) > 0, minor = major || minorColumns.count(x) > 0;
    EXPECT_EQ(p->at(x, cy - 4) == kGreen, major);
    EXPECT_EQ(p->at(x, cy + 3) == kGreen, major);
    EXPECT_EQ(p->at(x, cy - 2) == kGreen, minor);
    EXPECT_EQ(p->at(x, cy + 1) == kGreen, minor);
  }
}

TEST_F(XYScopeTest, GridDrawsDivisionLinesDimmedWhenDisabled) {
  view->AddStyle(XYS_GRID | XYS_SCALE);
  auto p = Picture();
  for (int i = 0; i <= 8; ++i) {
    // Column 7 and row 7 lie on no division line, so a green pixel there can only come from the
    // line being checked.
    EXPECT_EQ(p->at(left + 7, top + 100 * i / 8), kGreen);
    EXPECT_EQ(p->at(left + 200 * i / 8, top + 7), kGreen);
  }
  EXPECT_EQ(p->at(left + 7, top + 1), kBlack);

  view->SetGridDivisions(1);
  p = Picture();
  EXPECT_EQ(p->Count(kBlack, left, top, left + 201, top + 101), 201 * 101) << "no grid or scale below 2 divisions";

  // Brings the grid back after the call above stored 0 divisions; without it there would be no
  // lines to see dimmed.
  view->SetGridDivisions(8);
  view->Enable(false);
  p = Picture();
  // Half-way from the black background to the 0x80 green.
  constexpr COLORREF kDimmedGreen = 0x004000;
  EXPECT_EQ(p->at(left + 7, top), kDimmedGreen);
  EXPECT_EQ(p->at(left + 200 * 3 / 8, top + 7), kDimmedGreen);
}

}  // namespace
