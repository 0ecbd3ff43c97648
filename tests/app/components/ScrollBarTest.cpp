/*
 * Drives a scroll bar on a test window and checks its range arithmetic, the pixel layout of arrows
 * and thumb, and what clicks and drags do to the position. A bar of 400 x 20 is placed before each
 * test; the tests change it through the setters or send mouse messages to the track's window, then
 * read back the state or the bounds of the parts. The length is bounded by the range and the
 * position by both, so the order of the setters matters: range, length, position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include "CaptureHelpers.h"
#include "TmyScrollBar.h"
#include "vcltest/SeamFakes.h"

namespace {

class ScrollBarTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host->SetBounds(0, 0, 440, 150);
    bar = Place<TmyScrollBar>(host, 10, 10, 400, 20);
    bar->OnPositionChange = [this](TObject*) { ++changes; };
  }
  // Mouse messages go to the track, which holds the arrows and the thumb.
  void Mouse(UINT msg, WPARAM keys, int x, int y) {
    SendMessageA(bar->Track()->Handle(), msg, keys, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
  }
  void ClickAt(int x, int y) {
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Mouse(WM_LBUTTONUP, 0, x, y);
  }
  struct State {
    int64_t min, max, position, length;
    bool operator==(const State&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const State& s) {
      return o << s.min << ".." << s.max << " at " << s.position << " + " << s.length;
    }
  };
  State Now() const { return {bar->Min(), bar->Max(), bar->Position(), bar->Length()}; }

  TmyScrollBar* bar = nullptr;
  int changes = 0;
};

TEST_F(ScrollBarTest, RangeRules) {
  using Op = std::function<void(TmyScrollBar*)>;
  // Here setup brings the bar from 0..100 with length 20 to the wanted start, op is the change
  // under test, and the numbers are the whole state after it.
  struct Case {
    const char* what;
    Op setup, op;
    int64_t min, max, position, length;
  };
  const auto range = [](int64_t a, int64_t b) { return [=](TmyScrollBar* s) { s->SetRange(a, b); }; };
  const Case cases[] = {
      {"start", [](TmyScrollBar*) {}, [](TmyScrollBar*) {}, 0, 100, 0, 20},
      {"range shows everything", [](TmyScrollBar*) {}, range(88000000, 108000000), 88000000, 108000000, 88000000,
       20000000},
      {"a reversed range changes nothing", range(0, 50), range(10, 5), 0, 50, 0, 50},
      {"position stops at max - length", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetPos(95); }, 0, 100, 80, 20},
      {"position stops at min", [](TmyScrollBar* s) { s->SetPos(50); }, [](TmyScrollBar* s) { s->SetPos(-5); }, 0, 100,
       0, 20},
      {"a new min lifts max, position and cuts the length", [](TmyScrollBar*) {},
       [](TmyScrollBar* s) { s->SetMin(90); }, 90, 100, 90, 10},
      {"a min above max lifts max", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetMin(150); }, 150, 150, 150, 0},
      {"a lower max pulls the position back", [](TmyScrollBar* s) { s->SetPos(70); },
       [](TmyScrollBar* s) { s->SetMax(80); }, 0, 80, 60, 20},
      {"a max below the length shows all", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetMax(10); }, 0, 10, 0, 10},
      {"a max below min lowers min", range(50, 100), [](TmyScrollBar* s) { s->SetMax(40); }, 40, 40, 40, 0},
      {"negative length", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetLength(-3); }, 0, 100, 0, 0},
      {"length beyond the range", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetLength(500); }, 0, 100, 0, 100},
      {"a longer length pulls the position back", [](TmyScrollBar* s) { s->SetPos(80); },
       [](TmyScrollBar* s) { s->SetLength(50); }, 0, 100, 50, 50},
      {"delta", [](TmyScrollBar*) {}, [](TmyScrollBar* s) { s->SetDelta(30); }, 0, 100, 30, 20},
      {"a delta beyond the 64-bit range stops at the end", range(INT64_MIN / 2, INT64_MAX / 2),
       [](TmyScrollBar* s) {
         // SetRange has just stretched the length over the whole span, which leaves the position
         // no room. Cutting it to 10 lets the delta act: the position runs to the end and stops at
         // max - length, INT64_MAX / 2 - 10.
         s->SetLength(10);
         s->SetDelta(INT64_MAX);
       },
       INT64_MIN / 2, INT64_MAX / 2, INT64_MAX / 2 - 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One bar serves all the cases. SetRange puts the position back to min and the length to the
    // full 100, so the length of 20 has to be set again after it.
    bar->SetRange(0, 100);
    bar->SetLength(20);
    c.setup(bar);
    c.op(bar);
    EXPECT_EQ(Now(), (State{c.min, c.max, c.position, c.length}));
  }
  // The loop has fired the event already, so the count starts afresh. A refused range fires
  // nothing; an empty one, 10..10, is accepted and fires once although several values change.
  changes = 0;
  EXPECT_FALSE(bar->SetRange(10, 5));
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(bar->SetRange(10, 10));
  EXPECT_EQ(changes, 1);
}

TEST_F(ScrollBarTest, ThumbGeometry) {
  // 400 x 20 with bevel 3: arrows of 14, a track of 400 - 6 - 28 = 366.
  EXPECT_EQ(bar->BackArrow()->BoundsRect(), TRect(3, 3, 17, 17));
  EXPECT_EQ(bar->ForwardArrow()->BoundsRect(), TRect(383, 3, 397, 17));
  EXPECT_EQ(bar->BackArrow()->Kind(), qdbkLeftArrow);
  struct Case {
    int64_t min, max, position, length;
    bool shown;
    int left, width;
  };
  const Case cases[] = {
      {88000000, 108000000, 88000000, 20000000, false, 0, 0},
      {88000000, 108000000, 88000000, 1000000, true, 17, 18},    // a twentieth of 366
      {88000000, 108000000, 107000000, 1000000, true, 364, 19},  // truncated: 347..366, ends at the arrow
      {0, 1000, 500, 100, true, 17 + 183, 36},
      {0, 1000000000, 0, 1, true, 17, 9},                                // at least 3 * Bevel
      {0, 1000000000, 999999999, 1, true, 383 - 9, 9},                   // pulled back from the forward arrow
      {0, INT64_MAX, INT64_MAX / 2, INT64_MAX / 4, true, 17 + 182, 92},  // 182.99..274.49, no overflow
      {5, 5, 5, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.position << " + " << c.length);
    // SetRange makes the length the full range, which holds the position at min. The length
    // therefore comes before the position: 500 in 0..1000 is out of reach until the length has
    // come down.
    ASSERT_TRUE(bar->SetRange(c.min, c.max));
    bar->SetLength(c.length);
    bar->SetPos(c.position);
    EXPECT_EQ(bar->Thumb()->Visible(), c.shown);
    EXPECT_EQ(bar->BackArrow()->Enabled(), c.shown);
    EXPECT_EQ(bar->ForwardArrow()->Enabled(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(bar->Thumb()->Left(), c.left);
    EXPECT_EQ(bar->Thumb()->Width(), c.width);
    EXPECT_EQ(bar->Thumb()->Top(), 3);
    EXPECT_EQ(bar->Thumb()->Height(), 14);
  }

  // The last case left an empty range, so the thumb is hidden here; its place across the bar, at 3
  // and 14 wide, is still laid out for the new direction.
  bar->SetKind(sbVertical);
  bar->SetBounds(10, 10, 20, 400);
  EXPECT_EQ(bar->ForwardArrow()->BoundsRect(), TRect(3, 383, 17, 397));
  EXPECT_EQ(bar->ForwardArrow()->Kind(), qdbkDownArrow);
  EXPECT_EQ(bar->Thumb()->Left(), 3);
  EXPECT_EQ(bar->Thumb()->Width(), 14);
}

TEST_F(ScrollBarTest, ArrowsStepAndTheTrackPages) {
  // The clock stands still, so a pressed arrow cannot repeat and a click gives the single step of
  // the press.
  vcltest::FakeTicks ticks;
  struct Case {
    int64_t length;
    int x, y;  // a click on the track
    int64_t from, to;
  };
  const Case cases[] = {
      {50, 8, 8, 500, 499},         // back arrow: a hundredth of 50 is still 1
      {50, 390, 8, 500, 501},       // forward arrow
      {1000, 390, 8, 500, 510},     // a hundredth of the length
      {1000, 20, 10, 5000, 4000},   // the track before the thumb: a page back
      {1000, 380, 10, 5000, 6000},  // after the thumb: a page on
      {1000, 20, 2, 5000, 5000},    // on the bevel band: nothing
      {1000, 20, 17, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y << " length " << c.length);
    bar->SetRange(0, 100000);
    bar->SetLength(c.length);
    bar->SetPos(c.from);
    ClickAt(c.x, c.y);
    EXPECT_EQ(bar->Position(), c.to);
  }
  EXPECT_EQ(bar->BackArrow()->Speed, 10);
  EXPECT_EQ(bar->BackArrow()->Delay, 500);
}

TEST_F(ScrollBarTest, DraggingTheThumbScalesThePointerToTheRange) {
  bar->SetRange(0, 1000);
  bar->SetLength(100);
  // Thumb 36 wide at 17: the room left is 366 - 36 = 330 pixels for 900.
  const int x = bar->Thumb()->Left() + 5;
  Mouse(WM_MOUSEMOVE, 0, x, 8);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, 8);
  EXPECT_TRUE(bar->Dragging());
  // 33 of the 330 pixels are a tenth of the way, so a tenth of 900.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, x + 33, 8);
  EXPECT_EQ(bar->Position(), 90);
  // While the thumb is held, SetPosX is ignored; after the release the same call takes effect.
  bar->SetPosX(500);
  EXPECT_EQ(bar->Position(), 90) << "the user's drag wins";
  // The thumb moved with the position: the grip is relative to it.
  const int gripAt = bar->Thumb()->Left() + 5;
  // Position 90 puts the thumb at 17 + 32 = 49 and the grip at 54, one pixel left of the pointer
  // at 55. Eleven pixels back from the grip are 30 of the range, which gives 60; counted from the
  // press, 21 pixels would give 57.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, gripAt - 11, 8);
  EXPECT_EQ(bar->Position(), 60);
  Mouse(WM_LBUTTONUP, 0, gripAt - 11, 8);
  EXPECT_FALSE(bar->Dragging());
  bar->SetPosX(500);
  EXPECT_EQ(bar->Position(), 500);

  // A capture taken away ends the drag, so the position can be set again.
  Mouse(WM_MOUSEMOVE, 0, bar->Thumb()->Left() + 5, 8);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, bar->Thumb()->Left() + 5, 8);
  // No button-up follows, so the drag has to end on the loss of the capture alone.
  ReleaseCapture();
  EXPECT_FALSE(bar->Dragging());

  // A thumb that fills the track has no room to move in.
  bar->SetBounds(10, 10, 40, 20);
  // The track is now 40 - 6 - 28 = 6 pixels long, less than the thumb's smallest width of 9. There
  // is no room to scale the pointer's way by, and the position has to stay at 0.
  bar->SetRange(0, 1000);
  bar->SetLength(100);
  Mouse(WM_MOUSEMOVE, 0, bar->Thumb()->Left() + 2, 8);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, bar->Thumb()->Left() + 2, 8);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, bar->Thumb()->Left() + 6, 8);
  EXPECT_EQ(bar->Position(), 0);
  Mouse(WM_LBUTTONUP, 0, 0, 8);
}

}  // namespace
