/*
 * Turns typed text and property changes into one stored integer, with SetValue as the common path.
 * Enter, and by default loss of focus, reach it through Commit; Esc and the limit setters pass the
 * stored value back in, which rewrites the text even when the number stays the same. SetValue
 * writes the text first, asks for the veto next, then stores and reports.
 */
#include "TqdIntEdit.h"

#include "EntryFieldLinks.h"
#include "IntEditFormat.h"
#include "TqdAlignEdit.h"
#include "vcl/Registration.h"
#include "vcl/SysUtils.h"

TqdIntEdit::TqdIntEdit(TComponent* AOwner) : TqdCustomEdit(AOwner) {
  // With this flag set, naming the component could replace its text.
  SetControlStyle(ControlStyle() & ~csSetCaption);
  SetText("0");
  // Nine characters hold a typed decimal to 999999999 at most, within 32 bits.
  SetMaxLength(9);
}

void TqdIntEdit::ShowText(int Value) {
  const AnsiString text = UndefinedShows(Value) ? undefValueText_ : IntEditText(Value, hexadecimal_);
  SetText(text);
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETSEL, text.size(), text.size());
}

void TqdIntEdit::SetValue(int Value) {
  Value = ClampToLimits(Value, min_, max_, UndefinedShows(Value));
  ShowText(Value);
  if (Value != value_) {
    bool allow = true;
    OnValueChanging(this, Value, allow);
    if (!allow) {
      // The refused number must not stay on show as if it had been taken.
      ShowText(value_);
      return;
    }
    // Stored before the event, so a handler reading Value() gets the new number.
    value_ = Value;
    OnValueChange(this);
  }
  // Reached for an unchanged value too, but not after a veto.
  HandFocusOn(this, exitControl_.Get());
}

void TqdIntEdit::SetMax(int Value) {
  if (Value == max_) return;
  max_ = Value;
  SetValue(value_);
}

void TqdIntEdit::SetMin(int Value) {
  if (Value == min_) return;
  min_ = Value;
  SetValue(value_);
}

void TqdIntEdit::SetUndefValue(int Value) {
  if (Value == undefValue_) return;
  undefValue_ = Value;
  SetValue(value_);
}

void TqdIntEdit::SetDisplayUndefValueText(bool Value) {
  if (Value == displayUndefValueText_) return;
  displayUndefValueText_ = Value;
  SetValue(value_);
}

void TqdIntEdit::SetUndefValueText(const AnsiString& Value) {
  if (Value == undefValueText_) return;
  undefValueText_ = Value;
  if (value_ == undefValue_) SetValue(value_);
}

void TqdIntEdit::SetHexadecimal(bool Value) {
  hexadecimal_ = Value;
  const int old = value_;
  SetValue(0);
  SetValue(old);
}

void TqdIntEdit::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  // CreateParams turns the alignment into a window style, so the window is created anew.
  RecreateWnd();
}

void TqdIntEdit::SetExitControl(TWinControl* Value) { exitControl_.Set(this, Value); }

void TqdIntEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TqdCustomEdit::Notification(AComponent, Operation);
  exitControl_.Forget(AComponent, Operation);
}

void TqdIntEdit::CreateParams(TCreateParams& Params) {
  TqdCustomEdit::CreateParams(Params);
  Params.Style |= AlignmentEditStyle(alignment_);
}

void TqdIntEdit::Commit() {
  if (hexadecimal_) {
    // Without a translator the typed text is never read.
    OnTranslate(this, Text(), value_);
    SetValue(value_);
    return;
  }
  int typed = 0;
  // Empty or malformed text brings the stored number back, as Esc does.
  SetValue(TryStrToInt(Text(), typed) ? typed : value_);
}

void TqdIntEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (!ReadOnly()) {
    if (Key == VK_RETURN) Commit();
    else if (Key == VK_ESCAPE) SetValue(value_);
  }
  TqdCustomEdit::KeyDown(Key, Shift);
}

void TqdIntEdit::KeyPress(char& Key) {
  Key = FilterIntKey(Key, Text(), hexadecimal_);
  // A key filtered to zero stops here.
  if (Key) TqdCustomEdit::KeyPress(Key);
}

void TqdIntEdit::WndProc(TMessage& Message) {
  // Runs before the base class sees the message; a read-only field or one being destroyed neither
  // commits nor restores.
  if (Message.Msg == WM_KILLFOCUS && !ReadOnly() && !InState(csDestroying)) {
    if (updateOnExit_) Commit();
    else SetValue(value_);
  }
  TqdCustomEdit::WndProc(Message);
}

void qdIntEdit::Register() { RegisterComponents("QDComponents", {"TqdIntEdit"}); }
