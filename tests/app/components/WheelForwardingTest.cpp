/*
 * Checks that a frequency or integer field hands its mouse wheel message to a linked spinner
 * unchanged and without losing the focus. A recording control plays the spinner: on each wheel
 * message it notes the parameters and the field's exit control, then changes the field's value
 * through a callback.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdEdit.h"
#include "vcl/CustomControl.h"
#include "vcltest/ControlTestHelpers.h"

namespace {

// Stands in for the up/down spinner: records the wheel messages it gets and
// steps the field's value the way the spinner does.
class TWheelRecorder : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  struct Seen {
    WPARAM wp;
    LPARAM lp;
    TWinControl* exitControl;
  };
  std::vector<Seen> Got;
  std::function<void()> Step;
  std::function<TWinControl*()> ExitControlOfField;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_MOUSEWHEEL) {
      // The exit control is read before Step runs, so it shows the state during the call. Both
      // callbacks must be set before a wheel message arrives, as calling an empty std::function
      // throws.
      Got.push_back({m.WParam, m.LParam, ExitControlOfField()});
      Step();
      m.Result = 0;
      return;
    }
    TCustomControl::WndProc(m);
  }
};

template <class TField>
class WheelForwardingTest : public vcltest::HostTest {};

using Fields = testing::Types<TmyFrequencyEdit, TmyIntEdit>;
TYPED_TEST_SUITE(WheelForwardingTest, Fields);

// Setting a value normally moves the focus to the exit control, so the field has to clear that
// link while the spinner steps it and put it back afterwards.
TYPED_TEST(WheelForwardingTest, WheelGoesToTheSpinnerWithoutMovingTheFocus) {
  auto* field = this->template Place<TypeParam>(this->host, 10, 10, 100, 24);
  auto* other = this->template Place<TqdEdit>(this->host, 10, 50, 80, 24);
  auto* spinner = this->template Place<TWheelRecorder>(this->host, 120, 10, 16, 24);
  int changes = 0;
  field->OnValueChange = [&](TObject*) { ++changes; };
  spinner->ExitControlOfField = [&] { return field->ExitControl(); };
  spinner->Step = [&] { field->SetValue(field->Value() + 1); };
  field->SetExitControl(other);

  field->SetFocus();
  const WPARAM wp = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  const LPARAM lp = MAKELPARAM(30, 40);
  SendMessageA(field->Handle(), WM_MOUSEWHEEL, wp, lp);  // no spinner linked yet
  EXPECT_TRUE(spinner->Got.empty());

  field->SetUpDownControl(spinner);
  SendMessageA(field->Handle(), WM_MOUSEWHEEL, wp, lp);
  ASSERT_EQ(spinner->Got.size(), 1u);
  EXPECT_EQ(spinner->Got[0].wp, wp);
  EXPECT_EQ(spinner->Got[0].lp, lp);
  EXPECT_EQ(spinner->Got[0].exitControl, nullptr) << "cleared for the call";
  EXPECT_EQ(field->ExitControl(), other) << "restored afterwards";
  EXPECT_EQ(field->Value(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(field->Focused());

  // A value set otherwise still hands the focus on.
  field->SetValue(5);
  EXPECT_TRUE(other->Focused());
  delete spinner;
  // Deleting the spinner must also clear the field's link, or the next wheel message would go to a
  // dead object.
  EXPECT_EQ(field->UpDownControl(), nullptr);
}

}  // namespace
