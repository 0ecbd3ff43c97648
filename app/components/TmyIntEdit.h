#pragma once
// Unit myIntEdit: the integer field with a unit text (dB, s ...) painted in
// its right margin and a linked up/down spinner that takes the mouse wheel
// turned over the field.
#include "TqdIntEdit.h"

class TmyIntEdit : public TqdIntEdit {
 public:
  explicit TmyIntEdit(TComponent* AOwner);

  TWinControl* UpDownControl() const { return upDownControl_.Get(); }
  void SetUpDownControl(TWinControl* Value);
  const AnsiString& Unit() const { return unit_; }
  void SetUnit(const AnsiString& Value);

  void WndProc(TMessage& Message) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DrawUnit(HDC DC);

  TControlRef upDownControl_;
  AnsiString unit_;
};

namespace myIntEdit {
void Register();
}
