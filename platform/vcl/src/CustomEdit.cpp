/*
 * Wraps the system's edit control. Options are kept in fields and applied whenever a window is
 * created. Text limit and read-only state can also be sent to an existing window, while options
 * tied to the creation style rebuild it through RecreateIfShown. DestroyWnd saves the selection
 * and the next CreateWnd restores it, so a rebuild does not lose it. EN_CHANGE leads to Change,
 * except during creation.
 */
#include "vcl/CustomEdit.h"

#include <algorithm>

#include "DCGuards.h"

using vcl::detail::ScreenDC;

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
  SetBounds(0, 0, 121, 21);
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  SetBorderStyle(bsSingle);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SubclassOf = "EDIT";
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
  if (oemConvert_) Params.Style |= ES_OEMCONVERT;
  if (charCase_ == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (charCase_ == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (passwordChar_) Params.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWnd() {
  // An EN_CHANGE sent while the window is being set up is no edit; WndProc drops it as long as
  // this is set.
  creating_ = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    // Left set after a failure, the flag would silence Change for good.
    creating_ = false;
    throw;
  }
  creating_ = false;
  SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  if (passwordChar_) SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
  // -1 means no selection is saved. It is set again after use, so each saved selection is restored
  // once.
  if (savedSelStart_ >= 0) {
    SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(savedSelStart_), savedSelEnd_);
    SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
    savedSelStart_ = -1;
  }
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  DWORD start = 0, end = 0;
  // Has to be read before the inherited call destroys the window.
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  savedSelStart_ = static_cast<int>(start);
  savedSelEnd_ = static_cast<int>(end);
  TWinControl::DestroyWnd();
}

TCustomEdit::~TCustomEdit() {
  // DestroyWnd reads the window: it runs while this class exists.
  Destroying();
  DestroyHandle();
}

void TCustomEdit::RecreateIfShown() {
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
  // Negative values become 0, which EM_LIMITTEXT takes as the greatest length the control allows.
  maxLength_ = std::max(0, Value);
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  readOnly_ = Value;
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  // Switching it on fits the height at once; switching it off leaves the height as it is.
  AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (Value == charCase_) return;
  charCase_ = Value;
  RecreateIfShown();
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (Value == passwordChar_) return;
  passwordChar_ = Value;
  RecreateIfShown();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (Value == hideSelection_) return;
  hideSelection_ = Value;
  RecreateIfShown();
}

void TCustomEdit::SetOEMConvert(bool Value) {
  if (Value == oemConvert_) return;
  oemConvert_ = Value;
  RecreateIfShown();
}

// The flag lives in the window, so without one the answer is false.
bool TCustomEdit::Modified() { return HandleAllocated() && SendMessageA(Handle(), EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool Value) {
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETMODIFY, Value, 0);
}

int TCustomEdit::SelStart() {
  DWORD start = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int>(start);
}

// Start and end are equal, which clears the selection and puts the caret at Value.
void TCustomEdit::SetSelStart(int Value) { SendMessageA(Handle(), EM_SETSEL, Value, Value); }

int TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The end lies one past the last selected character: 3 to 7 is a length of 4.
  return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int Value) {
  // The start stays where it is and the end moves: start 3 with Value 4 selects 3 to 7.
  const int start = SelStart();
  SendMessageA(Handle(), EM_SETSEL, start, start + Value);
}

AnsiString TCustomEdit::SelText() {
  const int start = SelStart();
  return Text().substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

void TCustomEdit::SelectAll() {
  // The edit control takes 0 to -1 as the whole text.
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::DoEnter() {
  // If a mouse press brought the focus, the click places the caret, so selecting everything is
  // left to entry by other means.
  if (autoSelect_ && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::AdjustHeight() {
  // Without a window nothing is measured; CreateWnd calls this again once there is one.
  if (!autoSize_ || !HandleAllocated()) return;
  ScreenDC screen;
  HGDIOBJ old = SelectObject(screen.DC(), Font()->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(screen.DC(), &tm);
  // The former font goes back before the screen DC is given up at the end of the method.
  SelectObject(screen.DC(), old);
  const int frame = BorderStyle() == bsSingle ? (Ctl3D() ? 2 * GetSystemMetrics(SM_CYEDGE) : 2) : 0;
  // For a text height of 13 and a 3-D border with edges 2 high this is 13 + 4 + 4 = 21.
  SetHeight(tm.tmHeight + frame + 4);
}

void TCustomEdit::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == EN_CHANGE) {
    // Only EN_CHANGE is taken here; other notifications go on to the inherited WndProc.
    if (!creating_) Change();
    return;
  }
  TWinControl::WndProc(Message);
  // Comes after the inherited handling of the new font, whose height the control then follows.
  if (Message.Msg == CM_FONTCHANGED) AdjustHeight();
}
