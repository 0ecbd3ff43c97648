#pragma once
// A check box. Changing Checked, by a click or in code, runs OnClick.
#include "vcl/ButtonControl.h"

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const { return checked_; }
  void SetChecked(bool Value);

 protected:
  DWORD ButtonStyle() const override { return BS_CHECKBOX; }
  void CreateWnd() override;
  void Clicked() override { SetChecked(!checked_); }

 private:
  bool checked_ = false;
};
