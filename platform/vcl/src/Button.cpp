/*
 * A push button that stores its modal result in the form when clicked, and turns the dialog keys
 * Enter and Escape into clicks.
 */
#include "vcl/Button.h"

#include "vcl/Form.h"

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool Value) {
  if (Value == default_) return;
  default_ = Value;
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETSTYLE, ButtonStyle(), TRUE);
}

void TButton::Click() {
  // Set before the inherited Click, so code run by that call can still change the form's result.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGKEY) {
    const WORD key = static_cast<WORD>(Message.WParam);
    if ((key == VK_RETURN && (default_ || Focused())) || (key == VK_ESCAPE && cancel_)) {
      // A button that cannot take the focus leaves Result as it was, and the key does not click
      // it.
      if (CanFocus()) {
        Click();
        Message.Result = 1;
      }
    }
    return;
  }
  TButtonControl::WndProc(Message);
}
