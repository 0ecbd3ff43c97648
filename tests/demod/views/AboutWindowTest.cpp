// The About box: its geometry and caption buttons, the key chord that swaps
// the copyright line for the credit line, what its paint shows and its modal
// run ended by OK.
#include <gtest/gtest.h>

#include <vector>

#include "AboutWindow.h"
#include "DemodLogo.h"
#include "KQ_Button.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// The About box's one child besides the caption's close box.
KQ_Window* OkButtonOf(const KQ_PopupWindow* w) {
  for (KQ_Window* c = w->firstChild; c; c = c->nextSibling)
    if (c != w->closeButton) return c;
  // Null means the close box is the only child. The geometry test asserts on that before it reads
  // the button, while the modal test hands the result straight to Click.
  return nullptr;
}

// An About box over a root window, closed when the test ends.
class AboutTest : public testing::Test {
 protected:
  void SetUp() override {
    about = new AboutWindow(root.get());
    about->Show(SW_SHOWNOACTIVATE);
    Pump(10);
  }
  void TearDown() override {
    if (about) about->Close();
    // A window with a handle goes away only once its close message is dispatched, so the messages
    // are pumped here, while the root window in the fixture still exists.
    Pump(10);
  }
  int CountColor(const DibSurface& p, COLORREF c) { return p.Count(c, 0, 0, about->width, about->height); }

  RootWindow root{640, 480};
  AboutWindow* about = nullptr;
};

