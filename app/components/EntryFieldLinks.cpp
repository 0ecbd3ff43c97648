/*
 * Hands the focus to a linked control and passes wheel messages to a spinner.
 */
#include "EntryFieldLinks.h"

void HandFocusOn(TWinControl* Field, TWinControl* ExitControl) {
  if (ExitControl && Field->Focused() && ExitControl->CanFocus()) ExitControl->SetFocus();
}

void ForwardWheel(const TMessage& Message, TWinControl* Spinner, TWinControl*& ExitControl) {
  if (Message.Msg != WM_MOUSEWHEEL || !Spinner) return;
  struct Restore {
    TWinControl*& slot;
    TWinControl* saved;
    ~Restore() { slot = saved; }
  } restore{ExitControl, ExitControl};
  // HandFocusOn does nothing for a null exit control; restore puts the pointer back on return.
  ExitControl = nullptr;
  SendMessageA(Spinner->Handle(), WM_MOUSEWHEEL, Message.WParam, Message.LParam);
}
