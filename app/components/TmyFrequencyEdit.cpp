#include "TmyFrequencyEdit.h"

#include "EntryFieldLinks.h"
#include "vcl/Registration.h"

void TmyFrequencyEdit::SetUpDownControl(TWinControl* Value) {
  upDownControl_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TmyFrequencyEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TqdFrequencyEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == upDownControl_) upDownControl_ = nullptr;
}

void TmyFrequencyEdit::WndProc(TMessage& Message) {
  TqdFrequencyEdit::WndProc(Message);
  ForwardWheel(Message, upDownControl_, ExitControlSlot());
}

void myFrequencyEdit::Register() { RegisterComponents("QDComponents", {"TmyFrequencyEdit"}); }
