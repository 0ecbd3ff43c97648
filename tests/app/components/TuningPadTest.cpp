/*
 * Exercises two tuning controls through window messages: a small pad with a row of coloured step
 * cells, and a larger one made of ticks, a pad, a readout and a row of bars. The fixtures place
 * the control on a host window, collect the reported steps in a vector and read a fake pointer to
 * see whether it is confined. A press has to report at once, confine the pointer and start a
 * repeat; release or lost capture has to undo that. Ticks are injected by hand except in one test
 * that waits on the real timer. Looks are checked on canvas pixels or a captured bitmap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CaptureHelpers.h"
#include "FakePointer.h"
#include "MessagePump.h"
#include "TmySmallTuningPad.h"
#include "TmyTuningPad.h"
#include "vcltest/TimerTesting.h"

namespace {

using capturetest::Capture;
using capturetest::InkBox;

// Converts the top-left corner and then adds width and height, so right and bottom stay one past
// the last pixel, as in the client rectangle.
RECT ScreenRect(TControl* c, const TRect& r) {
  const TPoint p = c->ClientToScreen(TPoint(r.left, r.top));
  return RECT{p.x, p.y, p.x + r.Width(), p.y + r.Height()};
}

// gtest's templates find operators by argument-dependent lookup, which does not search an unnamed
// namespace for the global type RECT. The tests therefore apply this operator themselves, inside
// EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---- the small pad -------------------------------------------------------------------

class SmallTuningPadTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    pad = Place<TmySmallTuningPad>(host, 20, 20, 150, 40);
    pad->Font()->SetColor(clWhite);
    // Steps are kept in order of arrival, so a test can compare the whole sequence and notice a
    // surplus repeat.
    pad->OnStepNotify = [this](TObject* sender, int step) {
      EXPECT_EQ(sender, pad);
      steps.push_back(step);
    };
  }
  RECT ClipNow() const { return pointer.Clip(); }
  bool Confined() const { return pointer.Confined(); }
  // i must name an existing cell, because the result of GetRect is not looked at here. Cell 9
  // spans 120 to 132, which gives x = 126.
  TPoint CellCentre(int i) {
    TRect r;
    pad->GetRect(i, r);
    return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Puts the real pointer on cell i, as the hover look-up reads it.
  TPoint PointAt(int i) {
    const TPoint c = CellCentre(i);
    const TPoint s = pad->ClientToScreen(c);
    // The pointer takes screen coordinates while the message carries client ones. It has to be in
    // place before the message starts the look-up.
    pointer.MoveTo(s.x, s.y);
    Mouse(WM_MOUSEMOVE, 0, c);
    return c;
  }
  void Mouse(UINT msg, WPARAM keys, TPoint p) { SendMessageA(pad->Handle(), msg, keys, MAKELPARAM(p.x, p.y)); }
  // Delivers one repeat without waiting. SendMessage returns after the pad has handled it, so
  // steps can be read on the next line.
  void Tick() { SendMessageA(pad->Handle(), WM_TIMER, 1, 0); }

  pointertest::FakePointer pointer;
  TmySmallTuningPad* pad = nullptr;
  std::vector<int> steps;
};

using Steps = std::vector<int>;

// Cells are 12 px wide at a pitch of 13, beginning at x = 3: cell i runs from 3 + 13 * i to 15 +
// 13 * i, so cell 5 gives 68 to 80. Index 10 is the last; 11 and -1 must be refused.
TEST_F(SmallTuningPadTest, CellsColoursAndLabels) {
  pad->SetBounds(20, 20, 150, 40);
  const int label = pad->LabelHeight();
  EXPECT_GT(label, 5);
  struct Cell {
    int index, left, right, step;
    COLORREF colour;
    const char *up, *down;
  };
  const COLORREF green = RGB(0, 119, 0), olive = RGB(119, 119, 0), red = RGB(119, 0, 0);
  const Cell cells[] = {
      {0, 3, 15, 1, green, "+1 Hz", "-1 Hz"},
      {2, 29, 41, 100, green, "+100 Hz", "-100 Hz"},
      {3, 42, 54, 1000, olive, "+1 kHz", "-1 kHz"},
      {5, 68, 80, 6250, olive, "+6.25 kHz", "-6.25 kHz"},
      {6, 81, 93, 8330, olive, "+8.33 kHz", "-8.33 kHz"},
      {7, 94, 106, 9000, olive, "+9 kHz", "-9 kHz"},
      {8, 107, 119, 10000, red, "+10 kHz", "-10 kHz"},
      {9, 120, 132, 12500, red, "+12.5 kHz", "-12.5 kHz"},
      {10, 133, 145, 25000, red, "+25 kHz", "-25 kHz"},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.index);
    TRect r;
    ASSERT_TRUE(pad->GetRect(c.index, r));
    EXPECT_EQ(r, TRect(c.left, label, c.right, 39));
    EXPECT_EQ(TmySmallTuningPad::CellStep(c.index), c.step);
    EXPECT_EQ(ColorToRGB(TmySmallTuningPad::GetRectCol(c.index)), c.colour);
    // The step is passed as a positive number both times, and the flag alone turns the sign. Steps
    // that are not whole kHz keep their decimals: 6250 reads 6.25 kHz.
    EXPECT_EQ(TmySmallTuningPad::CellLabel(c.step, false), c.up);
    EXPECT_EQ(TmySmallTuningPad::CellLabel(c.step, true), c.down);
  }
  TRect r;
  EXPECT_FALSE(pad->GetRect(11, r));
  EXPECT_FALSE(pad->GetRect(-1, r));
}

// The press itself reports one step and three ticks add three more, hence four entries. The right
// button gives the same step with a negative sign.
TEST_F(SmallTuningPadTest, HoldingAButtonRepeatsItsStepUntilRelease) {
  const TPoint at = PointAt(9);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(steps, Steps({12500})) << "at once";
  TRect cell;
  pad->GetRect(9, cell);
  EXPECT_TRUE(ClipNow() == ScreenRect(pad, cell)) << "the pointer stays on the pressed cell";
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(steps, Steps({12500, 12500, 12500, 12500}));
  Mouse(WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(Confined());
  Tick();
  EXPECT_EQ(steps.size(), 4u) << "no repeat after the release";

  steps.clear();
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, at);
  Tick();
  Mouse(WM_RBUTTONUP, 0, at);
  EXPECT_EQ(steps, Steps({-12500, -12500}));
  EXPECT_FALSE(Confined());

  steps.clear();
  // The right edge is exclusive: cell 9 covers 120 to 131, so x = 132 is the one-pixel line before
  // cell 10 at 133.
  const TPoint gap(cell.right, at.y);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, gap);
  EXPECT_TRUE(steps.empty()) << "the line between two cells is no cell";
  EXPECT_FALSE(Confined());
  Mouse(WM_LBUTTONUP, 0, gap);
}

// Runs every case with both buttons. The destroying case has to stay last, since the others still
// need the pad.
TEST_F(SmallTuningPadTest, EveryWayOutOfAPressFreesThePointer) {
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"cancel", [&] { SendMessageA(pad->Handle(), WM_CANCELMODE, 0, 0); }},
      {"capture taken", [&] { SetCapture(host->Handle()); }},
      {"focus lost", [&] { SendMessageA(pad->Handle(), WM_KILLFOCUS, 0, 0); }},
      {"destroyed", [&] { delete pad; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (UINT down : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
      if (!pad) break;
      steps.clear();
      const TPoint at = PointAt(3);
      Mouse(down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
      ASSERT_TRUE(Confined());
      HWND wnd = pad->Handle();
      c.end();
      // delete leaves the pointer dangling; null makes the loop skip the second button and the
      // timer check below.
      if (std::string(c.what) == "destroyed") pad = nullptr;
      EXPECT_FALSE(Confined());
      // In the "capture taken" case the host still holds the capture, which would leak into the
      // next press.
      ReleaseCapture();
      if (pad) {
        SendMessageA(wnd, WM_TIMER, 1, 0);
        EXPECT_EQ(steps.size(), 1u) << "the repeat stopped";
      }
    }
  }
}

TEST_F(SmallTuningPadTest, RealTimerRepeatsAfterHalfASecondThenFaster) {
  constexpr UINT_PTR kRepeatTimer = 1;  // the id its WM_TIMER carries
  const TPoint at = PointAt(4);
  const DWORD start = GetTickCount();
  std::vector<DWORD> when;
  // Replaces the fixture's handler, so when[0] is the press and when[1] the first repeat.
  pad->OnStepNotify = [&](TObject*, int) { when.push_back(GetTickCount() - start); };
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The wait shortens from 500 to 100 ms with the first repeat, and an interval of 0 after the
  // release means that the timer is gone.
  EXPECT_EQ(pad->TimerInterval(kRepeatTimer), 500u);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return when.size() >= 2; }, 5000));
  EXPECT_EQ(pad->TimerInterval(kRepeatTimer), 100u) << "faster once the first repeat came";
  ASSERT_TRUE(ovktest::PumpUntil([&] { return when.size() >= 5; }, 5000)) << "the timer goes on repeating";
  Mouse(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(pad->TimerInterval(kRepeatTimer), 0u);
  // A loaded machine only delays a timer, so the first repeat's wait holds
  // as a lower bound; the rates themselves are the intervals asked for.
  EXPECT_GE(when[1], 450u) << "the first repeat waits about 500 ms";
}

// The pad sits at (20, 20) on the host, hence the 20 added to each cell coordinate. Cell 5 doubles
// its olive from 119 to 238 while its neighbour keeps 119.
TEST_F(SmallTuningPadTest, TheHoveredCellShinesAndShowsItsStep) {
  pad->SetColor(clBlack);
  DibSurface s(200, 150);
  auto labelBox = [&] { return InkBox(s, TRect(20, 20, 170, 20 + pad->LabelHeight()), RGB(0, 0, 0)); };
  TRect cell;

  PointAt(5);
  Capture(host, s);
  pad->GetRect(5, cell);
  EXPECT_EQ(s.at(20 + cell.left + 1, 20 + cell.top + 1), RGB(238, 238, 0)) << "twice as bright";
  pad->GetRect(4, cell);
  EXPECT_EQ(s.at(20 + cell.left + 1, 20 + cell.top + 1), RGB(119, 119, 0));
  EXPECT_EQ(s.at(20 + cell.right, 20 + cell.top + 1), RGB(0, 0, 0)) << "a line of Color between cells";
  TRect ink = labelBox();
  ASSERT_FALSE(ink.IsEmpty());
  // Cell 5 spans 68 to 80, so its centre is 74 on the pad and 94 in the capture.
  const int centre = 20 + CellCentre(5).x;
  EXPECT_NEAR((ink.left + ink.right) / 2, centre, 3) << "centred over the cell";

  // The centre of cell 0 is 9 px from the pad's left edge. A label with a larger half width cannot
  // stay centred there and has to be shifted right.
  PointAt(0);
  Capture(host, s);
  ink = labelBox();
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_LE(ink.left, 20 + 2) << "kept inside the pad";

  // The pointer has to leave first, because the hover look-up reads its position and the leave
  // message carries none.
  pointer.MoveTo(600, 600);
  Mouse(WM_MOUSELEAVE, 0, TPoint(0, 0));
  Capture(host, s);
  EXPECT_TRUE(labelBox().IsEmpty()) << "no label without a hovered cell";
}

// ---- the big pad ------------------------------------------------------------------------

class TuningPadTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    pad = Place<TmyTuningPad>(host, 0, 0, 200, 100);
    pad->Font()->SetHeight(-11);
    pad->OnStep = [this](TObject* sender, int step) {
      EXPECT_EQ(sender, pad);
      steps.push_back(step);
    };
  }
  RECT ClipNow() const { return pointer.Clip(); }
  bool Confined() const { return pointer.Confined(); }
  // x and y are relative to the child surface that gets the message, not to the whole control.
  void Mouse(TWinControl* surface, UINT msg, WPARAM keys, int x, int y) {
    SendMessageA(surface->Handle(), msg, keys, MAKELPARAM(x, y));
  }
  pointertest::FakePointer pointer;
  TmyTuningPad* pad = nullptr;
  std::vector<int> steps;
};

TEST_F(TuningPadTest, LayoutFollowsTheFont) {
  // f = 11: ticks 16 high, bars of a = 14, the pad gets 100 - 16 - 14 - 13.
  EXPECT_EQ(pad->Ticks()->BoundsRect(), TRect(0, 0, 200, 16));
  EXPECT_EQ(pad->Pad()->BoundsRect(), TRect(0, 16, 200, 73));
  EXPECT_EQ(pad->Readout()->BoundsRect(), TRect(0, 73, 200, 86));
  // Fourteen slots of 14 px take 196 of the 200, leaving 2 px on either side. A bar is inset by 2
  // in its slot, so bar 6 starts at 4 + 84 = 88 and is 10 wide.
  for (int i : {0, 6, 13}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pad->Bar(i)->BoundsRect(), Bounds(4 + 14 * i, 89, 10, 10));
  }
  // Width 30: a = 2 is below 3 and becomes 4; the bars have no room left.
  pad->SetBounds(0, 0, 30, 100);
  EXPECT_EQ(pad->Pad()->Height(), 100 - 16 - 4 - 13);
  // Fourteen slots of 4 px need 56 of the 30 available, so the row starts at -13 and bar 1 lands
  // at -7. The inset of 2 on both sides uses up the whole slot.
  EXPECT_EQ(pad->Bar(1)->Left(), (30 - 56) / 2 + 4 + 2);
  EXPECT_EQ(pad->Bar(1)->Top(), 16 + 67 + 13 + 3);
  EXPECT_EQ(pad->Bar(1)->Width(), 0);
}

// The distance from x = 100 is divided by 6.43 and rounded to a scale step: 3 px is 0.47 and gives
// 0, 4 px is 0.62 and gives the first step. At 199 the quotient is 15.4, which is held at step 14.
TEST_F(TuningPadTest, StepsGrowWithTheDistanceFromTheCentre) {
  // Width 200: half span 90, 14 scale steps of 6.4 px.
  struct Case {
    int x, step;
  };
  const Case cases[] = {{100, 0},     {103, 0},       {104, 1},       {125, 1000},  {75, -1000},
                        {150, 12500}, {190, 1000000}, {199, 1000000}, {0, -1000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(pad->GetStep(c.x), c.step);
  }
  EXPECT_EQ(TmyTuningPad::BarStep(0), -10000);
  EXPECT_EQ(TmyTuningPad::BarStep(13), 10000);

  // Half of 20 less the margin of 10 leaves a half span of 0. A point right of the centre then
  // gets the largest step.
  pad->SetBounds(0, 0, 20, 100);
  EXPECT_EQ(pad->GetStep(15), 1000000) << "too narrow for a scale: no division by zero";
}

TEST_F(TuningPadTest, PressRepeatAndRelease) {
  TTimer* timer = pad->RepeatTimer();
  Mouse(pad->Pad(), WM_LBUTTONDOWN, MK_LBUTTON, 100, 10);
  EXPECT_EQ(steps, Steps({0})) << "the centre steps by 0, at once";
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_TRUE(ClipNow() == ScreenRect(pad->Pad(), pad->Pad()->ClientRect()));
  // The move alone reports nothing; the new position counts when the timer next fires.
  Mouse(pad->Pad(), WM_MOUSEMOVE, MK_LBUTTON, 199, 10);
  vcltest::FireTimer(*timer);
  EXPECT_EQ(steps, Steps({0, 1000000})) << "the repeat takes the step under the pointer";
  EXPECT_EQ(timer->Interval(), 100u);
  EXPECT_EQ(pad->Pad()->GetCanvas()->Pixels(199, 5), static_cast<TColor>(0x0000FF)) << "a red line while pressed";
  Mouse(pad->Pad(), WM_LBUTTONUP, 0, 199, 10);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(Confined());
  EXPECT_EQ(pad->Pad()->GetCanvas()->Pixels(199, 5), static_cast<TColor>(0x008000)) << "green once released";

  steps.clear();
  TmyImage* bar = pad->Bar(0);
  Mouse(bar, WM_RBUTTONDOWN, MK_RBUTTON, 3, 3);
  // Bar 0 steps by -10000 with the left button, so the right button turns the sign.
  EXPECT_EQ(steps, Steps({10000})) << "bar 0 with the right button steps up";
  EXPECT_TRUE(ClipNow() == ScreenRect(bar, bar->ClientRect()));
  EXPECT_EQ(bar->GetCanvas()->Pixels(3, 3), static_cast<TColor>(0x0000FF));
  // Losing the mouse ends the press.
  SetCapture(host->Handle());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(Confined());
  ReleaseCapture();

  Mouse(bar, WM_MOUSELEAVE, 0, 0, 0);
  EXPECT_EQ(bar->GetCanvas()->Pixels(3, 3), static_cast<TColor>(0x00FFFF)) << "left: back to BarsColor";
  // The unpressed move first draws a line at x = 150, so that the leave has something to remove.
  Mouse(pad->Pad(), WM_MOUSEMOVE, 0, 150, 10);
  Mouse(pad->Pad(), WM_MOUSELEAVE, 0, 0, 0);
  EXPECT_EQ(pad->Pad()->GetCanvas()->Pixels(150, 5), clBlack) << "the cursor line goes with the pointer";
}

// Tick positions are truncated: tick 4 is 25.7 px from the centre and lands on 125 and 75, tick 12
// is 77.1 px away and lands on 177.
TEST_F(TuningPadTest, TicksAndReadout) {
  TCanvas* ticks = pad->Ticks()->GetCanvas();
  const int bottom = 15;
  const TColor red = static_cast<TColor>(0x0000FF);
  struct Case {
    int x, rise;
  };
  // Half span 90: tick i at 100 +- i * 90 / 14; big ones at 0, 4, 7, 12.
  const Case cases[] = {{100, 5}, {106, 2}, {125, 5}, {75, 5}, {145, 5}, {177, 5}, {190, 2}, {10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ticks->Pixels(c.x, bottom), red);
    EXPECT_EQ(ticks->Pixels(c.x, bottom - c.rise + 1), red);
    // The pixel just above the tick must not be red, which fixes the height at 5 for big ticks and
    // 2 for small ones.
    EXPECT_NE(ticks->Pixels(c.x, bottom - c.rise), red);
  }

  DibSurface s(200, 150);
  // A readout centred on x = 199 would run past the right edge, so the text has to end near 200
  // instead.
  Mouse(pad->Pad(), WM_MOUSEMOVE, 0, 199, 10);
  Capture(host, s);
  const TRect ink = InkBox(s, TRect(0, 73, 200, 86), RGB(0x40, 0x40, 0x40));
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.right, 195) << "pushed back inside the row at the right end";
  EXPECT_GT(ink.left, 100);
  Mouse(pad->Pad(), WM_MOUSEMOVE, 0, 0, 10);
  Capture(host, s);
  EXPECT_LE(InkBox(s, TRect(0, 73, 200, 86), RGB(0x40, 0x40, 0x40)).left, 3) << "and at the left end";
}

}  // namespace
