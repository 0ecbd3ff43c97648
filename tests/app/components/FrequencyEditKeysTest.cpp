// The frequency field at the keyboard: real key presses through the
// application's message loop into a field on a panel of a shown form.
#include <gtest/gtest.h>

#include "TmyFrequencyEdit.h"
#include "TqdEdit.h"
#include "TqdPanel.h"
#include "vcl/Form.h"
#include "vcl/FormatSettings.h"
#include "vcltest/RealInput.h"

namespace {

using vcltest::AppPumpUntil;
using vcltest::PressKey;
using vcltest::TypeKeys;

template <class T>
T* Add(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// A form with a panel that holds, in tab order, an edit, the frequency field
// and another edit.
class FrequencyEditKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DecimalSeparator = '.';
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 360, 160);
    panel = Add<TqdPanel>(form, form, 0, 0, 340, 120);
    before = Add<TqdEdit>(form, panel, 10, 10, 80, 24);
    field = Add<TmyFrequencyEdit>(form, panel, 10, 40, 200, 30);
    after = Add<TqdEdit>(form, panel, 10, 80, 80, 24);
    field->SetValue(7100000);
    form->Show();
    ASSERT_TRUE(vcltest::BringToFront(form->Handle()));
    FocusField();
  }
  void TearDown() override { delete form; }

  void FocusField() {
    field->SetFocus();
    ASSERT_TRUE(AppPumpUntil([this] { return field->Focused(); }));
  }
  // Clears the field's text for typing.
  void ClearField() {
    SendMessageA(field->Handle(), EM_SETSEL, 0, -1);
    PressKey(VK_DELETE);
  }

  TForm* form = nullptr;
  TqdPanel* panel = nullptr;
  TqdEdit* before = nullptr;
  TmyFrequencyEdit* field = nullptr;
  TqdEdit* after = nullptr;
};

TEST_F(FrequencyEditKeysTest, EscRestoresTheTextAndLeavesThePanelInPlace) {
  for (TWinControl* exit : {static_cast<TWinControl*>(nullptr), static_cast<TWinControl*>(after)}) {
    SCOPED_TRACE(exit ? "with an exit control" : "without an exit control");
    field->SetExitControl(exit);
    FocusField();
    TypeKeys("9");
    ASSERT_NE(field->Text(), "7.1");
    // The windows as they were: a control whose window was destroyed would
    // make itself a new one when asked for its handle.
    const HWND panelWindow = panel->Handle(), fieldWindow = field->Handle();
    PressKey(VK_ESCAPE);
    // What the key may have posted arrives within the loop's next turns.
    AppPumpUntil([] { return false; }, 100);  // a pause in which nothing may happen
    ASSERT_TRUE(IsWindow(panelWindow)) << "the panel's window is gone";
    EXPECT_TRUE(IsWindow(fieldWindow));
    EXPECT_TRUE(IsWindowVisible(fieldWindow));
    EXPECT_EQ(field->Text(), "7.1");
    EXPECT_EQ(field->Value(), 7100000);
    EXPECT_TRUE(exit ? after->Focused() : field->Focused());
  }
}

TEST_F(FrequencyEditKeysTest, TabAndShiftTabMoveToTheNeighbouringTabStops) {
  PressKey(VK_TAB);
  EXPECT_TRUE(after->Focused());
  FocusField();
  PressKey(VK_TAB, true);
  EXPECT_TRUE(before->Focused());
  EXPECT_EQ(field->Text(), "7.1") << "no tab character in the field";
}

TEST_F(FrequencyEditKeysTest, ANumberLongerThanTheNumberAreaIsTakenWhole) {
  // The number area has room for fewer characters than the number has: the
  // leading digits move out of sight, none is refused and no line wraps.
  field->SetWidth(110);
  FocusField();
  ClearField();
  TypeKeys("14.250501");
  EXPECT_EQ(field->Text(), "14.250501");
  EXPECT_EQ(SendMessageA(field->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(field->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  PressKey(VK_RETURN);
  EXPECT_EQ(field->Value(), 14250501);
}

}  // namespace
