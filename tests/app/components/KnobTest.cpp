#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "MessagePump.h"
#include "Supersampling.h"
#include "TqdKnob.h"
#include "qdGlobal.h"
#include "vcl/Screen.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"
#include "vcltest/SeamFakes.h"

namespace {

// The bound on waits for what the desktop delivers: generous, since a loaded
// machine may hold messages back for seconds. Waits end as soon as their
// condition holds.
constexpr unsigned kPatienceMs = 10000;

constexpr double kPi = std::numbers::pi;

struct Turn {
  bool up;
  TShiftState shift;
};

class KnobTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    knob = Place<TqdKnob>(host, 10, 10, 100, 100);
    knob->OnUpDown = [this](TObject*, bool up, TShiftState shift) { turns.push_back({up, shift}); };
    knob->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { lastMove = {x, y}; };
  }

  LRESULT Send(UINT msg, WPARAM w, LPARAM l) { return SendMessageA(knob->Handle(), msg, w, l); }
  void Move(POINT p, WPARAM keys = 0) { Send(WM_MOUSEMOVE, keys, MAKELPARAM(p.x, p.y)); }
  // A press as the mouse makes it: the move that finds the half comes first.
  void Press(POINT p, bool left) {
    Move(p);
    Send(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(p.x, p.y));
  }
  void Release(POINT p, bool left) { Send(left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
  void Tick(UINT_PTR timer) { Send(WM_TIMER, timer, 0); }

  // Real input through the desktop, as the mouse makes it: the host comes to
  // the top of the screen's lower right corner (other programs' windows
  // sit at the origin or in the middle), the pointer goes to the knob's
  // point and the button goes down on the device.
  void RealPress(POINT p, bool left) {
    SetWindowPos(host->Handle(), HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - 210, GetSystemMetrics(SM_CYSCREEN) - 160,
                 200, 150, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The press acts on the half its last move found: the move must have
    // arrived (a window just moved may miss the first one).
    lastMove = {-1, -1};
    const auto arrived = [&] { return lastMove.x == p.x && lastMove.y == p.y; };
    for (int i = 0; i < 10 && !arrived(); ++i) {
      RealMoveTo(p);
      ovktest::PumpUntil(arrived, 1000);
    }
    ASSERT_TRUE(arrived()) << "the pointer reached the knob";
    const size_t before = turns.size();
    RealButton(left, true);
    ASSERT_TRUE(ovktest::PumpUntil([&] { return turns.size() > before; }, kPatienceMs)) << "the press reached the knob";
  }
  void RealMoveTo(POINT p) {
    ClientToScreen(knob->Handle(), &p);
    RealMoveToScreen(p);
  }
  static void RealMoveToScreen(POINT p) {
    SetCursorPos(p.x, p.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;  // no distance: a move message where the pointer is
    SendInput(1, &in, sizeof in);
    ovktest::PumpUntil(InputHandled, kPatienceMs);
  }
  static void RealButton(bool left, bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                         : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    SendInput(1, &in, sizeof in);
    ovktest::PumpUntil(InputHandled, kPatienceMs);
  }
  // Whether what the device sent to this thread has all been handled.
  static bool InputHandled() { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }
  void TearDown() override {
    // No button stays down on the device for the next test.
    for (bool left : {true, false})
      if (GetAsyncKeyState(left ? VK_LBUTTON : VK_RBUTTON) & 0x8000) RealButton(left, false);
    HostTest::TearDown();
  }

  TqdKnob* knob = nullptr;
  std::vector<Turn> turns;
  POINT lastMove{-1, -1};
};

const POINT kLower{50, 75}, kUpper{50, 25}, kOutside{3, 3};

TEST_F(KnobTest, StepTurnsByOneStepAndNotifiesOnlyWhenAsked) {
  struct Case {
    int stepCount;
    bool up, notify;
  };
  const Case cases[] = {{24, true, true}, {24, false, true}, {240, true, false}, {8, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepCount << " up " << c.up << " notify " << c.notify);
    turns.clear();
    knob->StepCount = c.stepCount;
    const double before = knob->Angle();
    knob->Step(c.up, ssShift, c.notify);
    EXPECT_NEAR(knob->Angle() - before, (c.up ? 2 : -2) * kPi / c.stepCount, 1e-12);
    ASSERT_EQ(turns.size(), c.notify ? 1u : 0u);
    if (c.notify) {
      EXPECT_EQ(turns[0].up, c.up);
      EXPECT_EQ(turns[0].shift, TShiftState(ssShift));
    }
  }
}

TEST_F(KnobTest, TheDimpleCirclesAtItsStopRadius) {
  struct Case {
    int width, height;
    double angle;
    int size, x, y;
  };
  // 100 x 100: d = 8, radius (50 - 4) * 0.65 = 29.9; 120 x 80: d = 6,
  // radius (40 - 3) * 0.65 = 24.05 around (60, 40).
  const Case cases[] = {
      {100, 100, 0, 8, 76, 46},        {100, 100, kPi / 2, 8, 46, 76}, {100, 100, kPi, 8, 16, 46},
      {100, 100, -kPi / 2, 8, 46, 16}, {120, 80, 0, 6, 81, 37},        {120, 80, kPi, 6, 33, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.angle);
    knob->SetBounds(10, 10, c.width, c.height);
    knob->SetAngle(c.angle);
    EXPECT_EQ(knob->DimpleSize(), c.size);
    EXPECT_EQ(knob->DimplePos().x, c.x);
    EXPECT_EQ(knob->DimplePos().y, c.y);
  }
}

TEST_F(KnobTest, TheHalfAndTheButtonChooseTheDirection) {
  struct Case {
    const char* name;
    POINT at;
    bool left;
    TCursor cursor;
    int direction;  // 1 up, 0 down, -1 no turn
  };
  const Case cases[] = {
      {"lower left", kLower, true, crKnobLower, 1},   {"upper left", kUpper, true, crKnobUpper, 0},
      {"lower right", kLower, false, crKnobLower, 0}, {"upper right", kUpper, false, crKnobUpper, 1},
      {"outside", kOutside, true, crDefault, -1},     {"centre row", POINT{50, 50}, true, crKnobUpper, 0},
  };
  int mouseDowns = 0;
  knob->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    turns.clear();
    const double before = knob->Angle();
    Press(c.at, c.left);
    EXPECT_EQ(knob->Cursor(), c.cursor);
    if (c.direction < 0) {
      EXPECT_TRUE(turns.empty());
      EXPECT_EQ(knob->Angle(), before);
    } else {
      ASSERT_EQ(turns.size(), 1u);
      EXPECT_EQ(turns[0].up, c.direction == 1);
      EXPECT_NE(turns[0].shift & (c.left ? ssLeft : ssRight), 0u);
      EXPECT_NEAR(knob->Angle() - before, (c.direction == 1 ? 2 : -2) * kPi / 240, 1e-12);
      // The repeat runs on timers: the knob does not keep the mouse.
      EXPECT_NE(GetCapture(), knob->Handle());
    }
    Release(c.at, c.left);
  }
  EXPECT_EQ(mouseDowns, 6);  // the platform's event fires on and off the knob
}

TEST_F(KnobTest, APressActsOnTheHalfThatTheLastMoveFound) {
  // No move yet: the knob does not know the half and does not turn.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kLower.x, kLower.y));
  Release(kLower, true);
  EXPECT_TRUE(turns.empty());
  // The press's own move already chose the half for the next press.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kLower.x, kLower.y));
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_TRUE(turns[0].up);
}

TEST_F(KnobTest, AHeldButtonRepeatsAfterTheDelayAndStopsOnRelease) {
  vcltest::FakeTicks ticks(10000);
  knob->Speed = 60000;  // only the test's ticks
  RealPress(kLower, true);
  ASSERT_EQ(turns.size(), 1u);
  ticks.Advance(499);
  Tick(kKnobTimerUp);
  EXPECT_EQ(turns.size(), 1u) << "inside the delay";
  ticks.Advance(1);
  Tick(kKnobTimerUp);
  ticks.Advance(100);
  Tick(kKnobTimerUp);
  Tick(kKnobTimerDown);  // not running
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_TRUE(turns[2].up);
  EXPECT_NE(turns[2].shift & ssLeft, 0u) << "the shift state of the press";

  // Into the other half with the button held: the other timer, a new delay.
  Move(kUpper, MK_LBUTTON);
  Tick(kKnobTimerUp);
  ticks.Advance(499);
  Tick(kKnobTimerDown);
  EXPECT_EQ(turns.size(), 3u);
  ticks.Advance(1);
  Tick(kKnobTimerDown);
  ASSERT_EQ(turns.size(), 4u);
  EXPECT_FALSE(turns[3].up);

  RealButton(true, false);
  Release(kUpper, true);
  ticks.Advance(1000);
  Tick(kKnobTimerDown);
  Tick(kKnobTimerUp);
  EXPECT_EQ(turns.size(), 4u);
}

// The knob gives the mouse up at the press, so it never hears a release
// away from it: whatever ends the press ends the turning, at once.
TEST_F(KnobTest, TheTurningEndsWithThePressWhereverTheButtonGoesUp) {
  const POINT away{GetSystemMetrics(SM_CXSCREEN) - 300, GetSystemMetrics(SM_CYSCREEN) - 10};  // off the host
  const struct {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"released away from the knob", [&] { RealMoveToScreen(away), RealButton(true, false); }},
      {"moved off the knob, still held", [&] { RealMoveToScreen(away); }},
      {"cancel mode", [&] { Send(WM_CANCELMODE, 0, 0); }},
      {"focus lost", [&] { SetFocus(host->Handle()); }},
      {"disabled", [&] { knob->SetEnabled(false); }},
  };
  knob->Delay = 0;
  knob->Speed = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    knob->SetEnabled(true);
    turns.clear();
    SetFocus(knob->Handle());
    RealPress(kLower, true);
    ASSERT_TRUE(ovktest::PumpUntil([&] { return turns.size() >= 3; }, kPatienceMs)) << "it turns while held";
    c.end();
    const size_t ended = turns.size();
    ovktest::PumpFor(300);  // a pause in which no turn may come
    EXPECT_EQ(turns.size(), ended) << "no turn after the press ended";
    RealButton(true, false);
    RealMoveToScreen(away);
  }
  // Destroyed while held: its timers go with it, and no timer message comes
  // for its window.
  knob->SetEnabled(true);
  RealPress(kLower, true);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return turns.size() >= 2; }, kPatienceMs)) << "it turns while held";
  const HWND window = knob->Handle();
  const size_t atDelete = turns.size();
  delete knob;
  knob = nullptr;
  int timersForIt = 0;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 200) {  // a pause in which no timer may fire for it
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_TIMER && (m.hwnd == window || (!m.hwnd && m.wParam <= kKnobTimerUp))) ++timersForIt;
      else DispatchMessageA(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  EXPECT_EQ(timersForIt, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(turns.size(), atDelete);
}

TEST(KnobTimerTest, EachButtonAndHalfRunsItsOwnTimer) {
  struct Case {
    TCursor cursor;
    TShiftState shift;
    bool down, up;
  };
  const Case cases[] = {
      {crKnobLower, ssLeft, false, true},    {crKnobUpper, ssLeft, true, false}, {crKnobLower, ssRight, true, false},
      {crKnobUpper, ssRight, false, true},   {crDefault, ssLeft, false, false},  {crKnobLower, ssShift, false, false},
      {crKnobUpper, ssMiddle, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursor << "/" << c.shift);
    EXPECT_EQ(KnobTimerWanted(kKnobTimerDown, c.cursor, c.shift), c.down);
    EXPECT_EQ(KnobTimerWanted(kKnobTimerUp, c.cursor, c.shift), c.up);
  }
}

TEST_F(KnobTest, TheRepeatRunsOnRealTimers) {
  knob->Delay = 0;
  knob->Speed = 10;
  RealPress(kUpper, false);  // right button, upper half: up
  ovktest::PumpUntil([&] { return turns.size() >= 4; }, kPatienceMs);
  EXPECT_GE(turns.size(), 4u);
  RealButton(false, false);
  const size_t held = turns.size();
  ovktest::PumpFor(150);  // a pause in which no turn may come
  EXPECT_EQ(turns.size(), held);
  for (const Turn& t : turns) EXPECT_TRUE(t.up);
}

TEST_F(KnobTest, KeyMessagesGoToTheHookFirst) {
  std::vector<UINT> offered;
  int keyDowns = 0;
  knob->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
  // The main window's use: arrow keys step the knob.
  knob->OnKeyMessage = [&](TObject*, TMessage& m, bool& handled) {
    offered.push_back(m.Msg);
    if (m.Msg == WM_KEYDOWN && (m.WParam == VK_UP || m.WParam == VK_DOWN)) {
      knob->Step(m.WParam == VK_UP, 0, true);
      handled = true;
    }
  };
  Send(WM_KEYDOWN, VK_UP, 1);
  Send(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(keyDowns, 0) << "a handled key never reaches the platform";
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_TRUE(turns[0].up);
  EXPECT_FALSE(turns[1].up);
  Send(WM_KEYDOWN, 'A', 1);
  Send(WM_CHAR, 'a', 1);
  Send(WM_KEYUP, 'A', 1);
  EXPECT_EQ(keyDowns, 1);
  EXPECT_EQ(offered, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(turns.size(), 2u) << "the knob itself does not step on keys";
}

// ---- drawing ------------------------------------------------------------------

int Luminance(COLORREF c) {
  int h = 0, l = 0, s = 0;
  RgbToHls(GetRValue(c), GetGValue(c), GetBValue(c), h, l, s);
  return l;
}

int Hue(COLORREF c) {
  int h = 0, l = 0, s = 0;
  RgbToHls(GetRValue(c), GetGValue(c), GetBValue(c), h, l, s);
  return h;
}

// The first pixel along the diagonal from (x, y) in steps of (dx, dy) that
// differs from `from`.
COLORREF FirstOther(TBitmap* b, int x, int y, int d, COLORREF from) {
  TPixelAccess px(b);
  for (; px.Contains(x, y); x += d, y += d)
    if (px.Get(x, y) != from) return px.Get(x, y);
  return from;
}

TEST_F(KnobTest, TheBodyIsShadedFromTheUpperLeft) {
  const COLORREF background = RGB(150, 150, 150), body = RGB(60, 120, 200), dimple = RGB(200, 80, 40);
  knob->SetColor(background);
  knob->SetKnobColor(body);
  knob->SetSmallKnobColor(dimple);
  TBitmap* b = knob->BodyBitmap();
  ASSERT_EQ(b->Width(), 100);
  TPixelAccess px(b);
  EXPECT_EQ(px.Get(0, 0), background);
  EXPECT_EQ(px.Get(99, 99), background);
  EXPECT_EQ(px.Get(50, 50), body);
  // The recessed ring, from the corners inward: darker at the upper left.
  EXPECT_LT(Luminance(FirstOther(b, 0, 0, 1, background)), Luminance(background));
  EXPECT_GT(Luminance(FirstOther(b, 99, 99, -1, background)), Luminance(background));
  // The raised knob, from the centre outward: lighter at the upper left, and
  // in the knob's hue.
  const COLORREF upperLeft = FirstOther(b, 50, 50, -1, body), lowerRight = FirstOther(b, 50, 50, 1, body);
  EXPECT_GT(Luminance(upperLeft), Luminance(body));
  EXPECT_LT(Luminance(lowerRight), Luminance(body));
  EXPECT_NEAR(Hue(upperLeft), Hue(body), 6);
  EXPECT_NEAR(Hue(lowerRight), Hue(body), 6);

  // The dimple: a hollow, drawn on the knob's colour.
  TBitmap* d = knob->DimpleBitmap();
  ASSERT_EQ(d->Width(), 8);
  TPixelAccess dp(d);
  EXPECT_EQ(dp.Get(0, 7), body) << "the transparent corner";
  EXPECT_EQ(d->TransparentColor(), static_cast<TColor>(body));
  EXPECT_LT(Luminance(dp.Get(2, 2)), Luminance(dp.Get(5, 5)));
  EXPECT_NEAR(Hue(dp.Get(4, 4)), Hue(dimple), 6);
}

TEST_F(KnobTest, PaintShowsTheBodyAndTheDimpleAtTheirPlaces) {
  knob->SetColor(RGB(150, 150, 150));
  knob->SetKnobColor(RGB(60, 120, 200));
  knob->SetSmallKnobColor(RGB(200, 80, 40));
  knob->SetSmallKnobPercent(16);
  knob->SetSmallKnobBevelWidth(0);
  knob->SetAngle(kPi);
  DibSurface shot(100, 100);
  knob->PaintTo(shot.dc(), 0, 0);
  EXPECT_EQ(shot.at(0, 0), RGB(150, 150, 150));
  EXPECT_EQ(shot.at(50, 50), RGB(60, 120, 200));
  const TPoint p = knob->DimplePos();
  EXPECT_LT(p.x, 50);
  EXPECT_EQ(shot.at(p.x + 8, p.y + 8), RGB(200, 80, 40));
  // The dimple's corners are transparent: the knob shows there.
  EXPECT_EQ(shot.at(p.x, p.y + 15), RGB(60, 120, 200));
}

TEST_F(KnobTest, WithoutAKnobTheHitCircleIsTheCentre) {
  knob->SetKnobPercent(0);
  knob->SetColor(RGB(150, 150, 150));
  TPixelAccess px(knob->BodyBitmap());
  EXPECT_EQ(px.Get(50, 50), RGB(150, 150, 150));
  Move(POINT{50, 52});
  EXPECT_EQ(knob->Cursor(), crDefault);
  Move(POINT{50, 50});
  EXPECT_EQ(knob->Cursor(), crKnobUpper);
}

// The mask rows of a one-bit cursor (AND mask first when it has no colour
// bitmap), 32 pixels a row, top row first.
std::vector<DWORD> MaskRows(HBITMAP mask, int rows) {
  std::vector<BYTE> bytes(static_cast<size_t>(rows) * 4);
  GetBitmapBits(mask, static_cast<LONG>(bytes.size()), bytes.data());
  std::vector<DWORD> out;
  for (int y = 0; y < rows; ++y)
    out.push_back((DWORD(bytes[4 * y]) << 24) | (bytes[4 * y + 1] << 16) | (bytes[4 * y + 2] << 8) | bytes[4 * y + 3]);
  return out;
}

TEST(KnobCursorTest, TheCursorsAre32By32WithTheirHotSpotAndMirrorEachOther) {
  std::vector<DWORD> masks[2];
  const char* names[2] = {"DOWN", "UP"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), names[i]);
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 11u);
    EXPECT_EQ(info.yHotspot, 4u);
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, info.hbmColor ? 32 : 64);
    masks[i] = MaskRows(info.hbmMask, 32);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  // The figure fills the 23 x 9 corner, the rest is transparent; "UP" is
  // "DOWN" upside down.
  for (int y = 0; y < 32; ++y) {
    SCOPED_TRACE(y);
    if (y < 9) {
      EXPECT_EQ(masks[1][y], masks[0][8 - y]);
      EXPECT_EQ(masks[0][y] & 0x1FF, 0x1FFu) << "right of the figure";
    } else {
      EXPECT_EQ(masks[0][y], 0xFFFFFFFFu);
    }
  }
  EXPECT_NE(masks[0][0], masks[0][8]) << "bowed, not straight";

  // A knob installs them as the screen's cursors 1 and 2.
  TqdKnob knob(nullptr);
  EXPECT_EQ(Screen->Cursors(crKnobLower), LoadCursorA(GetModuleHandleA(nullptr), "DOWN"));
  EXPECT_EQ(Screen->Cursors(crKnobUpper), LoadCursorA(GetModuleHandleA(nullptr), "UP"));
}

}  // namespace
