#pragma once
// Unit myFrequencyEdit: the frequency field with a linked up/down spinner
// that takes the mouse wheel turned over the field.
#include "TqdFrequencyEdit.h"

class TmyFrequencyEdit : public TqdFrequencyEdit {
 public:
  using TqdFrequencyEdit::TqdFrequencyEdit;

  TWinControl* UpDownControl() const { return upDownControl_.Get(); }
  void SetUpDownControl(TWinControl* Value);

  void WndProc(TMessage& Message) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TControlRef upDownControl_;
};

namespace myFrequencyEdit {
void Register();
}