TEST_F(AboutTest, GeometryCaptionAndOkButton) {
  EXPECT_EQ(about->width, 300);
  EXPECT_EQ(about->height, 180);
  EXPECT_STREQ(about->name.text, "About");
  EXPECT_EQ(about->style & (KQWS_QUITONDESTROY | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX), 0u);
  // Compared with both bits rather than with zero, so that one of the two styles alone fails.
  EXPECT_EQ(about->style & (KQWS_CAPTIONDRAG | KQWS_CLOSEBOX), KQWS_CAPTIONDRAG | KQWS_CLOSEBOX);
  EXPECT_NE(GetWindowLongPtrA(about->handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  KQ_Window* ok = OkButtonOf(about);
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->name.text, "OK");
  // The button is centred: 110 + 80 / 2 = 150, half of the width of 300. Its lower edge is at 154
  // + 19 = 173, 7 above the bottom of the box.
  EXPECT_EQ((std::vector<int>{ok->x, ok->y, ok->width, ok->height}), (std::vector<int>{110, 154, 80, 19}));
  EXPECT_NE(ok->state & KQSTATE_SHOWN, 0u);
  EXPECT_EQ(about->keyState, 0);
}

TEST_F(AboutTest, OnlyTheFullChordShowsTheCredit) {
  enum { Down, Up };
  struct Step {
    int kind, key, handled;
  };
  const int shift = VK_SHIFT, ctrl = VK_CONTROL, alt = VK_MENU, letter = kAboutChordLetter;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool credit;
  };
  // The letter's press counts as handled even when the chord is incomplete, but its release does
  // not. A modifier is handled on release too, as the Ctrl step shows.
  const Case cases[] = {
      {"full chord", {{Down, shift, 1}, {Down, ctrl, 1}, {Down, alt, 1}, {Down, letter, 1}}, true},
      {"letter alone", {{Down, letter, 1}}, false},
      {"one modifier", {{Down, ctrl, 1}, {Down, letter, 1}}, false},
      {"two modifiers", {{Down, shift, 1}, {Down, alt, 1}, {Down, letter, 1}}, false},
      {"released first", {{Down, shift, 1}, {Down, ctrl, 1}, {Down, alt, 1}, {Up, ctrl, 1}, {Down, letter, 1}}, false},
      {"other keys unhandled", {{Down, 'A', 0}, {Up, 'A', 0}, {Up, letter, 0}, {Down, VK_F1, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& s : c.steps) {
      // The held state is set before the handler is called, so that the two agree during the call.
      SetKeyHeld(s.key, s.kind == Down);
      const int handled =
          s.kind == Down ? AboutWindow::OnKeyDown(about, about, s.key) : AboutWindow::OnKeyUp(about, about, s.key);
      EXPECT_EQ(handled, s.handled) << s.key;
    }
    EXPECT_EQ(about->ShowsCredit(), c.credit);
    // All four keys are released whatever the case pressed, so each case starts from a key state
    // of 0. Releasing a key that was never down must leave the state at 0 too.
    for (int key : {shift, ctrl, alt, letter}) {
      SetKeyHeld(key, false);
      AboutWindow::OnKeyUp(about, about, key);
    }
    EXPECT_EQ(about->keyState, 0);
    // Called directly instead of waiting for the period to run out. It also clears the credit
    // before the next case.
    about->OnTimer();
    EXPECT_FALSE(about->ShowsCredit()) << "the timer brings the copyright line back";
  }
}

TEST_F(AboutTest, KeysReachTheChordThroughTheWindow) {
  {
    HeldKeys held{VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) SendMessageA(about->handle, WM_KEYDOWN, key, 0);
    SendMessageA(about->handle, WM_KEYDOWN, kAboutChordLetter, 0);
    EXPECT_TRUE(about->ShowsCredit());
    // Completing it again while the credit shows starts the period afresh.
    SendMessageA(about->handle, WM_KEYDOWN, kAboutChordLetter, 0);
    EXPECT_TRUE(about->ShowsCredit());
  }
  // Bits 30 and 31 of lParam are set, as in a real WM_KEYUP: the key was down before and is now
  // being released.
  SendMessageA(about->handle, WM_KEYUP, VK_SHIFT, 0xC0000000);
  // Each modifier has its own bit: Alt alone gives 4, so 6 is Alt plus 2 for Ctrl, with Shift's 1
  // gone. Showing the credit does not clear the bits; only the releases do.
  EXPECT_EQ(about->keyState, 6);
}

TEST_F(AboutTest, TheChordTypedInAnyOrderShowsTheCredit) {
  // Windows sends Alt as WM_SYSKEYDOWN while Ctrl is up and as WM_KEYDOWN once Ctrl is down, so
  // the first and third orders bring it as a system key and the others as an ordinary one.
  const std::initializer_list<WORD> orders[] = {
      {VK_SHIFT, VK_MENU, VK_CONTROL, kAboutChordLetter},  // Alt as a system key
      {VK_SHIFT, VK_CONTROL, VK_MENU, kAboutChordLetter},
      {VK_MENU, VK_SHIFT, VK_CONTROL, kAboutChordLetter},
      {VK_CONTROL, VK_MENU, VK_SHIFT, kAboutChordLetter},
  };
  // Keys that went partly to another program's window: the releases it
  // missed and the copyright line back.
  const auto undo = [&] {
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) AboutWindow::OnKeyUp(about, about, key);
    about->StopTimer();
  };
  int order = 0;
  for (const auto& keys : orders) {
    // The previous order left the credit showing. Stopping the timer ends it, so a credit seen
    // below must come from this order.
    about->StopTimer();
    ASSERT_FALSE(about->ShowsCredit());
    ASSERT_TRUE(PressKeys(about->handle, keys, undo)) << "the keys reached the box, order " << order;
    EXPECT_TRUE(about->ShowsCredit()) << "order " << order;
    EXPECT_EQ(about->keyState, 0) << "every release seen, order " << order;
    ++order;
  }
  about->StopTimer();
  ASSERT_TRUE(PressKeys(about->handle, {VK_SHIFT, VK_MENU, kAboutChordLetter}, undo));
  EXPECT_FALSE(about->ShowsCredit()) << "two modifiers are not the chord";
}

// Alt pressed in the box and released while another window holds the
// focus: Shift, Ctrl and the letter typed after it are not the chord.
TEST_F(AboutTest, AChordBrokenByAFocusChangeDoesNothing) {
  OtherTopWindow other;
  ASSERT_NE(other.handle, nullptr);
  ASSERT_TRUE(SendKey(about->handle, VK_MENU, true));
  EXPECT_EQ(about->keyState, 4);
  // The box gets no release for Alt. If its 4 were kept, Shift and Ctrl would add 1 and 2, and the
  // letter would complete the chord with Alt up.
  ASSERT_TRUE(SendKey(other.handle, VK_MENU, false));
  ASSERT_TRUE(PressKeys(about->handle, {VK_SHIFT, VK_CONTROL, kAboutChordLetter}, [&] { about->StopTimer(); }));
  EXPECT_FALSE(about->ShowsCredit());
}

TEST_F(AboutTest, PaintShowsTheLinesAndTheLogo) {
  about->needsRedraw = 1;
  auto copyright = Render(about);
  // Lower bounds, because the exact number of text pixels depends on how the font is drawn.
  EXPECT_GT(CountColor(*copyright, RGB(255, 64, 32)), 50) << "the name";
  EXPECT_GT(CountColor(*copyright, RGB(0, 255, 255)), 30) << "the version";
  const int yellow = CountColor(*copyright, RGB(255, 255, 0));
  EXPECT_GT(yellow, 100) << "copyright and web lines";

  // The logo's bright greys lie only in its 37 columns from x 40.
  const KQ_Image* logo = DemodLogo();
  const auto bright = [&](const DibSurface& p, int x0, int x1) {
    int n = 0;
    // The mask drops the top byte of the palette entry so that it compares as a COLORREF. Red and
    // blue may be swapped without harm, since the greys have equal parts.
    for (int entry = 9; entry < 12; ++entry) n += p.Count(logo->palette[entry] & 0xFFFFFF, x0, 30, x1, about->height);
    return n;
  };
  EXPECT_GT(bright(*copyright, 40, 40 + logo->width), 20);
  // With a width of 37 the logo covers columns 40 to 76, so the two strips checked here are 0 to
  // 39 and 77 to 299.
  EXPECT_EQ(bright(*copyright, 0, 40) + bright(*copyright, 40 + logo->width, about->width), 0);

  {
    HeldKeys held{VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, kAboutChordLetter}) AboutWindow::OnKeyDown(about, about, key);
  }
  about->needsRedraw = 1;
  auto credit = Render(about);
  EXPECT_NE(CountColor(*credit, RGB(255, 255, 0)), yellow) << "the credit line replaces the copyright";
}

TEST(AboutModal, OkEndsTheRunWithMinusOne) {
  RootWindow root(640, 480);
  ModalDriver driver;
  // Queued before the run starts, because RunModal does not return until the box has ended and the
  // click has to come from inside its loop.
  driver.Then([](KQ_PopupWindow* w) { Click(OkButtonOf(w)); });
  auto* about = new AboutWindow(root.get());
  EXPECT_EQ(about->RunModal(), -1);
  // Shows that the run was ended by the one queued click.
  EXPECT_EQ(driver.performed(), 1);
  EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 5000))
      << "the run closes and deletes the window";
}

}  // namespace
