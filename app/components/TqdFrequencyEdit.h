#pragma once
// Unit qdFrequencyEdit: a one-line field holding a frequency in hertz (signed
// 64 bits), shown in Hz, kHz, MHz or GHz with the unit drawn at its right
// edge. With the focus the user edits a plain decimal number in the current
// unit (unit letters switch the unit, Enter or leaving commits, Esc
// restores); without it the field paints the value itself, the finest
// digits optionally smaller and in another colour.
#include <cstdint>

#include "EntryFieldLinks.h"
#include "FrequencyFormat.h"
#include "TqdAlignEdit.h"
#include "vcl/Canvas.h"

class TqdFrequencyEdit : public TqdAlignEdit {
 public:
  explicit TqdFrequencyEdit(TComponent* AOwner);

  // The stored value; it is never re-read from the text.
  int64_t Value() const { return value_; }
  // Clamps, rewrites the text, reports a change and hands the focus on.
  void SetValue(int64_t Value);
  int64_t Max() const { return max_; }
  void SetMax(int64_t Value);
  int64_t Min() const { return min_; }
  void SetMin(int64_t Value);
  // fuUndef chooses the unit by the size of the value.
  TFrequencyUnit ShowUnit() const { return showUnit_; }
  void SetShowUnit(TFrequencyUnit Value);
  int64_t HzLimit() const { return hzLimit_; }
  void SetHzLimit(int64_t Value);
  TFixedPoint FixedPoint() const { return fixedPoint_; }
  void SetFixedPoint(TFixedPoint Value);
  TFixedPoint SmallFixedPoint() const { return smallFixedPoint_; }
  void SetSmallFixedPoint(TFixedPoint Value);
  TColor SmallColor() const { return smallColor_; }
  void SetSmallColor(TColor Value);
  int SmallFontSizePercent() const { return smallFontSizePercent_; }
  void SetSmallFontSizePercent(int Value);
  int64_t UndefValue() const { return undefValue_; }
  void SetUndefValue(int64_t Value);
  bool DisplayUndefValueText() const { return displayUndefValueText_; }
  void SetDisplayUndefValueText(bool Value);
  const AnsiString& UndefValueText() const { return undefValueText_; }
  void SetUndefValueText(const AnsiString& Value);
  // Takes the focus after a value was set while the field had it.
  TWinControl* ExitControl() const { return exitControl_.Get(); }
  void SetExitControl(TWinControl* Value);
  // Leaving the field commits the typed number (else restores the text).
  bool UpdateOnExit() const { return updateOnExit_; }
  void SetUpdateOnExit(bool Value) { updateOnExit_ = Value; }

  TNotifyEvent OnValueChange;

  // The typed number in hertz, read in the current unit; the stored value
  // when the text is not a number.
  int64_t GetValue();
  // The commit: SetValue(GetValue()).
  void UpdateValue();
  // The unit the text is read in and the suffix shows.
  TFrequencyUnit Unit() const { return unit_; }
  void SetUnit(TFrequencyUnit Value);
  // The text shown while the field does not have the focus.
  AnsiString PaintText() const;
  // The horizontal centre, in client pixels, of the digit of 10^Power as the
  // field draws it without the focus (its digits share one width, so a
  // leading digit the value lacks sits where it would be drawn); -1 when the
  // field has no window yet or does not show that digit.
  int DigitCentre(int Power) const;

  void WndProc(TMessage& Message) override;
  using TControl::SetText;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // A typed number above Max moves the unit one step down.
  void CheckUnits();
  // Writes the stored value into the edit text, caret at the end.
  void SetText();
  // Measures the suffixes and the insets; places the number area.
  void AdjustEditRect();
  // The edit's own text shows only while focused: without the focus its
  // formatting rectangle lies left of the window.
  void SetEditRect();
  TWinControl*& ExitControlSlot() { return exitControl_.Slot(); }

 private:
  bool UndefinedShows(int64_t Value) const { return Value == undefValue_ && displayUndefValueText_; }
  TFrequencyUnit DisplayUnit() const;
  void Reformat();
  void RepaintUnfocused();
  void Paint(TMessage& Message);
  void PaintDefault(HDC DC);
  void PaintUnfocused(HDC DC);
  void DrawSuffix(TCanvas* Canvas);
  TColor TextColor(TColor Normal) const;

  int64_t value_ = 0;
  int64_t max_ = 0;
  int64_t min_ = 0;
  TFrequencyUnit showUnit_ = fuUndef;
  int64_t hzLimit_ = 2000;
  TFixedPoint fixedPoint_ = fpNone;
  TFixedPoint smallFixedPoint_ = fpNone;
  TColor smallColor_ = clWindowText;
  int smallFontSizePercent_ = 70;
  int64_t undefValue_ = 0;
  bool displayUndefValueText_ = false;
  AnsiString undefValueText_;
  TControlRef exitControl_;
  bool updateOnExit_ = true;

  TFrequencyUnit unit_ = fuHz;
  int xInset_ = 0;
  int yInset_ = 0;
  int numberWidth_ = 0;
  int textHeight_ = 0;
};

namespace qdFrequencyEdit {
void Register();
}
