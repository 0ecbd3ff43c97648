#pragma once
// A radio button: checking it clears the other radio buttons of its parent.
// A click on an unchecked button checks it and runs OnClick.
#include "vcl/ButtonControl.h"

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);

  bool Checked() const { return checked_; }
  void SetChecked(bool Value);

 protected:
  DWORD ButtonStyle() const override { return BS_RADIOBUTTON; }
  void CreateWnd() override;
  void Clicked() override { SetChecked(true); }

 private:
  bool checked_ = false;
};
