/*
 * Wraps the system edit so that its settings are held in fields and can be read whether or not a
 * window exists. The text is not among those fields: it belongs to TControl, and Clear goes
 * through the same SetText as other text changes. The selection is kept across a change of window
 * by DestroyWnd, using the two saved positions.
 */
#pragma once
// A one-line edit on the system's EDIT control.
#include "vcl/WinControl.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  bool AutoSelect() const { return autoSelect_; }
  // Just stores the flag and leaves the window and the current selection as they are.
  void SetAutoSelect(bool Value) { autoSelect_ = Value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool Value);
  bool Modified();
  void SetModified(bool Value);

  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  AnsiString SelText();
  void SelectAll();
  void Clear() { SetText(""); }

  TNotifyEvent OnChange;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Keeps the selection for the next window.
  void DestroyWnd() override;
  // Runs on every change of the text (EN_CHANGE).
  virtual void Change();
  void DoEnter() override;

 private:
  void AdjustHeight();
  void RecreateIfShown();

  int maxLength_ = 0;
  bool readOnly_ = false;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TEditCharCase charCase_ = ecNormal;
  char passwordChar_ = 0;
  bool hideSelection_ = true;
  bool oemConvert_ = false;
  bool creating_ = false;
  // Positions count from 0, so -1 can mark that nothing is saved, while 0 and 0 remain a real
  // caret at the start. These are two ends, not a start and a length: 2 and 5 span three
  // characters.
  int savedSelStart_ = -1;
  int savedSelEnd_ = -1;
};
