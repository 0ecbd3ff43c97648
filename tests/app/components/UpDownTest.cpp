/*
 * Tests a spinner of two arrows and a drag strip that changes a linked frequency or integer field.
 * Arrow clicks, wheel turns and strip drags come down to a signed direction, which is reported
 * first and then multiplied by Step and added to the field's value. Handlers on the spinner and on
 * the fields write into one shared log, so the tests can check the order of events as well as the
 * result. Tests clear that log after setting start values, since those may raise change events
 * too. A fake pointer stands for the screen position that the drag wraps at the edges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ControlTestHelpers.h"
#include "FakePointer.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyUpDown.h"

namespace {

class UpDownTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    spinner = Place<TmyUpDown>(host, 120, 10, 15, 25);
    spinner->OnDirection = [this](TObject*, int dir) { log.push_back("dir " + std::to_string(dir)); };
    spinner->OnMiddleStart = [this](TObject*) { log.push_back("start"); };
    spinner->OnMiddleEnd = [this](TObject*) { log.push_back("end"); };
  }
  // Links the field in both directions: the spinner changes it, and the field knows the spinner
  // through UpDownControl. The handler captures e by value because the local pointer ends with
  // this function.
  TmyFrequencyEdit* LinkFrequency() {
    auto* e = Place<TmyFrequencyEdit>(host, 10, 10, 100, 24);
    e->OnValueChange = [this, e](TObject*) { log.push_back("value " + std::to_string(e->Value())); };
    spinner->SetFrequencyEdit(e);
    return e;
  }
  TmyIntEdit* LinkInt() {
    auto* e = Place<TmyIntEdit>(host, 10, 50, 100, 24);
    e->OnValueChange = [this, e](TObject*) { log.push_back("value " + std::to_string(e->Value())); };
    spinner->SetIntEdit(e);
    return e;
  }
  // Mouse messages reach the spinner's window at its client coordinates.
  void Mouse(UINT msg, WPARAM keys, int x, int y) {
    // The cast to short keeps the sign of a coordinate above or left of the window, which a drag
    // under capture can produce.
    SendMessageA(spinner->Handle(), msg, keys, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
  }
  void Wheel(HWND target, int delta) {
    // The movement travels in the high word of wParam, where the cast to short keeps a negative
    // value intact.
    SendMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(delta)), 0);
  }
  // Somewhere in the middle of the screen, away from the wrapping rows.
  void PointerMidScreen() { pointer.MoveTo(300, GetSystemMetrics(SM_CYSCREEN) / 2); }

  pointertest::FakePointer pointer;
  TmyUpDown* spinner = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// The strip takes 3 rows and the arrows share the rest equally: (25 - 3) / 2 = 11. At a height of
// 40 that is 18 each, so the lower arrow runs from 21 to 39 and one row stays free.
TEST_F(UpDownTest, ButtonsFollowTheSpinnerLookAndLayout) {
  EXPECT_EQ(spinner->UpButton()->BoundsRect(), TRect(0, 0, 15, 11));
  EXPECT_EQ(spinner->Strip()->BoundsRect(), TRect(0, 11, 15, 14));
  EXPECT_EQ(spinner->DownButton()->BoundsRect(), TRect(0, 14, 15, 25));
  spinner->SetBounds(120, 10, 20, 40);
  EXPECT_EQ(spinner->DownButton()->BoundsRect(), TRect(0, 21, 20, 39));
  EXPECT_EQ(spinner->Strip()->Cursor(), crVSplit);
  EXPECT_TRUE(spinner->DoubleBuffered());

  // A Delay of 0 means that none was set, so the arrows still show their own 500. Setting Delay or
  // Speed then passes the value to the arrows.
  EXPECT_EQ(spinner->Delay(), 0);
  EXPECT_EQ(spinner->UpButton()->Delay, 500) << "the arrows keep their own delay until Delay is set";
  EXPECT_EQ(spinner->DownButton()->Speed, 100);
  spinner->SetDelay(300);
  spinner->SetSpeed(50);
  EXPECT_EQ(spinner->DownButton()->Delay, 300);
  EXPECT_EQ(spinner->UpButton()->Speed, 50);

  for (TqdSpeedButton* b : {spinner->UpButton(), spinner->Strip(), spinner->DownButton()}) {
    EXPECT_EQ(b->Color(), static_cast<TColor>(0x636363));
    EXPECT_EQ(b->Font()->Color(), clLime);
    EXPECT_EQ(b->BevelWidth(), 3);
  }
  spinner->SetColor(0x112233);
  spinner->SetFontColor(clRed);
  spinner->SetEnabled(false);
  for (TqdSpeedButton* b : {spinner->UpButton(), spinner->Strip(), spinner->DownButton()}) {
    EXPECT_EQ(b->ColorDown(), static_cast<TColor>(0x112233));
    EXPECT_EQ(b->FontColorDown(), clRed);
    EXPECT_FALSE(b->Enabled()) << "disabling the spinner disables its buttons";
  }
  EXPECT_FALSE(spinner->Enabled());
}

// The new value is start + step * dir, held within the limits; Min and Max both 0 mean no limits.
// With the undefined text on, a result below Min becomes the undefined value: 1000 - 1 gives 999,
// and a further step down stays at 999. Results beyond the type's range stop at its end instead of
// wrapping.
TEST_F(UpDownTest, OneChangeOfTheLinkedFields) {
  struct Case {
    const char* what;
    bool integer;
    int64_t min, max, undef;
    bool undefText;
    int64_t start;
    int step, dir;
    int64_t expected;
  };
  const Case cases[] = {
      {"frequency up", false, 0, 0, 0, false, 7000000, 1000, 1, 7001000},
      {"frequency clamped by its limits", false, 100, 5000, 0, false, 4500, 1000, 1, 5000},
      {"frequency into the undefined value", false, 1000, 2000, 999, true, 1000, 1, -1, 999},
      {"frequency below the undefined value", false, 1000, 2000, 999, true, 999, 1, -1, 999},
      {"frequency past the top with the undefined text", false, 1000, 2000, 999, true, 2000, 1, 1, 2000},
      {"frequency saturates", false, 0, 0, 0, false, INT64_MAX - 5, 10, 1, INT64_MAX},
      {"frequency by a drag of 5", false, 0, 0, 0, false, 100, 10, 5, 150},
      {"integer into the undefined value", true, 1, 16, 0, true, 1, 1, -1, 0},
      {"integer below the undefined value", true, 1, 16, 0, true, 0, 1, -1, 0},
      {"integer back into range", true, 1, 16, 0, true, 0, 1, 1, 1},
      {"integer past the top", true, 1, 16, 0, true, 16, 1, 1, 16},
      {"integer saturates", true, 0, 0, 0, false, INT_MAX - 1, 1000, 1, INT_MAX},
      {"integer saturates below", true, 0, 0, 0, false, INT_MIN + 1, 1000, -1, INT_MIN},
      {"integer far beyond with the undefined text", true, 1, 16, 0, true, 16, INT_MAX, INT_MAX, 16},
  };
  TmyFrequencyEdit* frequency = LinkFrequency();
  TmyIntEdit* integer = LinkInt();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.integer) {
      integer->SetMin(static_cast<int>(c.min));
      integer->SetMax(static_cast<int>(c.max));
      integer->SetUndefValue(static_cast<int>(c.undef));
      integer->SetDisplayUndefValueText(c.undefText);
      // The limits are set before the start value, so it is judged by this case's limits and not
      // by those of the case before.
      integer->SetValue(static_cast<int>(c.start));
    } else {
      frequency->SetMin(c.min);
      frequency->SetMax(c.max);
      frequency->SetUndefValue(c.undef);
      frequency->SetDisplayUndefValueText(c.undefText);
      frequency->SetValue(c.start);
    }
    const int64_t otherBefore = c.integer ? frequency->Value() : integer->Value();
    // Drops the entries that setting the start value may have made, so the first entry belongs to
    // the step under test.
    log.clear();
    spinner->Step = c.step;
    // Only one field linked at a time, so the other stays put.
    if (c.integer) spinner->SetFrequencyEdit(nullptr);
    else spinner->SetIntEdit(nullptr);
    spinner->SetControlDir(c.dir);
    EXPECT_EQ(c.integer ? static_cast<int64_t>(integer->Value()) : frequency->Value(), c.expected);
    EXPECT_EQ(c.integer ? frequency->Value() : static_cast<int64_t>(integer->Value()), otherBefore);
    ASSERT_FALSE(log.empty());
    // A field already at its limit need not change, so the front entry alone is compared.
    EXPECT_EQ(log.front(), "dir " + std::to_string(c.dir)) << "OnDirection comes first";
    spinner->SetFrequencyEdit(frequency);
    spinner->SetIntEdit(integer);
  }
  EXPECT_EQ(frequency->UpDownControl(), spinner);
  EXPECT_EQ(integer->UpDownControl(), spinner);
}

// The event carries the direction as given, not multiplied: Step 5 with -2 still logs -2.
TEST_F(UpDownTest, WithoutALinkedFieldOnlyTheEventFires) {
  spinner->Step = 5;
  spinner->SetControlDir(-2);
  EXPECT_EQ(log, Log({"dir -2"}));
}

TEST_F(UpDownTest, AnArrowClickStepsOnce) {
  TmyFrequencyEdit* e = LinkFrequency();
  e->SetValue(7000000);
  log.clear();
  spinner->Step = 1000;
  // y = 4 lies in the upper arrow (0 to 11) and y = 20 in the lower one (14 to 25). The step comes
  // once for the whole click, not again on the release.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 7, 4);
  Mouse(WM_LBUTTONUP, 0, 7, 4);
  EXPECT_EQ(log, Log({"dir 1", "value 7001000"}));
  log.clear();
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 7, 20);
  Mouse(WM_LBUTTONUP, 0, 7, 20);
  EXPECT_EQ(log, Log({"dir -1", "value 7000000"}));
}

// The size of the movement does not count: -240 gives one step down and 60 one step up, while 0
// leaves the value alone.
TEST_F(UpDownTest, TheWheelStepsByTheSignOfItsMovement) {
  TmyIntEdit* e = LinkInt();
  struct Case {
    int delta;
    int change;
  };
  // A small movement of a fine wheel counts in its own direction.
  const Case cases[] = {{120, 1}, {-240, -1}, {60, 1}, {-1, -1}, {360, 1}, {0, 0}};
  spinner->Step = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    e->SetValue(100);
    Wheel(spinner->Handle(), c.delta);
    EXPECT_EQ(e->Value(), 100 + 10 * c.change);
  }
  e->SetValue(100);
  Wheel(e->Handle(), 120);
  EXPECT_EQ(e->Value(), 110) << "the field passes its wheel to the spinner";
}

// Upward pixels count positive: from y = 12 to 7 is 5, times Step 10 adds 50. From 7 to 9 is -2
// and takes 20 off again. The pointer is kept off the edge rows so that no wrap interferes.
TEST_F(UpDownTest, DraggingTheStripStepsByThePixelsMoved) {
  TmyIntEdit* e = LinkInt();
  e->SetValue(100);
  spinner->Step = 10;
  PointerMidScreen();
  log.clear();
  Mouse(WM_MOUSEMOVE, 0, 7, 12);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 7, 12);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 7);
  EXPECT_EQ(e->Value(), 150);
  EXPECT_EQ(log, Log({"start", "dir 5", "value 150"})) << "five pixels up are one event";
  log.clear();
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 9, 7);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 9, 9);
  EXPECT_EQ(e->Value(), 130);
  EXPECT_EQ(log, Log({"dir -2", "value 130"})) << "a sideways move changes nothing";
  log.clear();
  Mouse(WM_LBUTTONUP, 0, 9, 9);
  EXPECT_EQ(log, Log({"end"}));
  EXPECT_NE(GetCapture(), spinner->Handle());

  // A drag whose capture is taken away ends at once, and only once.
  log.clear();
  Mouse(WM_MOUSEMOVE, 0, 7, 12);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 7, 12);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 11);
  // Losing the capture has to log "end" itself, and the button release after it must not log a
  // second one.
  ReleaseCapture();
  Mouse(WM_LBUTTONUP, 0, 7, 11);
  EXPECT_EQ(log, Log({"start", "dir 1", "value 140", "end"}));
}

// The pointer's screen row decides about the wrap, while the message's y decides the step, so the
// test sets them separately. From 12 to 10 adds 2 and triggers the jump to the bottom.
TEST_F(UpDownTest, TheDragWrapsThePointerAtTheScreenEdges) {
  TmyIntEdit* e = LinkInt();
  e->SetValue(0);
  const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;

  pointer.MoveTo(300, 0);
  Mouse(WM_MOUSEMOVE, 0, 7, 12);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 7, 12);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 10);
  EXPECT_EQ(e->Value(), 2);
  EXPECT_EQ(pointer.Pos().y, bottom) << "moving up at the top row jumps to the bottom row";
  // The jump itself is no movement: the next position is the new reference.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 500);
  EXPECT_EQ(e->Value(), 2);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 497);
  EXPECT_EQ(e->Value(), 5);

  pointer.MoveTo(300, bottom);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 499);
  EXPECT_EQ(e->Value(), 3);
  EXPECT_EQ(pointer.Pos().y, 0) << "moving down at the bottom row jumps to the top row";
  // After the second jump y = 0 is again just a new reference; from 499 it would otherwise add
  // 499.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 7, 0);
  EXPECT_EQ(e->Value(), 3);
  Mouse(WM_LBUTTONUP, 0, 7, 0);
}

}  // namespace
