/*
 * Checks a push button from its shapes to its pixels: the rectangles that make up the glyphs,
 * latching in groups, repeats while held, clicks, setter limits and painting. A probe button
 * counts its own events and shows its state; mouse messages go to the host window, which passes
 * them to the button under the pointer. The repeat tests either move a fake clock and send the
 * timer messages by hand, or pump real messages and wait. The painting tests capture the host into
 * a bitmap and compare single pixels or count a colour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaptureHelpers.h"
#include "MessagePump.h"
#include "TqdSpeedButton.h"
#include "qdGlobal.h"
#include "vcltest/SeamFakes.h"

namespace {

using capturetest::Capture;
using capturetest::Rgb;

// ---- glyph geometry -------------------------------------------------------

// The glyph's pixels on a grid of 9 x 8 ('X' set), for a = 8 at (0, 0).
std::vector<std::string> Picture(TQDButtonKind kind) {
  // Nine columns, because the short left arrow reaches x = 8 although a is 8. The cells are set
  // through at(), which throws on a rectangle outside the grid, so a stray run fails the test.
  std::vector<std::string> grid(8, std::string(9, '.'));
  for (const TRect& r : GlyphRuns(kind, 8, 0, 0))
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) grid.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)) = 'X';
  return grid;
}

TEST(SpeedButtonGlyphTest, EveryKindDrawsItsShape) {
  struct Case {
    TQDButtonKind kind;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {qdbkLeftArrow,
       {"......XX.", "....XXXX.", "..XXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "..XXXXXX.", "....XXXX.", "......XX."}},
      {qdbkRightArrow,
       {"XX.......", "XXXX.....", "XXXXXX...", "XXXXXXXX.", "XXXXXXXX.", "XXXXXX...", "XXXX.....", "XX......."}},
      {qdbkUpArrow,
       {".........", ".........", "...XX....", "..XXXX...", ".XXXXXX..", "XXXXXXXX.", ".........", "........."}},
      {qdbkDownArrow,
       {".........", ".........", "XXXXXXXX.", ".XXXXXX..", "..XXXX...", "...XX....", ".........", "........."}},
      {qdbkStop,
       {"XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX.", "XXXXXXXX."}},
      // Real division: the columns k < 8/3 and k >= 16/3.
      {qdbkPause,
       {"XXX...XX.", "XXX...XX.", "XXX...XX.", "XXX...XX.", "XXX...XX.", "XXX...XX.", "XXX...XX.", "XXX...XX."}},
      {qdbkFastForward,
       {"X...X....", "XX..XX...", "XXX.XXX..", "XXXXXXXX.", "XXXXXXXX.", "XXX.XXX..", "XX..XX...", "X...X...."}},
      {qdbkRewind,
       {"....X..X.", "...XX.XX.", "..XXXXXX.", ".XXXXXXX.", ".XXXXXXX.", "..XXXXXX.", "...XX.XX.", "....X..X."}},
      {qdbkShortLeftArrow,
       {"........X", ".......XX", "......XXX", ".....XXXX", ".....XXXX", "......XXX", ".......XX", "........X"}},
      {qdbkShortRightArrow,
       {"X........", "XX.......", "XXX......", "XXXX.....", "XXXX.....", "XXX......", "XX.......", "X........"}},
      {qdbkNone, std::vector<std::string>(8, ".........")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    EXPECT_EQ(Picture(c.kind), c.picture);
  }
  EXPECT_TRUE(GlyphRuns(qdbkStop, 0, 0, 0).empty());
}

// ---- a button on a host ----------------------------------------------------------

// A speed button that shows its visual state and its repeat window, and
// counts its events.
class TProbeButton : public TqdSpeedButton {
 public:
  explicit TProbeButton(TComponent* owner) : TqdSpeedButton(owner) {
    OnAutoRepeat = [this](TObject*) { ++Repeats; };
    OnClick = [this](TObject*) { ++Clicks; };
    OnDblClick = [this](TObject*) { ++DoubleClicks; };
  }
  // As the tests read it: 0 at rest, 1 disabled, 2 held by the mouse, 3 latched down, also while
  // the mouse holds it.
  int State() const { return VisualState(); }
  HWND Window() const { return RepeatWindow(); }
  int Repeats = 0, Clicks = 0, DoubleClicks = 0;
};

class SpeedButtonTest : public vcltest::HostTest {
 protected:
  // Group 0 means no group, and such a button cannot stay down; tests that need a latched button
  // pass another number.
  TProbeButton* Button(int left, int top, int group = 0) {
    auto* b = Place<TProbeButton>(host, left, top, 23, 22);
    b->SetGroupIndex(group);
    return b;
  }
  // Mouse messages reach the host window at host coordinates, as the
  // system sends them; the host hands them to the button under the pointer.
  void Mouse(UINT msg, WPARAM keys, int x, int y) {
    SendMessageA(host->Handle(), msg, keys, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
  }
  void ClickAt(TControl* b) {
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, b->Left() + 5, b->Top() + 5);
    Mouse(WM_LBUTTONUP, 0, b->Left() + 5, b->Top() + 5);
  }
};

TEST_F(SpeedButtonTest, GroupsKeepOneButtonDown) {
  auto* loose = Button(0, 0);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down()) << "a button without a group never stays down";
  ClickAt(loose);
  EXPECT_FALSE(loose->Down());
  EXPECT_EQ(loose->Clicks, 1);

  auto* first = Button(30, 0, 1);
  auto* second = Button(60, 0, 1);
  auto* other = Button(90, 0, 2);
  auto* listener = Place<vcltest::TBox>(host, 0, 100, 10, 10);
  other->SetDown(true);
  ClickAt(first);
  EXPECT_TRUE(first->Down());
  EXPECT_TRUE(listener->Got(CM_BUTTONPRESSED)) << "the group message goes to every control of the parent";

  ClickAt(second);
  EXPECT_TRUE(second->Down());
  EXPECT_FALSE(first->Down()) << "pressing the second releases the first";
  EXPECT_EQ(first->State(), 0);
  EXPECT_TRUE(other->Down()) << "another group is left alone";

  // Clicking the button that is already down leaves it down, yet it still counts as a click, hence
  // the 2. SetDown(false) is refused in the same way.
  ClickAt(second);
  second->SetDown(false);
  EXPECT_TRUE(second->Down()) << "without AllowAllUp the down button cannot be released directly";
  EXPECT_EQ(second->Clicks, 2);

  // Set on the released button, the flag still reaches the one that is down, and the next click on
  // that one releases it.
  first->SetAllowAllUp(true);
  EXPECT_TRUE(second->AllowAllUp()) << "AllowAllUp is shared by the group";
  EXPECT_FALSE(other->AllowAllUp());
  ClickAt(second);
  EXPECT_FALSE(second->Down());
  EXPECT_FALSE(first->Down());
  EXPECT_EQ(second->State(), 0);
}

TEST_F(SpeedButtonTest, PressHoldAndReleaseFollowTheRepeatSchedule) {
  vcltest::FakeTicks ticks;
  auto* b = Button(20, 20);
  // One number serves as both x and y: 25 lies on the button, which starts at 20, and 5 lies
  // outside it.
  const int in = 25, out = 5;
  struct Step {
    const char* what;
    UINT msg;  // a mouse message at (x, x), or WM_TIMER after `advance` ms
    int x;
    DWORD advance;
    int repeats, state;
  };
  // The press itself counts as the first repeat. The advances add up: 100 + 399 is 499, still
  // inside the first wait of 500, and 1 more brings the second repeat; the next comes 100 later.
  // Off the button a tick counts nothing, and coming back resumes the repeats without a new wait
  // of 500.
  const Step steps[] = {
      {"press", WM_LBUTTONDOWN, in, 0, 1, 2},
      {"tick at 100", WM_TIMER, 0, 100, 1, 2},
      {"tick at 499", WM_TIMER, 0, 399, 1, 2},
      {"tick at 500", WM_TIMER, 0, 1, 2, 2},
      {"tick at 600", WM_TIMER, 0, 100, 3, 2},
      {"right button released, left held", WM_RBUTTONUP, in, 0, 3, 2},
      {"move off", WM_MOUSEMOVE, out, 0, 3, 0},
      {"tick off the button", WM_TIMER, 0, 100, 3, 0},
      {"move back", WM_MOUSEMOVE, in, 0, 3, 2},
      {"tick back on", WM_TIMER, 0, 100, 4, 2},
      {"release off the button", WM_LBUTTONUP, out, 0, 4, 0},
      {"tick after release", WM_TIMER, 0, 100, 4, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.msg == WM_TIMER) {
      ticks.Advance(s.advance);
      // No message loop runs here, so the tick is sent straight to the repeat window, and the fake
      // clock decides whether it brings a repeat.
      SendMessageA(b->Window(), WM_TIMER, 1, 0);
    } else {
      Mouse(s.msg, s.msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, s.x, s.x);
    }
    EXPECT_EQ(b->Repeats, s.repeats);
    EXPECT_EQ(b->State(), s.state);
  }
  EXPECT_EQ(b->Clicks, 0) << "released outside";

  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, in, in);
  Mouse(WM_LBUTTONUP, 0, in, in);
  EXPECT_EQ(b->Clicks, 1);
}

TEST_F(SpeedButtonTest, ALatchedDownButtonRepeatsOnlyAtThePress) {
  vcltest::FakeTicks ticks;
  auto* b = Button(20, 20, 1);
  b->SetDown(true);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
  EXPECT_EQ(b->Repeats, 1);
  EXPECT_EQ(b->State(), 3);
  // Eight ticks reach 800 ms, past the 500 at which a button that is not latched repeats for the
  // second time; here the count stays at the one from the press.
  for (int i = 0; i < 8; ++i) {
    ticks.Advance(100);
    SendMessageA(b->Window(), WM_TIMER, 1, 0);
  }
  EXPECT_EQ(b->Repeats, 1);
  Mouse(WM_LBUTTONUP, 0, 25, 25);
  EXPECT_TRUE(b->Down());
}

TEST_F(SpeedButtonTest, KeepMouseLooksPressedWhereverThePointerGoes) {
  auto* b = Button(20, 20);
  b->KeepMouse = true;
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
  // This point is far off the button. KeepMouse holds the pressed look, but a release out here is
  // still no click.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 150, 120);
  EXPECT_EQ(b->State(), 2);
  Mouse(WM_LBUTTONUP, 0, 150, 120);
  EXPECT_EQ(b->State(), 0);
  EXPECT_EQ(b->Clicks, 0);
}

TEST_F(SpeedButtonTest, TheRepeatTimerRunsOnItsOwnWindow) {
  auto* b = Button(20, 20);
  // There is no fake clock here: the real timer has to fire, and a short delay keeps the wait
  // small. Four repeats mean the one of the press and three from the timer.
  b->Speed = 10;
  b->Delay = 50;
  // The system's own mouse moves reach the button while the loop runs, and
  // the pointer is shared with every other program on the desktop: the
  // button must look pressed wherever it is.
  b->KeepMouse = true;
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return b->Repeats >= 4; }, 3000));
  Mouse(WM_LBUTTONUP, 0, 25, 25);
  const int repeats = b->Repeats;
  ovktest::PumpFor(100);  // a pause in which no repeat may come
  EXPECT_EQ(b->Repeats, repeats) << "the timer stops at the release";
}

// A message box coming up, another window taking the mouse or the focus
// moving elsewhere takes the capture from the pressed button: the press is
// over, and with it the repeats and the pressed look.
TEST_F(SpeedButtonTest, LosingTheMouseEndsThePress) {
  const HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* what;
    std::function<void()> lose;
  } cases[] = {
      {"another window takes the capture", [&] { SetCapture(other); }},
      {"cancel mode", [&] { SendMessageA(host->Handle(), WM_CANCELMODE, 0, 0); }},
      {"the capture is released", [] { ReleaseCapture(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new button per case, deleted at the end of it, so that two never lie at the same place and
    // the press has one clear target.
    auto* b = Button(20, 20);
    b->Speed = 10;
    b->Delay = 0;
    // The desktop's real pointer is elsewhere: its moves must not count as
    // leaving the button.
    b->KeepMouse = true;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
    ASSERT_TRUE(ovktest::PumpUntil([&] { return b->Repeats >= 3; }, 3000)) << "it repeats while held";
    EXPECT_EQ(b->State(), 2);
    c.lose();
    ovktest::PumpUntil([&] { return b->State() == 0; }, 3000);
    const int repeats = b->Repeats;
    ovktest::PumpFor(200);  // a pause in which no repeat may come
    EXPECT_EQ(b->Repeats, repeats) << "no repeat after the loss";
    EXPECT_EQ(b->State(), 0) << "no pressed look";
    // After the first case the popup still holds the mouse; without this it would hold it when the
    // next case begins.
    if (GetCapture() == other) ReleaseCapture();
    // A release that comes later is no click.
    Mouse(WM_LBUTTONUP, 0, 25, 25);
    EXPECT_EQ(b->Clicks, 0);
    delete b;
  }
  DestroyWindow(other);
}

TEST_F(SpeedButtonTest, DoubleClicksCountOnlyOnADownButton) {
  auto* up = Button(0, 0, 1);
  auto* down = Button(30, 0, 2);
  down->SetDown(true);
  // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN. The
  // buttons are in two groups, so the first cannot release the second before its turn.
  for (TProbeButton* b : {up, down}) {
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, b->Left() + 5, 5);
    Mouse(WM_LBUTTONUP, 0, b->Left() + 5, 5);
  }
  EXPECT_EQ(down->DoubleClicks, 1);
  EXPECT_EQ(up->DoubleClicks, 0);
}

TEST_F(SpeedButtonTest, TheCaptionsAcceleratorClicksAShowingEnabledButton) {
  auto* b = Button(0, 0);
  b->SetCaption("&Go");
  // Alt+G arrives at the host as WM_SYSCHAR, and the lower-case g matches the caption's G. The
  // later calls ask the button directly; a result of 0 means that it did not take the key.
  SendMessageA(host->Handle(), WM_SYSCHAR, 'g', 0);
  EXPECT_EQ(b->Clicks, 1);
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'x', 0), 0);
  b->SetEnabled(false);
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'G', 0), 0);
  b->SetEnabled(true);
  b->SetVisible(false);
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'G', 0), 0);
  EXPECT_EQ(b->Clicks, 1);
}

TEST_F(SpeedButtonTest, SettersClampTheirValues) {
  auto* b = Button(0, 0);
  b->SetKindPercent(150);
  EXPECT_EQ(b->KindPercent(), 100);
  b->SetKindPercent(-1);
  EXPECT_EQ(b->KindPercent(), 0);
  // The value is cut to 360, not wrapped round to 40.
  b->SetShadowOffset(400);
  EXPECT_EQ(b->ShadowOffset(), 360);
  b->SetBevelWidth(-2);
  EXPECT_EQ(b->BevelWidth(), 0);
  b->SetBorderWidth(-2);
  EXPECT_EQ(b->BorderWidth(), 0);
}

// ---- painting ---------------------------------------------------------------------

TEST_F(SpeedButtonTest, BevelLinesAreShadesOfTheColourOnAllFourSides) {
  const TColor face = RGB(100, 140, 180);
  struct Case {
    const char* what;
    int width, height, border, bevel;
    bool down;
    int lines;  // the bevel drawn
  };
  // The lines drawn are limited to half the smaller side inside the border: 22 - 2 = 20 rows leave
  // 10 lines although 50 are asked for.
  const Case cases[] = {
      {"up", 40, 30, 0, 3, false, 3},
      {"down", 40, 30, 0, 3, true, 3},
      {"bevel wider than half the button, with a border", 23, 22, 1, 50, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* b = Place<TProbeButton>(host, 10, 10, c.width, c.height);
    b->SetColor(face);
    b->SetColorDown(RGB(20, 20, 20));
    b->SetBorderWidth(c.border);
    b->SetBorderColor(clRed);
    b->SetBevelWidth(c.bevel);
    b->SetGroupIndex(1);
    b->SetDown(c.down);
    DibSurface s(200, 150);
    Capture(host, s);
    // Here o is the first pixel inside the border, and right and bottom are the last ones, so line
    // i counts inwards from all four sides.
    const int n = c.lines, o = 10 + c.border;
    const int right = 10 + c.width - c.border - 1, bottom = 10 + c.height - c.border - 1;
    const int midX = 10 + c.width / 2, midY = 10 + c.height / 2;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "line " << i);
      // The outermost line takes the full step n and the innermost step 1. A positive third
      // argument gives the light shade, a negative one the dark, so a down button swaps the sides;
      // its lower right is lightened with 50 / 3, which is 16, in place of 50.
      const COLORREF leftTop = Rgb(GetColorShadow(face, 50, c.down ? -n : n, n - i));
      const COLORREF bottomRight =
          Rgb(c.down ? GetColorShadow(face, 50 / 3, n, n - i) : GetColorShadow(face, 50, -n, n - i));
      EXPECT_EQ(s.at(o + i, midY), leftTop);
      EXPECT_EQ(s.at(midX, o + i), leftTop);
      EXPECT_EQ(s.at(right - i, midY), bottomRight);
      EXPECT_EQ(s.at(midX, bottom - i), bottomRight);
    }
    if (c.border) {
      EXPECT_EQ(s.at(10, midY), Rgb(clRed));
    }
    // With ten lines the top and bottom bevels meet, rows 11 to 20 and 21 to 30, and no face is
    // left in the middle to look at.
    if (n < 5) {
      EXPECT_EQ(s.at(midX, midY), Rgb(c.down ? RGB(20, 20, 20) : face));
    }
    delete b;
  }
}

TEST_F(SpeedButtonTest, GlyphsSitInTheMiddleInTheGlyphColourOfTheState) {
  // A 23 x 22 button with a font of 8 points: a = min(23, 22) - 4 = 18,
  // limited to 8, at (23/2 - 4, 22/2 - 4); pressed one pixel lower right.
  for (int kind = qdbkLeftArrow; kind <= qdbkShortRightArrow; ++kind) {
    for (bool down : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (down ? " down" : " up"));
      auto* b = Button(0, 0, 1);
      b->SetKind(static_cast<TQDButtonKind>(kind));
      b->Font()->SetColor(clRed);
      b->SetFontColorDown(clBlue);
      b->SetDown(down);
      DibSurface s(200, 150);
      Capture(host, s);
      const COLORREF ink = down ? Rgb(clBlue) : Rgb(clRed);
      // A set, so that a pixel covered by two runs counts once. The expected pixels must have the
      // ink, and the count over the whole button must equal the set's size, which rules out ink
      // anywhere else.
      std::set<std::pair<int, int>> expected;
      for (const TRect& r : GlyphRuns(static_cast<TQDButtonKind>(kind), 8, 7 + down, 7 + down))
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) expected.insert({x, y});
      for (auto [x, y] : expected) EXPECT_EQ(s.at(x, y), ink) << x << "," << y;
      EXPECT_EQ(s.Count(ink, 0, 0, 23, 22), static_cast<int>(expected.size()));
      delete b;
    }
  }
}

TEST_F(SpeedButtonTest, KindPercentSizesTheGlyphAndShowKindHidesIt) {
  auto* b = Button(0, 0);
  b->SetKind(qdbkStop);
  b->Font()->SetColor(clRed);
  b->SetKindPercent(50);  // a = 18 * 50 / 100 = 9
  DibSurface s(200, 150);
  Capture(host, s);
  // A square of 9 x 9 = 81 pixels: the percentage sizes the glyph from the button, past the 8 that
  // the font size would allow. Its corner lies at (7, 7), as 9 / 2 is 4.
  EXPECT_EQ(s.Count(Rgb(clRed), 0, 0, 23, 22), 81);
  EXPECT_EQ(s.at(23 / 2 - 4, 22 / 2 - 4), Rgb(clRed));
  b->SetShowKind(false);
  Capture(host, s);
  EXPECT_EQ(s.Count(Rgb(clRed), 0, 0, 23, 22), 0);
}

TEST_F(SpeedButtonTest, ADisabledButtonShowsItsDisabledColours) {
  auto* b = Button(0, 0);
  b->SetKind(qdbkStop);
  b->SetColorDisabled(RGB(30, 30, 30));
  b->SetFontColorDisabled(clYellow);
  b->SetEnabled(false);
  DibSurface s(200, 150);
  Capture(host, s);
  EXPECT_EQ(s.at(11, 11), Rgb(clYellow));
  EXPECT_EQ(s.at(4, 11), RGB(30, 30, 30));
  EXPECT_EQ(b->State(), 1);
  b->SetEnabled(true);
  Capture(host, s);
  EXPECT_EQ(b->State(), 0);
  EXPECT_EQ(s.Count(Rgb(clYellow), 0, 0, 23, 22), 0);
}

TEST_F(SpeedButtonTest, ABitmapIsDrawnCentredAndTransparentInsteadOfTheGlyph) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(6, 6);
  bmp.Canvas()->Brush()->SetColor(clBlue);
  bmp.Canvas()->FillRect(TRect(0, 0, 6, 6));
  bmp.Canvas()->SetPixel(0, 5, clFuchsia);  // the lower-left pixel: transparent
  auto* b = Button(0, 0);
  b->SetKind(qdbkStop);
  b->SetBitmap(&bmp);
  bmp.SetSize(1, 1);  // the button keeps its own copy
  DibSurface s(200, 150);
  Capture(host, s);
  const int x = (23 - 6) / 2, y = (22 - 6) / 2;
  // 36 pixels less the transparent one at the lower left, where the button's face shows through.
  EXPECT_EQ(s.Count(Rgb(clBlue), 0, 0, 23, 22), 35);
  EXPECT_EQ(s.at(x, y), Rgb(clBlue));
  EXPECT_EQ(s.at(x + 5, y + 5), Rgb(clBlue));
  EXPECT_EQ(s.at(x, y + 5), Rgb(clBtnFace));
  EXPECT_EQ(s.Count(Rgb(clBtnText), 0, 0, 23, 22), 0) << "no glyph";
}

TEST_F(SpeedButtonTest, APressedCaptionMovesByTheBevelWidth) {
  auto* b = Place<TProbeButton>(host, 0, 0, 60, 24);
  b->SetCaption("Mg");
  b->SetGroupIndex(1);
  b->SetBevelWidth(3);
  // The bevel takes the outer three rows and columns on all sides. This box stays inside it, so
  // the bevel lines cannot count as ink.
  const TRect inside(4, 4, 56, 20);
  DibSurface s(200, 150);
  Capture(host, s);
  const TRect up = capturetest::InkBox(s, inside, Rgb(clBtnFace));
  ASSERT_FALSE(up.IsEmpty());
  EXPECT_NEAR((up.left + up.right) / 2, 30, 2) << "centred";
  b->SetDown(true);
  Capture(host, s);
  const TRect down = capturetest::InkBox(s, inside, Rgb(clBtnFace));
  // A caption moves by the bevel width, here 3, unlike a glyph, which moves by one pixel.
  EXPECT_EQ(down.left - up.left, 3);
  EXPECT_EQ(down.top - up.top, 3);
}

TEST_F(SpeedButtonTest, WithAGlyphTheCaptionStandsBesideIt) {
  // Right-aligned caption, glyph at the left: the caption starts at a + px.
  auto* b = Place<TProbeButton>(host, 0, 0, 80, 22);
  b->SetKind(qdbkStop);
  b->SetAlignKind(taLeftJustify);
  b->SetAlignment(taRightJustify);
  b->SetCaption("Mg");
  b->Font()->SetColor(clRed);
  DibSurface s(200, 150);
  Capture(host, s);
  // The glyph takes x = 2 to 9. The search for the text begins at 10 so that the glyph is not
  // found, and up to 3 pixels are allowed for the first letter's own left margin.
  const int px = 2, a = 8;
  EXPECT_EQ(s.at(px, 11), Rgb(clRed));
  const TRect text = capturetest::InkBox(s, TRect(px + a, 2, 78, 20), Rgb(clBtnFace));
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_GE(text.left, px + a);
  EXPECT_LE(text.left, px + a + 3);
}

}  // namespace
