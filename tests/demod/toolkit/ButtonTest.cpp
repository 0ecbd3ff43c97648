#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ControlsHarness.h"
#include "KQ_Button.h"
#include "KQ_CheckBox.h"

using namespace kqtest;

namespace {

class ButtonTest : public testing::Test {
 protected:
  KQ_Button* Make(int32_t kind, int x = 10, int y = 10) {
    auto* b = new KQ_Button(root.get(), x, y, 40, 20, "OK");
    b->SetKind(kind);
    clicks[b] = 0;  // a new button may reuse a closed one's address
    b->OnClick.Set(&CountClick, &clicks[b]);
    b->Show(SW_SHOW);
    return b;
  }
  RootWindow root{300, 200};
  std::map<KQ_Window*, int> clicks;
};

// One step of a mouse sequence on the button, in its own coordinates.
struct Step {
  UINT message;
  int x, y;
};
constexpr Step kDown{WM_LBUTTONDOWN, 5, 5}, kUpIn{WM_LBUTTONUP, 5, 5}, kOut{WM_MOUSEMOVE, 60, 5},
    kIn{WM_MOUSEMOVE, 6, 6}, kUpOut{WM_LBUTTONUP, 60, 5};

struct KindCase {
  const char* name;
  int32_t kind;
  std::vector<Step> steps;
  int clicks;
  int32_t down;
  int frame;
};

TEST_F(ButtonTest, KindAndMouseSequenceGiveClicksDownStateAndFrame) {
  const KindCase cases[] = {
      {"push click", KQ_BUTTON_PUSH, {kDown, kUpIn}, 1, 0, 2},
      {"push dragged out", KQ_BUTTON_PUSH, {kDown, kOut, kUpOut}, 0, 0, 2},
      {"push dragged back", KQ_BUTTON_PUSH, {kDown, kOut, kIn, kUpIn}, 1, 0, 2},
      {"push double click", KQ_BUTTON_PUSH, {{WM_LBUTTONDBLCLK, 5, 5}, kUpIn}, 1, 0, 2},
      {"toggle on", KQ_BUTTON_TOGGLE, {kDown, kUpIn}, 1, 1, 1},
      {"toggle on and off", KQ_BUTTON_TOGGLE, {kDown, kUpIn, kDown, kUpIn}, 2, 0, 2},
      {"toggle dragged out", KQ_BUTTON_TOGGLE, {kDown, kOut, kUpOut}, 0, 0, 2},
      {"down toggle dragged out", KQ_BUTTON_TOGGLE, {kDown, kUpIn, kDown, kOut, kUpOut}, 1, 1, 1},
      {"down toggle dragged back", KQ_BUTTON_TOGGLE, {kDown, kUpIn, kDown, kOut, kIn, kUpIn}, 2, 0, 2},
      {"dimmed toggle on", KQ_BUTTON_TOGGLE_DIMMED, {kDown, kUpIn}, 1, 1, 1},
      {"radio", KQ_BUTTON_RADIO, {kDown, kUpIn}, 1, 1, 1},
      {"radio already down", KQ_BUTTON_RADIO, {kDown, kUpIn, kDown, kUpIn}, 1, 1, 1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    KQ_Button* b = Make(c.kind);
    for (const Step& s : c.steps)
      Mouse(root.hwnd(), s.message, s.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, b->x + s.x, b->y + s.y);
    EXPECT_EQ(clicks[b], c.clicks);
    EXPECT_EQ(b->down, c.down);
    EXPECT_EQ(b->frameKind, c.frame);
    EXPECT_EQ(b->pressed, 0);
    EXPECT_EQ(root->capturedChild, nullptr) << "the release gives the capture back";
    b->Close();
  }
}

TEST_F(ButtonTest, RadioGroupReleasesOnlyButtonsOfItsGroup) {
  KQ_Button* a = Make(KQ_BUTTON_RADIO, 10);
  KQ_Button* b = Make(KQ_BUTTON_RADIO, 60);
  KQ_Button* ungrouped = Make(KQ_BUTTON_RADIO, 110);
  KQ_Button* push = Make(KQ_BUTTON_PUSH, 160);
  // A check box shares the group field but is no button.
  auto* box = new KQ_CheckBox(root.get(), 10, 60, 80, 20, "box");
  a->group = b->group = box->group = 1;
  ungrouped->SetDown(1);
  box->SetChecked(1);
  a->SetDown(1);

  Press(root.hwnd(), b, 5, 5);
  Release(root.hwnd(), b, 5, 5);
  EXPECT_EQ(a->down, 0);
  EXPECT_EQ(b->down, 1);
  EXPECT_EQ(ungrouped->down, 1) << "group 0 is never released by others";
  EXPECT_EQ(box->checked, 1);
  EXPECT_EQ(clicks[a], 0);
  EXPECT_EQ(clicks[b], 1);

  push->SetDown(1);
  EXPECT_EQ(push->down, 0) << "push buttons have no down state";
  push->SetKind(KQ_BUTTON_REPEAT);
  push->SetDown(1);
  EXPECT_EQ(push->down, 0);
}

TEST_F(ButtonTest, AttachedWindowStyleFollowsDownState) {
  KQ_Button* b = Make(KQ_BUTTON_TOGGLE);
  auto* target = new KQ_Window(root.get(), 0, 100, 10, 10, false, KQWS_WINDOWLESS);
  b->attached = target;
  b->styleMask = 0x300;
  b->styleWhenDown = 0x100;
  b->styleWhenUp = 0x200;
  b->SetDown(1);
  EXPECT_EQ(target->style & 0x300, 0x100u);
  b->SetDown(0);
  EXPECT_EQ(target->style & 0x300, 0x200u);
}

// Clicks of an auto-repeat button held at one place, with their times.
struct RepeatLog {
  std::vector<DWORD> times;
  static void Click(void* self, KQ_Window*) { static_cast<RepeatLog*>(self)->times.push_back(GetTickCount()); }
};

TEST_F(ButtonTest, AutoRepeatClicksAtPressAfterTheDelayAndThenAtTheInterval) {
  KQ_Button* b = Make(KQ_BUTTON_REPEAT);
  RepeatLog log;
  b->OnClick.Set(&RepeatLog::Click, &log);
  b->firstDelay = 500;
  b->repeatInterval = 100;
  const DWORD start = GetTickCount();
  Press(root.hwnd(), b, 5, 5);
  ASSERT_EQ(log.times.size(), 1u) << "one click at the press";
  // The press, the click at the first delay and three at the interval.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return log.times.size() >= 5; }, 20000)) << "the repeats stopped";
  ASSERT_NE(b->repeatTimer, nullptr);
  EXPECT_EQ(b->repeatTimer->interval, 100u) << "repeats at the interval, not at the first delay";
  Release(root.hwnd(), b, 5, 5);
  const DWORD held = GetTickCount() - start;
  // A loaded machine runs a tick late, never before its time on the timer's
  // schedule (a few ms of rounding aside): no repeat before the first delay,
  // the n-th repeat no sooner than n intervals after it, and no more clicks
  // than the time held allows.
  const size_t clickCount = log.times.size();
  EXPECT_GE(log.times[1] - start, 480u) << "no repeat before the first delay";
  for (size_t i = 2; i < clickCount; ++i) EXPECT_GE(log.times[i] - log.times[1], (i - 1) * 100 - 20) << "repeat " << i;
  EXPECT_LE(clickCount, 2 + (held - 480) / 80) << "more clicks than " << held << " ms allow";
  EXPECT_EQ(b->delayTimer, nullptr);
  EXPECT_EQ(b->repeatTimer, nullptr);
  // A pause in which nothing may happen: a timer left running would click.
  Pump(300);
  EXPECT_EQ(log.times.size(), clickCount) << "no clicks after the release";
}

TEST_F(ButtonTest, AutoRepeatWithoutDelayOrWithoutHandlerMakesNoRepeats) {
  KQ_Button* b = Make(KQ_BUTTON_REPEAT);
  Press(root.hwnd(), b, 5, 5);  // first delay 0: the delay timer never starts
  // A pause in which nothing may happen: no repeat may come.
  Pump(300);
  Release(root.hwnd(), b, 5, 5);
  EXPECT_EQ(clicks[b], 1);

  KQ_Button* silent = Make(KQ_BUTTON_REPEAT, 60);
  silent->OnClick = {};
  silent->firstDelay = 500;
  silent->repeatInterval = 100;
  Press(root.hwnd(), silent, 5, 5);
  EXPECT_EQ(silent->delayTimer, nullptr);
  EXPECT_EQ(silent->pressed, 1);
  Release(root.hwnd(), silent, 5, 5);
}

TEST_F(ButtonTest, RepeatsPauseWhileThePointerIsOutside) {
  KQ_Button* b = Make(KQ_BUTTON_REPEAT);
  b->firstDelay = 100;
  b->repeatInterval = 50;
  Press(root.hwnd(), b, 5, 5);
  Drag(root.hwnd(), b, 60, 5);
  // A pause in which nothing may happen: outside, the repeats wait.
  Pump(400);
  EXPECT_EQ(clicks[b], 1) << "only the press clicked while outside";
  Drag(root.hwnd(), b, 5, 5);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return clicks[b] >= 3; }, 20000)) << "back inside, the repeats go on";
  Release(root.hwnd(), b, 5, 5);
}

