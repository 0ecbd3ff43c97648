/*
 * Tests an integer edit field together with the functions that filter its keys and write its text.
 * A value set by code or committed by Return or by leaving the field is limited first, then
 * offered to OnValueChanging, which may refuse it, and then stored and reported by OnValueChange.
 * The fixture logs both events in order, so a test can compare the whole sequence. A second field
 * takes the focus when the first one is left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryTestHelpers.h"
#include "IntEditFormat.h"
#include "TmyIntEdit.h"
#include "TqdEdit.h"
#include "vcltest/ControlTestHelpers.h"
#include "vcltest/DibSurface.h"

namespace {

using entrytest::Press;
using entrytest::RightMargin;
using entrytest::Type;

class IntEditTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    edit = Place<TmyIntEdit>(host, 10, 10, 100, 24);
    other = Place<TqdEdit>(host, 10, 50, 80, 24);
    edit->OnValueChanging = [this](TObject*, int value, bool& allow) {
      log.push_back("changing " + std::to_string(value));
      // The offer is logged before the veto, so a refused value still leaves its "changing" entry.
      if (value == veto) allow = false;
    };
    edit->OnValueChange = [this](TObject*) { log.push_back("change " + std::to_string(edit->Value())); };
  }
  TmyIntEdit* edit = nullptr;
  TqdEdit* other = nullptr;
  std::vector<std::string> log;
  // A value that no test sets, so nothing is refused until a test chooses its own veto.
  int veto = 1 << 30;
};

using Log = std::vector<std::string>;

TEST_F(IntEditTest, StartsAtZero) {
  EXPECT_EQ(edit->Text(), "0");
  // Nine digits always fit in an int: 999999999 is below 2147483647.
  EXPECT_EQ(edit->MaxLength(), 9);
  EXPECT_EQ(edit->Alignment(), taRightJustify);
  EXPECT_TRUE(GetWindowLongA(edit->Handle(), GWL_STYLE) & ES_RIGHT);
  EXPECT_TRUE(edit->DoubleBuffered());
}

TEST_F(IntEditTest, SetValueLimitsUndefinedTextAndVeto) {
  struct Case {
    int min, max, undef;
    bool displayUndef;
    int set, stored;
    const char* text;
    Log events;
  };
  // Min and Max both 0 mean no limits, so -5 is stored as it is. The undefined value escapes the
  // limits only while its text is displayed: with 1 to 16, -1 stays -1 in that case and otherwise
  // becomes 1.
  const Case cases[] = {
      {1, 16, 0, false, 20, 16, "16", {"changing 16", "change 16"}},
      {1, 16, 0, false, -3, 1, "1", {"changing 1", "change 1"}},
      {1, 16, -1, true, -1, -1, "n/a", {"changing -1", "change -1"}},
      {1, 16, -1, false, -1, 1, "1", {"changing 1", "change 1"}},
      {0, 0, 0, false, -5, -5, "-5", {"changing -5", "change -5"}},
      {1, 16, 0, false, 8, 8, "8", {}},  // unchanged: not even asked
      // A veto keeps the value, fires no change and shows the stored value.
      {1, 16, 0, false, 12, 8, "8", {"changing 12"}},
  };
  veto = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // Switches the limits of the previous row off, so that each row really starts from 8.
    edit->SetMin(0);
    edit->SetMax(0);
    edit->SetUndefValueText("n/a");
    edit->SetUndefValue(c.undef);
    edit->SetDisplayUndefValueText(c.displayUndef);
    edit->SetValue(8);
    // Max first: while Max is 0, a Min alone clamps every value to itself.
    edit->SetMax(c.max);
    edit->SetMin(c.min);
    // Drops the events of the preparation; only those of the call under test are compared.
    log.clear();
    edit->SetValue(c.set);
    EXPECT_EQ(edit->Value(), c.stored);
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(log, c.events);
  }
}

TEST_F(IntEditTest, VetoLeavesTheFocusWhereItIs) {
  veto = 12;
  edit->SetExitControl(other);
  edit->SetFocus();
  Type(edit, "12");
  Press(edit, VK_RETURN);
  // The veto restores the old number and also holds back the move to the exit control, so the user
  // can correct the entry at once.
  EXPECT_EQ(edit->Value(), 0);
  EXPECT_EQ(edit->Text(), "0");
  EXPECT_TRUE(edit->Focused());
  Type(edit, "7");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 7);
  EXPECT_TRUE(other->Focused());
}

TEST_F(IntEditTest, CommitRestoreAndNotANumber) {
  edit->SetMin(1);
  edit->SetMax(16);
  edit->SetValue(5);
  edit->SetFocus();
  Type(edit, "20");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 16);
  Type(edit, "3");
  Press(edit, VK_ESCAPE);
  EXPECT_EQ(edit->Value(), 16);
  EXPECT_EQ(edit->Text(), "16");
  // The key filter lets a minus through after a digit, so this text can also be typed. It is no
  // number, and Return puts the stored value back.
  edit->SetText("1-");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 16);
  EXPECT_EQ(edit->Text(), "16");
  edit->SetText("9");
  other->SetFocus();
  EXPECT_EQ(edit->Value(), 9) << "leaving commits";
  // With this off, leaving the field discards the typed text instead of committing it.
  edit->SetUpdateOnExit(false);
  edit->SetFocus();
  edit->SetText("4");
  other->SetFocus();
  EXPECT_EQ(edit->Value(), 9);
  EXPECT_EQ(edit->Text(), "9") << "or restores";
}

TEST_F(IntEditTest, HexadecimalRewritesThroughZero) {
  edit->SetValue(255);
  log.clear();
  edit->SetHexadecimal(true);
  // Switching the base sets the value to 0 and back to force a new text, so handlers see two full
  // changes though the number ends up the same.
  EXPECT_EQ(log, (Log{"changing 0", "change 0", "changing 255", "change 255"}));
  EXPECT_EQ(edit->Text(), "FF");
  edit->SetValue(-1);
  // A negative value is written as its 32-bit two's complement pattern.
  EXPECT_EQ(edit->Text(), "FFFFFFFF");
  edit->SetValue(10);

  // Without a translator the typed text is never read.
  edit->SetFocus();
  Type(edit, "1f");
  EXPECT_EQ(edit->Text(), "1f");
  log.clear();
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 10);
  // Return still rewrites the text from the stored value: 10 is A.
  EXPECT_EQ(edit->Text(), "A");
  // A translator writes the value itself, without the change events.
  edit->OnTranslate = [](TObject*, const AnsiString& text, int& value) {
    // Base 16 reads 1f as 16 + 15 = 31. std::stoul throws on text without a leading number, so
    // this handler suits only the input typed here.
    value = static_cast<int>(std::stoul(text, nullptr, 16));
  };
  // Selects the whole text, so the typed characters replace the A instead of joining it.
  SendMessageA(edit->Handle(), EM_SETSEL, 0, -1);
  Type(edit, "1f");
  Press(edit, VK_RETURN);
  EXPECT_EQ(edit->Value(), 31);
  EXPECT_EQ(edit->Text(), "1F");
  EXPECT_TRUE(log.empty());
}

TEST(IntEditFormatTest, KeyFilterAndTexts) {
  struct Case {
    char key;
    const char* text;
    bool hex;
    // The character that goes on to the field; 0 means the key is swallowed.
    char passed;
  };
  // Hexadecimal letters pass in lower case only, although the field writes them in upper case. The
  // minus is refused only when the text already has one.
  const Case cases[] = {
      {'5', "", false, '5'}, {'\b', "1", false, '\b'}, {'-', "1", false, '-'}, {'-', "-1", false, 0},
      {'a', "", false, 0},   {'a', "", true, 'a'},     {'f', "", true, 'f'},   {'A', "", true, 0},
      {'g', "", true, 0},    {'.', "", false, 0},      {'\r', "", false, 0},   {'\x16', "", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterIntKey(c.key, c.text, c.hex), c.passed) << c.key << " " << c.hex;
  EXPECT_EQ(IntEditText(0, true), "0");
  EXPECT_EQ(IntEditText(4095, true), "FFF");
  EXPECT_EQ(IntEditText(-42, false), "-42");
}

// Width of a text in the field's font.
int TextWidth(TWinControl* field, const char* text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, field->Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  // The old font goes back in before the release, because a device context must not be given back
  // with a foreign object selected.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

TEST_F(IntEditTest, UnitIsDrawnInTheRightMarginExceptForTheUndefinedText) {
  edit->SetValue(5);
  edit->SetUnit("dB");
  const int w = edit->ClientWidth(), h = edit->ClientHeight();
  const int unitWidth = TextWidth(edit, "dB");
  // With a width of 0 the margin checks below would hold even if no unit were drawn.
  ASSERT_GT(unitWidth, 0);
  DibSurface s(w, h);
  edit->PaintTo(s.dc(), 0, 0);  // sets the margin
  edit->PaintTo(s.dc(), 0, 0);  // writes the unit
  EXPECT_EQ(RightMargin(edit), unitWidth);
  // Counts dark pixels in the columns from x0 up to, but not including, x1. The red channel is
  // enough to tell dark text from a light background.
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = x0; x < x1; ++x) n += GetRValue(s.at(x, y)) < 110;
    return n;
  };
  EXPECT_GT(darkIn(w - unitWidth, w), 0) << "the unit";
  EXPECT_GT(darkIn(0, w - unitWidth), 0) << "the number";

  edit->SetUndefValueText("--");
  edit->SetUndefValue(-1);
  edit->SetDisplayUndefValueText(true);
  edit->SetValue(-1);
  edit->PaintTo(s.dc(), 0, 0);
  // The undefined text has no unit, so the margin kept for it goes back to 0 and returns with the
  // next ordinary value.
  EXPECT_EQ(RightMargin(edit), 0);
  edit->SetValue(3);
  edit->PaintTo(s.dc(), 0, 0);
  EXPECT_EQ(RightMargin(edit), unitWidth);
}

}  // namespace
