/*
 * Exercises a numeric edit field and its spin button: how a number becomes text and prefix, how
 * keys become a number, and which changes are reported. The fixture puts a field into a root
 * window and connects its callbacks to an Events record. Keys go to the field's handle, and moving
 * the focus to the root commits what was typed. Changes made by the user reach Events, while
 * values and limits set by the program do not. The spin button is tested alone first and then as
 * part of the field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsHarness.h"
#include "FormatNumber.h"
#include "KQ_NumEdit.h"

using namespace kqtest;

namespace {

// Receives the callbacks of both controls; self is the context pointer given to Set. The log keeps
// the order across the two kinds of event, which the values alone could not show.
struct Events {
  std::vector<std::string> log;
  std::vector<double> values;
  static void Changed(void* self, KQ_Window*, double v) {
    auto* e = static_cast<Events*>(self);
    e->values.push_back(v);
    e->log.push_back("changed");
  }
  static void Enter(void* self, KQ_Window*) { static_cast<Events*>(self)->log.push_back("enter"); }
};

class NumEditTest : public testing::Test {
 protected:
  // A new field shows "0" and accepts 0 to 100, so tests with other numbers widen the limits
  // first. Extra style bits are added to those the constructor chose.
  KQ_NumEdit* Make(uint64_t extraStyle = 0) {
    auto* e = new KQ_NumEdit(root.get(), 10, 10, 140, 20);
    e->SetStyle(e->style | extraStyle);
    e->SetUnit("Hz");
    e->OnValueChanged.Set(&Events::Changed, &events);
    e->OnEnter.Set(&Events::Enter, &events);
    e->Show(SW_SHOW);
    Render(e);  // the spin placement and the caret mapping come from a paint
    return e;
  }
  // Goes through the character path, which also handles prefix letters, signs and separators.
  // Editing keys such as the arrows go through Key instead.
  void Type(KQ_NumEdit* e, const char* keys) {
    for (const char* k = keys; *k; ++k) Char(e->handle, *k);
  }
  void Focus(KQ_NumEdit* e) { SetFocus(e->handle); }
  // Losing the focus is what makes the field parse its text, so a test calls this before it checks
  // a typed value.
  void Leave() { SetFocus(root.hwnd()); }
  RootWindow root{300, 200};
  Events events;
};

TEST_F(NumEditTest, FormatsWithPrefixDigitsAndUnit) {
  struct Case {
    double value;
    // The power of ten of the last digit shown, so the decimals are the prefix's exponent minus
    // this number. 7100000 in M with 3 has 6 - 3 = 3 decimals, "7.100"; 50 in k with 1 has two,
    // "0.05"; -2 without a prefix also has two, "2500.00".
    int digits;
    uint64_t style;
    const char* text;
    char prefix;
  } cases[] = {
      {2500, 0, 0, "2500", ' '},
      {2500, -2, 0, "2500.00", ' '},
      {7100000, 0, 0, "7.100000", 'M'},
      {7100000, 3, 0, "7.100", 'M'},
      {50, 1, 0, "0.05", 'k'},
      {3001, 0, 0, "3.001", 'k'},
      {-4e9, 0, 0, "-4.000000000", 'G'},
      {5e12, 0, 0, "5.000000000000", 'T'},
      {0.25, 0, KQWS_GENERALFORMAT, "0.25", ' '},
  };
  KQ_NumEdit* e = Make();
  // Without wider limits the values in the table would be clamped and the returned value would
  // differ.
  e->SetMinimum(-1e15);
  e->SetMaximum(1e15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The flag is cleared before the case's own style is added, so that no case inherits it from
    // the one before.
    e->SetStyle((e->style & ~KQWS_GENERALFORMAT) | c.style);
    e->SetDigits(c.digits);
    EXPECT_EQ(e->SetValue(c.value), c.value);
    EXPECT_STREQ(e->name.text, c.text);
    EXPECT_EQ(e->prefix, c.prefix);
  }
  e->RemoveStyle(KQWS_ENGINEERING);
  e->SetDigits(0);
  e->SetValue(7100000);
  EXPECT_STREQ(e->name.text, "7100000") << "no prefix without engineering";
}

TEST_F(NumEditTest, TypingAndCommitOnFocusLoss) {
  // Letters never enter the text; they only set the prefix, which multiplies the number at the
  // commit. "12k" shows "12" while typing, becomes 12000 and is then formatted as "12.000" with k.
  // The value keeps more than the text shows: "1.2.3" is stored as 1.23 but displayed as "1",
  // because no decimals are asked for. A maxLength of 0 sets no limit.
  struct Case {
    const char* keys;
    int maxLength;
    const char* typed;  // text before the focus goes
    double value;
    const char* shown;  // text after the commit
    char prefix;
  } cases[] = {
      {"12k", 0, "12", 12000, "12.000", 'k'},
      {"5m", 0, "5", 5e6, "5.000000", 'M'},  // m means mega
      {"3Gm ", 0, "3", 3, "3", ' '},         // the last letter counts, space clears
      {"1.2.3", 0, "1.23", 1.23, "1", ' '},  // a second separator is refused
      {"123456", 5, "12345", 12345, "12.345", 'k'},
      {"-4", 0, "-4", -4, "-4", ' '},
      {"4-", 0, "4-", 4, "4", ' '},  // a misplaced sign is left to the parser
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    KQ_NumEdit* e = Make();
    e->SetMinimum(-1e12);
    e->SetMaximum(1e12);
    e->SetMaxLength(c.maxLength);
    // The record is shared by all cases, and each must find exactly one report of its own.
    events.values.clear();
    Focus(e);
    Type(e, c.keys);  // the first key replaces the selected "0"
    EXPECT_STREQ(e->name.text, c.typed);
    Leave();
    EXPECT_DOUBLE_EQ(e->value, c.value);
    EXPECT_STREQ(e->name.text, c.shown);
    EXPECT_EQ(e->prefix, c.prefix);
    ASSERT_EQ(events.values.size(), 1u);
    EXPECT_DOUBLE_EQ(events.values[0], c.value);
    e->Close();
    PumpPending();
  }
}

// At the limit a further key is dropped, but one that replaces a selection makes the text shorter
// and is let through.
TEST_F(NumEditTest, MaxLengthRefusesUnlessASelectionIsReplaced) {
  KQ_NumEdit* e = Make();
  e->SetMaximum(1e6);
  e->SetMaxLength(5);
  Focus(e);
  Type(e, "12345");
  Type(e, "6");
  EXPECT_STREQ(e->name.text, "12345");
  e->SelectAll();
  Type(e, "9");
  EXPECT_STREQ(e->name.text, "9");
}

TEST_F(NumEditTest, ClampsAndNoClampDrawsNothing) {
  KQ_NumEdit* e = Make();
  EXPECT_EQ(e->SetValue(150), 100);
  EXPECT_EQ(e->SetValue(-3), 0);
  // Counts pixels with a green part above 0x80 inside the field, leaving out a two pixel edge so
  // that the border does not count as text.
  auto greenPixels = [&] {
    auto dib = Render(e);
    int n = 0;
    for (int y = 2; y < 18; ++y)
      for (int x = 2; x < 138; ++x) n += (dib->at(x, y) & 0x00FF00) > 0x008000 ? 1 : 0;
    return n;
  };
  e->SetValue(50);
  EXPECT_GT(greenPixels(), 0);
  // With this style SetValue stores and returns 150 as given, although the maximum is still 100;
  // the paint then leaves the text out.
  e->AddStyle(KQWS_NOCLAMP);
  EXPECT_EQ(e->SetValue(150), 150);
  EXPECT_EQ(e->value, 150);
  EXPECT_EQ(greenPixels(), 0) << "a value outside the limits is not drawn";
}

// A limit set past the other one takes it along, and the value follows into the new range. Minimum
// 200 lifts the maximum from 100 to 200 and the value from 50 to 200; maximum 10 then pulls all
// three down to 10. The spin button must be given the same numbers.
TEST_F(NumEditTest, LimitSettersKeepTheOrder) {
  KQ_NumEdit* e = Make(KQWS_SPINBUTTON);
  e->SetValue(50);
  e->SetMinimum(200);
  EXPECT_EQ(e->maximum, 200);
  EXPECT_EQ(e->value, 200);
  EXPECT_EQ(e->spin->minimum, 200);
  e->SetMaximum(10);
  EXPECT_EQ(e->minimum, 10);
  EXPECT_EQ(e->maximum, 10);
  EXPECT_EQ(e->value, 10);
  EXPECT_EQ(e->spin->value, 10);
  EXPECT_TRUE(events.values.empty()) << "program changes are not reported";
}

// What counts when the focus goes is whether the user has edited the text: if not, the text is
// rebuilt from the value; if so, the value is parsed from the text and reported.
TEST_F(NumEditTest, ProgramValueWhileFocused) {
  KQ_NumEdit* e = Make();
  // Not edited: the program's value wins and is shown once the focus goes.
  Focus(e);
  e->SetValue(42);
  EXPECT_STREQ(e->name.text, "0") << "the field's text is left alone while focused";
  Leave();
  EXPECT_EQ(e->value, 42);
  EXPECT_STREQ(e->name.text, "42");
  EXPECT_TRUE(events.values.empty());
  // Edited: what the user typed wins.
  Focus(e);
  Type(e, "7");
  e->SetValue(42);
  EXPECT_STREQ(e->name.text, "7");
  Leave();
  EXPECT_EQ(e->value, 7);
  EXPECT_EQ(events.values, std::vector<double>{7});
}

// Return moves the focus to the parent, and the loss of focus does the commit. That is why
// "changed" stands before "enter" in the log, and a handler for Enter already finds the new value.
TEST_F(NumEditTest, EnterCommitsThroughTheParentThenCallsOnEnter) {
  KQ_NumEdit* e = Make();
  int focusChanges = 0;
  e->OnFocusChanged.Set(&CountClick, &focusChanges);
  Focus(e);
  Type(e, "33");
  Key(e->handle, VK_RETURN);
  EXPECT_EQ(GetFocus(), root.hwnd());
  EXPECT_EQ(e->value, 33);
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed", "enter"}));
  EXPECT_EQ(focusChanges, 2) << "gained and lost";
}

TEST_F(NumEditTest, KeysEditAndSelect) {
  KQ_NumEdit* e = Make();
  e->SetMaximum(1e6);
  Focus(e);
  Type(e, "12345");
  Key(e->handle, VK_LEFT);
  Key(e->handle, VK_BACK);  // removes the 4
  EXPECT_STREQ(e->name.text, "1235");
  Key(e->handle, VK_HOME);
  Key(e->handle, VK_DELETE);
  EXPECT_STREQ(e->name.text, "235");
  // Shift is pressed and released by separate messages so that it stays down over both arrow keys.
  // They select "23" of "235", and the 9 typed next replaces it, giving "95".
  SendMessageA(e->handle, WM_KEYDOWN, VK_SHIFT, 0);
  Key(e->handle, VK_RIGHT);
  Key(e->handle, VK_RIGHT);
  SendMessageA(e->handle, WM_KEYUP, VK_SHIFT, 0xC0000000);
  EXPECT_EQ(e->selectionStart, 0);
  EXPECT_EQ(e->selectionEnd, 2);
  Type(e, "9");
  EXPECT_STREQ(e->name.text, "95");
  Key(e->handle, VK_END);
  Key(e->handle, VK_ESCAPE);
  EXPECT_STREQ(e->name.text, "95") << "Escape keeps the typed text while focused";
  // Shift held when the focus went is forgotten.
  SendMessageA(e->handle, WM_KEYDOWN, VK_SHIFT, 0);
  Leave();
  EXPECT_EQ(e->shift, 0);
  EXPECT_EQ(e->value, 95);
}

TEST_F(NumEditTest, ClickPlacesTheCaretAtTheNearestBoundary) {
  KQ_NumEdit* e = Make();
  e->SetMaximum(1e9);
  // Without the prefix the text is four equal digits, so the boundary after the second lies at the
  // width of "44".
  e->RemoveStyle(KQWS_ENGINEERING);
  e->SetValue(4444);
  Focus(e);
  // The click is resolved against the text as last painted, so the new value has to be painted
  // first.
  Render(e);
  const int x = e->client.left + 2 + MeasureText("44").cx;  // text starts 2 inside the client
  Mouse(e->handle, WM_MOUSEMOVE, 0, x, 10);
  Mouse(e->handle, WM_LBUTTONDOWN, MK_LBUTTON, x, 10);
  Mouse(e->handle, WM_LBUTTONUP, 0, x, 10);
  Render(e);
  EXPECT_EQ(e->caret, 2);
  EXPECT_EQ(e->selectionStart, e->selectionEnd);
}

// The separator is a global that does not follow the thread's locale by itself. It is read again
// after the switch and once more after the locale is restored, or later tests would format with a
// comma.
TEST_F(NumEditTest, CommaLocaleRoundTrip) {
  const LCID before = GetThreadLocale();
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)));
  DecimalSeparator = LocaleDecimalSeparator();
  ASSERT_EQ(DecimalSeparator, ',');
  KQ_NumEdit* e = Make();
  // One decimal place, since the last digit shown stands for tenths.
  e->SetDigits(-1);
  e->SetValue(7.1);
  EXPECT_STREQ(e->name.text, "7,1");
  for (const char* keys : {"7,1", "7.1"}) {  // a '.' typed here becomes ','
    SCOPED_TRACE(keys);
    Focus(e);
    Type(e, keys);
    EXPECT_STREQ(e->name.text, "7,1");
    Type(e, ",.");
    EXPECT_STREQ(e->name.text, "7,1") << "one separator only";
    Leave();
    EXPECT_DOUBLE_EQ(e->value, 7.1);
    EXPECT_STREQ(e->name.text, "7,1");
  }
  SetThreadLocale(before);
  DecimalSeparator = LocaleDecimalSeparator();
}

// --- spin button ---

TEST(SpinButtonRules, LimitSetters) {
  // Starts from 0 to 100 with the value 50. Unlike the edit field, the spin button keeps its
  // limits one apart: maximum 0 meets the minimum and pushes it to -1, and minimum 100 pushes the
  // maximum to 101. The value is then clamped into the new range.
  struct Case {
    bool maximumSetter;
    double v;
    double minimum, maximum, value;
  } cases[] = {
      {true, 30, 0, 30, 30},    {true, 0, -1, 0, 0},         {true, -5, -6, -5, -5},      {true, 200, 0, 200, 50},
      {false, 60, 60, 100, 60}, {false, 100, 100, 101, 100}, {false, 200, 200, 201, 200}, {false, -10, -10, 100, 50},
  };
  RootWindow root;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.maximumSetter ? "SetMaximum " : "SetMinimum ") << c.v);
    auto* s = new KQ_SpinButton(root.get(), 0, 0, 20, 40, 1);
    s->SetValue(50);
    if (c.maximumSetter) s->SetMaximum(c.v);
    else s->SetMinimum(c.v);
    EXPECT_EQ(s->minimum, c.minimum);
    EXPECT_EQ(s->maximum, c.maximum);
    EXPECT_EQ(s->value, c.value);
    s->Close();
  }
}

// The spin button has its mouse input sent through the root's handle. The root is painted in
// SetUp, before tests read the drag area and the arrow positions.
class SpinButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    spin = new KQ_SpinButton(root.get(), 10, 10, 20, 60, 1);
    spin->AddStyle(KQWS_DRAGAREA);
    spin->OnValueChanged.Set(&Events::Changed, &events);
    spin->Show(SW_SHOW);
    Render(root.get());
  }
  RootWindow root{200, 200};
  KQ_SpinButton* spin = nullptr;
  Events events;
};

// A step needs dragPixels of movement. With 3, moving down 9 pixels takes 50 to 47, and moving
// back restores 50. With the direction turned, 1 pixel does nothing and reports nothing, and 3
// pixels make one step up to 51.
TEST_F(SpinButtonTest, DragStepsByDragPixels) {
  spin->dragPixels = 3;
  spin->SetValue(50);
  const int mid = (spin->dragArea.top + spin->dragArea.bottom) / 2;
  Drag(root.hwnd(), spin, 10, mid);  // hovering the area takes the capture
  Press(root.hwnd(), spin, 10, mid);
  EXPECT_EQ(spin->dragging, 1);
  Drag(root.hwnd(), spin, 10, mid + 9);
  EXPECT_EQ(spin->value, 47) << "down by 9 pixels is three steps down";
  Drag(root.hwnd(), spin, 10, mid);
  EXPECT_EQ(spin->value, 50);
  spin->dragSteps = -1;
  Drag(root.hwnd(), spin, 10, mid + 1);
  Drag(root.hwnd(), spin, 10, mid + 3);
  EXPECT_EQ(spin->value, 51) << "negative drag steps turn the direction";
  Release(root.hwnd(), spin, 10, mid + 3);
  EXPECT_EQ(spin->dragging, 0);
  EXPECT_EQ(events.values, (std::vector<double>{47, 50, 51}));
}

TEST_F(SpinButtonTest, ArrowAtTheLimitReportsNothing) {
  spin->SetValue(100);
  // The arrow's position is relative to the spin button. The move comes before the press because
  // hovering is what takes the capture.
  auto click = [&](KQ_Button* b) {
    const int x = b->x + b->width / 2, y = b->y + b->height / 2;
    Drag(root.hwnd(), spin, x, y);
    Press(root.hwnd(), spin, x, y);
    Release(root.hwnd(), spin, x, y);
  };
  click(spin->increaseButton);
  EXPECT_EQ(spin->value, 100);
  EXPECT_TRUE(events.values.empty());
  click(spin->decreaseButton);
  EXPECT_EQ(spin->value, 99);
  EXPECT_EQ(events.values, std::vector<double>{99});
}

// The arrow changes the field by the field's own step, here from 0 to 5, and counts as a user's
// change, so it is reported without any loss of focus.
TEST_F(NumEditTest, SpinArrowStepsTheEditAndReports) {
  KQ_NumEdit* e = Make(KQWS_SPINBUTTON);
  e->SetStep(5);
  Render(e);
  ASSERT_NE(e->spin, nullptr);
  EXPECT_EQ(e->spin->x + e->spin->width, e->width - 2) << "at the client's right edge";
  KQ_Button* up = e->spin->increaseButton;
  const int x = up->x + up->width / 2, y = up->y + up->height / 2;
  // The coordinates are the spin button's, but the messages go to the edit field's handle, which
  // hosts it.
  Drag(e->handle, e->spin, x, y);
  Press(e->handle, e->spin, x, y);
  Release(e->handle, e->spin, x, y);
  EXPECT_EQ(e->value, 5);
  EXPECT_STREQ(e->name.text, "5");
  EXPECT_EQ(events.values, std::vector<double>{5});
  e->RemoveStyle(KQWS_SPINBUTTON);
  EXPECT_EQ(e->spin, nullptr);
}

}  // namespace