// Face colours: client starts at the border of 3.
TEST_F(ButtonTest, FaceColourPerState) {
  KQ_Button* b = Make(KQ_BUTTON_TOGGLE);
  b->SetText("");
  const COLORREF bg = 0x606060;
  EXPECT_EQ(Render(root.get())->at(b->x + 10, b->y + 10), bg);
  b->SetDown(1);
  EXPECT_EQ(Render(root.get())->at(b->x + 10, b->y + 10), ColorPonderate(bg, 10, 7));
  b->Enable(false);
  EXPECT_EQ(Render(root.get())->at(b->x + 10, b->y + 10), ColorPonderate(bg, 6, 7));
}

TEST_F(ButtonTest, CaptionColourDimsForDisabledAndForAnUpDimmedToggle) {
  struct Case {
    int32_t kind;
    bool down, enabled;
    bool dimmed;
  } cases[] = {
      {KQ_BUTTON_PUSH, false, true, false},         {KQ_BUTTON_PUSH, false, false, true},
      {KQ_BUTTON_TOGGLE_DIMMED, false, true, true}, {KQ_BUTTON_TOGGLE_DIMMED, true, true, false},
      {KQ_BUTTON_TOGGLE, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " down " << c.down << " enabled " << c.enabled);
    auto* b = new KQ_Button(root.get(), 10, 10, 60, 24, "WWW");
    b->SetKind(c.kind);
    b->SetDown(c.down);
    b->Enable(c.enabled);
    b->Show(SW_SHOW);
    auto s = Render(root.get());
    const COLORREF text = 0x00FF00, dim = ColorPonderate(0x606060, 1, 2);
    const int lit = s->Count(text, b->x, b->y, b->x + b->width, b->y + b->height);
    const int grey = s->Count(dim, b->x, b->y, b->x + b->width, b->y + b->height);
    EXPECT_EQ(lit > 0, !c.dimmed);
    EXPECT_EQ(grey > 0, c.dimmed);
    b->Close();
  }
}

