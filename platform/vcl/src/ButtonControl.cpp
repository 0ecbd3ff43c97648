#include "vcl/ButtonControl.h"

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // No csClickEvents: the system button reports its clicks (BN_CLICKED),
  // also those made with the keyboard.
  SetControlStyle(csSetCaption | csDoubleClicks);
  SetParentColor(true);
  SetTabStop(true);
}

void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SubclassOf = "BUTTON";
  Params.Style |= ButtonStyle();
}

void TButtonControl::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) {
    Clicked();
    return;
  }
  TWinControl::WndProc(Message);
}
