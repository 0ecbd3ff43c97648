#pragma once
// Unit qdIntEdit: a one-line field for a 32-bit integer, decimal or
// hexadecimal, with limits, a text for an undefined value, commit on Enter or
// on leaving the field, restore on Esc, and a change the owner may veto.
#include "EntryFieldLinks.h"
#include "TqdCustomEdit.h"

using TOnChanging = TClosure<void(TObject* Sender, int Value, bool& Allow)>;
// Reads a hexadecimal text into Val (the stored value, written directly).
using TOnTranslate = TClosure<void(TObject* Sender, const AnsiString& Str, int& Val)>;

class TqdIntEdit : public TqdCustomEdit {
 public:
  explicit TqdIntEdit(TComponent* AOwner);

  int Value() const { return value_; }
  // Clamps, rewrites the text, asks OnValueChanging, stores, reports and
  // hands the focus on. After a veto the text shows the stored value again.
  void SetValue(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  int Min() const { return min_; }
  void SetMin(int Value);
  int UndefValue() const { return undefValue_; }
  void SetUndefValue(int Value);
  bool DisplayUndefValueText() const { return displayUndefValueText_; }
  void SetDisplayUndefValueText(bool Value);
  const AnsiString& UndefValueText() const { return undefValueText_; }
  void SetUndefValueText(const AnsiString& Value);
  // Rewrites the value (through 0, so the change events fire twice).
  bool Hexadecimal() const { return hexadecimal_; }
  void SetHexadecimal(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TWinControl* ExitControl() const { return exitControl_.Get(); }
  void SetExitControl(TWinControl* Value);
  bool UpdateOnExit() const { return updateOnExit_; }
  void SetUpdateOnExit(bool Value) { updateOnExit_ = Value; }

  TNotifyEvent OnValueChange;
  TOnChanging OnValueChanging;
  TOnTranslate OnTranslate;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Whether the undefined text shows for Value.
  bool UndefinedShows(int Value) const { return Value == undefValue_ && displayUndefValueText_; }
  TWinControl*& ExitControlSlot() { return exitControl_.Slot(); }

 private:
  void ShowText(int Value);
  void Commit();

  int value_ = 0;
  int max_ = 0;
  int min_ = 0;
  int undefValue_ = 0;
  bool displayUndefValueText_ = false;
  AnsiString undefValueText_;
  bool hexadecimal_ = false;
  TAlignment alignment_ = taRightJustify;
  TControlRef exitControl_;
  bool updateOnExit_ = true;
};

namespace qdIntEdit {
void Register();
}
