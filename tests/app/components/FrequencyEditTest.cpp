/*
 * Checks the frequency field's number handling, focus and painting. A value in hertz becomes text
 * in a unit chosen by its size or fixed by ShowUnit, and typed text goes back to hertz through the
 * unit in force when it is committed. Enter and Esc pass the focus to the exit control if one is
 * set. The fixture counts OnValueChange calls, and the tests that use the count reset it just
 * before the step they measure. The last test reads pixels back from a painted bitmap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EntryTestHelpers.h"
#include "TmyFrequencyEdit.h"
#include "TqdEdit.h"
#include "vcl/FormatSettings.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

using entrytest::Press;
using entrytest::Type;

class FrequencyEditTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A global setting on which the expected texts with a point depend, so it is fixed before the
    // field exists.
    DecimalSeparator = '.';
    edit = Place<TqdFrequencyEdit>(host, 10, 10, 140, 24);
    other = Place<TqdEdit>(host, 10, 50, 80, 24);
    edit->OnValueChange = [this](TObject* sender) {
      EXPECT_EQ(sender, edit);
      ++changes;
    };
  }
  TqdFrequencyEdit* edit = nullptr;
  TqdEdit* other = nullptr;
  int changes = 0;
};

TEST_F(FrequencyEditTest, StartsAtZeroInHertz) {
  EXPECT_EQ(edit->Text(), "0");
  EXPECT_EQ(edit->MaxLength(), 12);
  EXPECT_EQ(edit->Alignment(), taRightJustify);
  EXPECT_EQ(edit->Unit(), fuHz);
  // With csSetCaption the VCL would copy the control's Name into its text, which has to hold a
  // number.
  EXPECT_EQ(edit->ControlStyle() & csSetCaption, 0u);
  const LONG style = GetWindowLongA(edit->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_FALSE(style & ES_AUTOVSCROLL);
  EXPECT_TRUE(style & ES_RIGHT);
}

TEST_F(FrequencyEditTest, SetValueClampsShowsAndReportsChanges) {
  struct Case {
    // Both limits at 0 switch clamping off, as the last case shows. The undefined value passes
    // only while its text is displayed: with Min 1, -1 is stored as it is in the third case and
    // raised to 1 in the fourth.
    int64_t min, max, undef;
    bool displayUndef;
    int64_t set, stored;
    const char* text;
    TFrequencyUnit unit;
  };
  const Case cases[] = {
      {1, 1000000000, 0, false, 0, 1, "1", fuHz},
      {1, 1000000000, 0, false, 2000000001, 1000000000, "1000", fuMHz},
      {1, 1000000000, -1, true, -1, -1, "---", fuUndef},  // the undefined value passes
      {1, 1000000000, -1, false, -1, 1, "1", fuHz},
      {100, 50, 0, false, 70, 100, "100", fuHz},  // Min wins over Max
      {0, 0, 0, false, -7050123, -7050123, "-7.050123", fuMHz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    edit->SetMin(0);
    edit->SetMax(0);
    edit->SetValue(123);
    edit->SetUndefValue(c.undef);
    edit->SetUndefValueText("---");
    edit->SetDisplayUndefValueText(c.displayUndef);
    edit->SetMin(c.min);
    edit->SetMax(c.max);
    const int64_t before = edit->Value();
    changes = 0;
    edit->SetValue(c.set);
    EXPECT_EQ(edit->Value(), c.stored);
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(edit->Unit(), c.unit);
    EXPECT_EQ(changes, c.stored != before ? 1 : 0);
    changes = 0;
    edit->SetValue(c.set);
    EXPECT_EQ(changes, 0) << "the same value again";
  }
}

TEST_F(FrequencyEditTest, SettersNormaliseAndReformat) {
  edit->SetValue(1234567);
  EXPECT_EQ(edit->Text(), "1234.567");
  // The setting does not cut digits that are not zero: the text below keeps the 7 in the 1 Hz
  // place.
  edit->SetFixedPoint(fp10Hz);
  edit->SetShowUnit(fuMHz);
  EXPECT_EQ(edit->Text(), "1.234567");
  edit->SetShowUnit(fuUndef);
  // Limits below 1 become 1. The value 999 is above that, so it shows as 0.999 kHz.
  edit->SetHzLimit(0);
  EXPECT_EQ(edit->HzLimit(), 1);
  edit->SetHzLimit(-5);
  EXPECT_EQ(edit->HzLimit(), 1);
  edit->SetValue(999);
  EXPECT_EQ(edit->Unit(), fukHz) << "every non-zero value shows in kHz or above";
  EXPECT_EQ(edit->Text(), "0.999");
  edit->SetSmallFontSizePercent(150);
  EXPECT_EQ(edit->SmallFontSizePercent(), 100);
  edit->SetSmallFontSizePercent(-1);
  EXPECT_EQ(edit->SmallFontSizePercent(), 0);
}

TEST_F(FrequencyEditTest, TypedNumberAboveMaxMovesTheUnitDownAndCommits) {
  edit->SetMax(1000000000);
  edit->SetValue(14200000);
  ASSERT_EQ(edit->Text(), "14.2");
  edit->SetFocus();
  // 200 MHz is under Max, but one more digit makes 2000 MHz = 2000000000 Hz. Stepping down to kHz
  // keeps the typed digits and gives 2000000 Hz, which fits.
  Type(edit, "200");
  EXPECT_EQ(edit->Unit(), fuMHz);
  Type(edit, "0");
  EXPECT_EQ(edit->Unit(), fukHz) << "2000 MHz is above Max";
  EXPECT_EQ(edit->Text(), "2000");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 2000000);
}

TEST_F(FrequencyEditTest, UnitLetterChangesOnlyTheUnit) {
  edit->SetValue(-14200000);
  edit->SetFocus();
  // Puts the caret behind the five characters of -14.2 with nothing selected, so that a key can't
  // replace the text. Read in kHz, the same digits then mean -14200 Hz.
  SendMessageA(edit->Handle(), EM_SETSEL, 5, 5);
  Type(edit, "k");
  EXPECT_EQ(edit->Text(), "-14.2");
  EXPECT_EQ(edit->Unit(), fukHz);
  Type(edit, "x-.");
  EXPECT_EQ(edit->Text(), "-14.2") << "other letters, a second '-' and a second point do nothing";
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), -14200);
}

TEST_F(FrequencyEditTest, NotANumberKeepsTheStoredValue) {
  edit->SetValue(7050000);
  edit->SetFocus();
  edit->SetText("abc");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 7050000);
  EXPECT_EQ(edit->Text(), "7.05");
  // Too large for 64 bits: saturates, then meets Max.
  edit->SetMax(1000000000);
  edit->SetText("1e30");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 1000000000);
}

TEST_F(FrequencyEditTest, EnterEscAndLeavingCommitOrRestore) {
  enum Action { kEnter, kEsc, kLeave };
  struct Case {
    Action action;
    bool updateOnExit;
    int64_t value;
    bool focusOnExitControl;
  };
  // Enter commits whatever UpdateOnExit says, Esc puts 5 back, and leaving commits only with
  // UpdateOnExit set.
  const Case cases[] = {
      {kEnter, true, 123, true}, {kEsc, true, 5, true},      {kLeave, true, 123, true},
      {kLeave, false, 5, true},  {kEnter, false, 123, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.updateOnExit);
    // Removed while the case is set up, because SetValue on a focused field hands the focus to the
    // exit control.
    edit->SetExitControl(nullptr);
    edit->SetShowUnit(fuHz);
    edit->SetValue(5);
    edit->SetUpdateOnExit(c.updateOnExit);
    edit->SetExitControl(other);
    edit->SetFocus();
    Type(edit, "123");
    ASSERT_EQ(edit->Text(), "123");
    changes = 0;
    if (c.action == kEnter) Press(edit, VK_RETURN);
    if (c.action == kEsc) Press(edit, VK_ESCAPE);
    if (c.action == kLeave) other->SetFocus();
    EXPECT_EQ(edit->Value(), c.value);
    EXPECT_EQ(edit->Text(), c.value == 5 ? "5" : "123");
    EXPECT_EQ(changes, c.value == 5 ? 0 : 1);
    EXPECT_TRUE(other->Focused());
  }
}

TEST_F(FrequencyEditTest, SetValueWhileFocusedHandsTheFocusOn) {
  edit->SetFocus();
  edit->SetValue(1);
  EXPECT_TRUE(edit->Focused()) << "no exit control";
  edit->SetExitControl(other);
  edit->SetValue(2);
  EXPECT_TRUE(other->Focused());
  // Freeing the exit control must clear the field's pointer to it, or a later commit would focus a
  // dead object.
  delete other;
  other = nullptr;
  EXPECT_EQ(edit->ExitControl(), nullptr) << "a freed exit control is forgotten";
}

// Pixel columns and rows of the text colours in a painted field.
struct Ink {
  // The sets are ordered, so begin() is the leftmost column of a colour and rbegin() the
  // rightmost.
  std::set<int> darkCols, redCols;
  int darkBottom = -1, redBottom = -1;
};

Ink ReadInk(const DibSurface& s, int w, int h) {
  Ink ink;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = s.at(x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // The bounds leave room for smoothed glyph edges; pixels in between count as neither colour.
      if (r > 150 && g < 110 && b < 110) {
        ink.redCols.insert(x);
        ink.redBottom = std::max(ink.redBottom, y);
      } else if (r < 110 && g < 110 && b < 110) {
        ink.darkCols.insert(x);
      }
    }
  return ink;
}

TEST_F(FrequencyEditTest, PaintsSmallDigitsOnTheBaselineLeftOfTheSuffix) {
  edit->SetShowUnit(fuMHz);
  edit->SetFixedPoint(fp1Hz);
  // Digits below 1 kHz are drawn small: 7.050123 splits into 7.050 and a red 123.
  edit->SetSmallFixedPoint(fp1kHz);
  edit->SetSmallColor(clRed);
  edit->SetValue(7050123);
  const int w = edit->ClientWidth(), h = edit->ClientHeight();
  DibSurface s(w, h);
  edit->PaintTo(s.dc(), 0, 0);
  Ink ink = ReadInk(s, w, h);
  ASSERT_FALSE(ink.redCols.empty()) << "the small digits 123";
  ASSERT_FALSE(ink.darkCols.empty());
  EXPECT_LT(*ink.darkCols.begin(), *ink.redCols.begin()) << "big digits left of the small ones";
  EXPECT_GT(*ink.darkCols.rbegin(), *ink.redCols.rbegin()) << "the suffix right of them";
  // Digits have no descent: the lowest dark pixel left of the small digits
  // is on the same baseline as the lowest red one.
  int bigBottom = -1;
  // Stops short of the first red column, which keeps the suffix out of the measurement.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < *ink.redCols.begin(); ++x) {
      const COLORREF c = s.at(x, y);
      if (GetRValue(c) < 110 && GetGValue(c) < 110) bigBottom = std::max(bigBottom, y);
    }
  EXPECT_NEAR(bigBottom, ink.redBottom, 1);

  // With the focus the edit shows its own text, all in one colour.
  edit->SetFocus();
  // Painted over the first picture, so the absence of red also shows that the old pixels are
  // covered.
  edit->PaintTo(s.dc(), 0, 0);
  ink = ReadInk(s, w, h);
  EXPECT_TRUE(ink.redCols.empty());
  EXPECT_FALSE(ink.darkCols.empty());
}

}  // namespace