// Every glyph, up and sunken, changes pixels inside the client rectangle and
// none outside it: the frame round it stays as a glyph-less button draws it.
TEST_F(ButtonTest, EveryGlyphDrawsInsideTheClientOnly) {
  const int border = 3, side = 20;
  for (int sunken = 0; sunken < 2; ++sunken) {
    for (int32_t glyph = 1; glyph <= 16; ++glyph) {
      SCOPED_TRACE(testing::Message() << "glyph " << glyph << " sunken " << sunken);
      auto* b = new KQ_Button(root.get(), 10, 10, side, side, static_cast<int32_t>(0));
      b->SetKind(KQ_BUTTON_TOGGLE);
      b->SetDown(sunken);
      b->Show(SW_SHOW);
      auto plain = Render(root.get());
      b->SetGlyph(glyph);
      auto drawn = Render(root.get());
      int inside = 0, outside = 0;
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
          if (plain->at(x, y) == drawn->at(x, y)) continue;
          const bool in = x >= 10 + border && x < 10 + side - border && y >= 10 + border && y < 10 + side - border;
          ++(in ? inside : outside);
        }
      EXPECT_GT(inside, 0);
      EXPECT_EQ(outside, 0);
      b->Close();
    }
  }
}

TEST_F(ButtonTest, GlyphKeepsTheCaptionVisibleAndTheImageIsACopy) {
  auto* b = new KQ_Button(root.get(), 10, 10, 60, 24, "WWW", KQ_GLYPH_CLOSE);
  b->Show(SW_SHOW);
  auto s = Render(root.get());
  EXPECT_GT(s->Count(0x00FF00, b->x, b->y, b->x + b->width, b->y + b->height), 0);

  uint32_t palette[2] = {0x000000FF, 0x0000FF00};  // DIB order: blue, green
  uint8_t pixels[4 * 4] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  KQ_Image image{4, 4, 8, 2, palette, pixels, sizeof pixels};
  auto* imaged = new KQ_Button(root.get(), 100, 10, 20, 20, &image);
  imaged->Show(SW_SHOW);
  pixels[0] = 0;
  palette[1] = 0;  // the button drew from its own copy
  auto t = Render(root.get());
  EXPECT_EQ(t->at(100 + 3, 10 + 3), RGB(0, 255, 0)) << "image at the client's top-left";
  EXPECT_EQ(t->at(100 + 6, 10 + 6), RGB(0, 255, 0));
}

}  // namespace
