#pragma once
// A push button. A click sets the modal result of its form (when it has
// one); Default makes Enter press it, Cancel makes Esc press it.
#include "vcl/ButtonControl.h"

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int Value) { modalResult_ = Value; }

  void Click() override;
  void WndProc(TMessage& Message) override;

 protected:
  DWORD ButtonStyle() const override { return default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};
