#pragma once
// What the frequency and integer entry fields share: the limit rule, the
// hand-over of the focus after a set value, and the mouse wheel passed on to
// a linked up/down spinner.
#include "vcl/WinControl.h"

// A field's reference to another control (the exit control, the spinner):
// the holder asks to be told when that control is freed and forgets it then.
class TControlRef {
 public:
  TWinControl* Get() const { return control_; }
  void Set(TComponent* Holder, TWinControl* Value) {
    control_ = Value;
    if (Value) Value->FreeNotification(Holder);
  }
  // For the holder's Notification: drops the reference when Gone is it.
  void Forget(TComponent* Gone, TOperation Operation) {
    if (Operation == opRemove && Gone == control_) control_ = nullptr;
  }
  TWinControl*& Slot() { return control_; }

 private:
  TWinControl* control_ = nullptr;
};

// With both limits 0 nothing is clamped, and the undefined value passes when
// its text is displayed; otherwise Max first, then Min, so Min wins when the
// two cross.
template <class T>
T ClampToLimits(T Value, T Min, T Max, bool UndefinedPasses) {
  if ((Max == 0 && Min == 0) || UndefinedPasses) return Value;
  if (Value > Max) Value = Max;
  if (Value < Min) Value = Min;
  return Value;
}

// Moves the keyboard focus from Field to ExitControl when Field has it.
void HandFocusOn(TWinControl* Field, TWinControl* ExitControl);

// Sends a wheel message on to Spinner's window with ExitControl cleared for
// the call, so that a value the spinner sets leaves the focus where it is.
void ForwardWheel(const TMessage& Message, TWinControl* Spinner, TWinControl*& ExitControl);
