/*
 * Extends the frequency field with a linked control: the base class handles each message first,
 * then ForwardWheel gets it with that control, while Notification passes component notifications
 * on to the link.
 */
#include "TmyFrequencyEdit.h"

#include "EntryFieldLinks.h"
#include "vcl/Registration.h"

void TmyFrequencyEdit::SetUpDownControl(TWinControl* Value) { upDownControl_.Set(this, Value); }

void TmyFrequencyEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TqdFrequencyEdit::Notification(AComponent, Operation);
  upDownControl_.Forget(AComponent, Operation);
}

void TmyFrequencyEdit::WndProc(TMessage& Message) {
  TqdFrequencyEdit::WndProc(Message);
  ForwardWheel(Message, upDownControl_.Get(), ExitControlSlot());
}

void myFrequencyEdit::Register() { RegisterComponents("QDComponents", {"TmyFrequencyEdit"}); }
