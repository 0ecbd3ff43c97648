/*
 * Checks a slider through rendered thumb positions and simulated mouse input. Each test makes its
 * slider on the fixture's root window with the value log already attached, so the log shows
 * exactly which changes are reported. Drags, paging and arrow clicks must add entries, while
 * changes made by the program must add none. The thumb rectangle is read only after a Render, and
 * the pointer positions used in the tests are worked out from the 200 by 20 layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsHarness.h"
#include "KQ_Slider.h"

using namespace kqtest;

namespace {

// Receives the value callback: the context pointer given to Set comes back as self, so the log
// must stay at one address while a slider holds it.
struct ValueLog {
  std::vector<double> values;
  static void Changed(void* self, KQ_Window*, double v) { static_cast<ValueLog*>(self)->values.push_back(v); }
};

class SliderTest : public testing::Test {
 protected:
  // 200 long, 20 across, border 2: the client runs from 2 to 198 along the
  // axis, and with the thumb of 8 the free length is 188.
  KQ_Slider* Make(int32_t orientation) {
    // Orientations 1 and 3 run top to bottom, so width and height change places. The maximum lies
    // at the left for 0, the top for 1, the right for 2 and the bottom for 3.
    const bool vertical = orientation == 1 || orientation == 3;
    auto* s = new KQ_Slider(root.get(), 10, 10, vertical ? 20 : 200, vertical ? 200 : 20, orientation);
    s->OnValueChanged.Set(&ValueLog::Changed, &log);
    s->Show(SW_SHOW);
    return s;
  }
  RootWindow root{300, 300};
  ValueLog log;
};

TEST_F(SliderTest, ThumbPositionPerOrientationAndValue) {
  // The start is 2 plus the share of 188 travelled from the low edge. For orientation 2 and value
  // 25 that is 2 + 47 = 49; for orientation 0 the value 100 sits at the low edge, so it gives 2.
  struct Case {
    int32_t orientation;
    double minimum, maximum, value;
    int start;  // thumb's first edge along the axis
  } cases[] = {
      {0, 0, 100, 50, 96}, {0, 0, 100, 100, 2},  {0, 0, 100, 0, 190},   {1, 0, 100, 50, 96},
      {1, 0, 100, 100, 2}, {1, 0, 100, 0, 190},  {2, 0, 100, 50, 96},   {2, 0, 100, 100, 190},
      {2, 0, 100, 0, 2},   {2, 0, 100, 25, 49},  {3, 0, 100, 100, 190}, {3, 0, 100, 0, 2},
      {0, 50, 50, 50, 2},  {2, 50, 50, 50, 190}, {3, 50, 50, 50, 190},  // min = max: at the maximum's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " value " << c.value);
    KQ_Slider* s = Make(c.orientation);
    s->SetMaximum(c.maximum);
    s->SetMinimum(c.minimum);
    s->SetValue(c.value);
    Render(root.get());
    const bool vertical = c.orientation == 1 || c.orientation == 3;
    const RECT& t = s->thumb;
    EXPECT_EQ(vertical ? t.top : t.left, c.start);
    EXPECT_EQ(vertical ? t.bottom - t.top : t.right - t.left, 8);
    EXPECT_EQ(vertical ? t.left : t.top, 2) << "full client size across";
    EXPECT_EQ(vertical ? t.right : t.bottom, 18);
    s->Close();
  }
  EXPECT_TRUE(log.values.empty()) << "program changes are not reported";
}

TEST_F(SliderTest, LimitsRules) {
  KQ_Slider* s = Make(2);
  // A limit that passes the other pushes it one beyond. With minimum 20, the maximum of 10 moves
  // the minimum to 9 and pulls the value from 50 down to 10; the minimum of 150 then moves the
  // maximum to 151.
  s->SetMinimum(20);
  s->SetMaximum(10);
  EXPECT_EQ(s->minimum, 9);
  EXPECT_EQ(s->value, 10);
  s->SetMinimum(150);
  EXPECT_EQ(s->maximum, 151);
  EXPECT_EQ(s->value, 150);
  s->SetMaximum(50);
  // Equal limits are allowed: a minimum of 50 meets the maximum of 50 without pushing it, and 50
  // is then the one value left.
  s->SetMinimum(50);
  EXPECT_EQ(s->minimum, 50);
  EXPECT_EQ(s->maximum, 50);
  s->SetValue(70);
  EXPECT_EQ(s->value, 50);
  EXPECT_TRUE(log.values.empty());
}

TEST_F(SliderTest, DragReportsEachChangedValueOnce) {
  // The press holds the thumb at its middle, 4 from its edge. A pointer at 53 puts the edge at 49,
  // which is 47 of 188 or a quarter: 25 for orientation 2, 75 for orientation 0. Pointers at 0 and
  // 300 stop at the ends.
  struct Case {
    int32_t orientation;
    int along;
    double expected;
  } moves[] = {
      {2, 53, 25}, {2, 53, 25}, {2, 0, 0},   {2, 195, 100}, {2, 300, 100},
      {0, 53, 75}, {0, 6, 100}, {0, 194, 0}, {3, 53, 25},   {1, 53, 75},
  };
  for (int32_t orientation : {0, 1, 2, 3}) {
    SCOPED_TRACE(orientation);
    KQ_Slider* s = Make(orientation);
    const bool vertical = orientation == 1 || orientation == 3;
    Render(root.get());
    const int tx = (s->thumb.left + s->thumb.right) / 2, ty = (s->thumb.top + s->thumb.bottom) / 2;
    Press(root.hwnd(), s, tx, ty);
    EXPECT_TRUE(s->state & KQSTATE_DRAGGING);
    log.values.clear();
    std::vector<double> expected;
    // Starts from the value before the first move, so a move that repeats a value adds nothing.
    // Orientation 2 expects 25, 0, 100 from its five moves.
    double last = s->value;
    for (const Case& m : moves) {
      if (m.orientation != orientation) continue;
      Drag(root.hwnd(), s, vertical ? 10 : m.along, vertical ? m.along : 10);
      if (m.expected != last) expected.push_back(m.expected);
      last = m.expected;
      EXPECT_EQ(s->value, m.expected) << "at " << m.along;
    }
    // Releasing at 0, 0, away from the last drag position, must not count as one more move.
    Release(root.hwnd(), s, 0, 0);
    EXPECT_EQ(log.values, expected);
    EXPECT_FALSE(s->state & (KQSTATE_DRAGGING | KQSTATE_CAPTURE));
    s->SetValue(1);
    EXPECT_EQ(log.values, expected) << "no report after the release";
    s->Close();
  }
}

TEST_F(SliderTest, HoldingBelowTheThumbPagesDownUntilTheThumbReachesThePointer) {
  KQ_Slider* s = Make(1);
  s->pageStep = 10;
  Render(root.get());
  ASSERT_EQ(s->thumb.top, 96);
  ParkPointer(root.hwnd(), s, 10, 180);
  Press(root.hwnd(), s, 10, 180);
  EXPECT_EQ(s->value, 40) << "one step at once";
  // At 10 the thumb starts near 171; one more step would put it at 190, past the pointer at 180.
  EXPECT_TRUE(ovktest::PumpUntil([&] { return s->value == 10; }, 20000));
  // A pause in which nothing may happen: the repeat stops under the pointer.
  Pump(600);
  EXPECT_EQ(s->value, 10) << "the thumb now covers the pointer";
  Release(root.hwnd(), s, 10, 180);
  EXPECT_EQ(log.values, (std::vector<double>{40, 30, 20, 10}));
  EXPECT_EQ(s->pagingTimer.id, 0u);
  EXPECT_FALSE(s->state & (KQSTATE_PAGING | KQSTATE_CAPTURE));
}

TEST_F(SliderTest, PagingDirectionPerOrientation) {
  struct Case {
    int32_t orientation;
    int along;
    // Without a pageStep set, one press moves the value by 1 from 50, towards the limit on the
    // pointer's side of the thumb.
    double expected;
  } cases[] = {{0, 20, 51}, {0, 180, 49}, {1, 20, 51}, {1, 180, 49},
               {2, 20, 49}, {2, 180, 51}, {3, 20, 49}, {3, 180, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " at " << c.along);
    KQ_Slider* s = Make(c.orientation);
    const bool vertical = c.orientation == 1 || c.orientation == 3;
    Render(root.get());
    Press(root.hwnd(), s, vertical ? 10 : c.along, vertical ? c.along : 10);
    Release(root.hwnd(), s, 0, 0);
    EXPECT_EQ(s->value, c.expected);
    s->Close();
  }
}

TEST_F(SliderTest, ArrowsStepAndShortenTheTrack) {
  KQ_Slider* s = Make(1);
  EXPECT_EQ(s->TrackLength(), 196);
  s->ShowArrows(1);
  EXPECT_EQ(s->TrackLength(), 168);
  Render(root.get());
  ASSERT_NE(s->firstArrow, nullptr);
  EXPECT_EQ(s->firstArrow->glyph, KQ_GLYPH_UP);
  EXPECT_EQ(s->firstArrow->y, 2);
  EXPECT_EQ(s->secondArrow->y, 198 - 16);
  // The arrows leave the span from 18 to 182, so the middle is 18 + (164 - 8) / 2 = 96, the same
  // as without arrows.
  EXPECT_EQ(s->thumb.top, 96) << "free length 164 - 8, half way";

  const struct {
    KQ_Button* arrow;
    double expected;
  } steps[] = {{s->firstArrow, 51}, {s->firstArrow, 52}, {s->secondArrow, 51}};
  for (const auto& step : steps) {
    Press(root.hwnd(), step.arrow, 8, 8);
    Release(root.hwnd(), step.arrow, 8, 8);
    EXPECT_EQ(s->value, step.expected);
  }
  EXPECT_EQ(log.values, (std::vector<double>{51, 52, 51}));
  // The value is already 51, so this limit leaves it alone, and the up arrow has nowhere to go.
  s->SetMaximum(51);
  Press(root.hwnd(), s->firstArrow, 8, 8);
  Release(root.hwnd(), s->firstArrow, 8, 8);
  EXPECT_EQ(log.values.size(), 3u) << "no report at the limit";

  s->ShowArrows(0);
  EXPECT_EQ(s->firstArrow, nullptr);
}

TEST_F(SliderTest, SizeSettersClamp) {
  KQ_Slider* s = Make(2);  // 200 x 20
  s->SetThumbLength(500);
  EXPECT_EQ(s->thumbLength, 196);
  s->SetThumbLength(1);
  EXPECT_EQ(s->thumbLength, 4);
  // As an unsigned number -5 is huge, so it meets the upper limit of 196 and not the lower limit
  // of 4.
  s->SetThumbLength(-5);
  EXPECT_EQ(s->thumbLength, 196) << "compared unsigned";
  s->SetTrackWidth(30);
  EXPECT_EQ(s->trackWidth, 16);
  s->SetThumbFrameWidth(40);
  EXPECT_EQ(s->thumbFrameWidth, 10);
  s->SetOrientation(1);  // the short side is now the width of 200
  EXPECT_EQ(s->trackWidth, 16);
}

}  // namespace
