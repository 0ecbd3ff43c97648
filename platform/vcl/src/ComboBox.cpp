/*
 * Shows a string list in the system combo box. List, style and selected index live in this object,
 * so they can be set before there is a window; CreateWnd then loads the list and selects the
 * index. Later changes of the list reload the window, and a choice made by the user comes back
 * through WndProc into itemIndex_.
 */
#include "vcl/ComboBox.h"

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(new TStringList) {
  items_->OnChange = TNotifyEvent(this, &TComboBox::ItemsChanged);
  SetBounds(0, 0, 145, 21);
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
}

TComboBox::~TComboBox() {
  // The window goes while this class and its list still exist, since its last messages may reach
  // both.
  Destroying();
  DestroyHandle();
  delete items_;
}

void TComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SubclassOf = "COMBOBOX";
  Params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | (style_ == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  // The window's height given here is that of the dropped-down list.
  Params.Height = Height() + ListHeight();
}

// 16 pixels for each row plus 2: a count of 8 gives 130.
int TComboBox::ListHeight() const { return dropDownCount_ * 16 + 2; }

void TComboBox::CreateWnd() {
  // Copied first, so the index wanted before is selected below, whatever creating the window does
  // to itemIndex_.
  const int index = itemIndex_;
  TWinControl::CreateWnd();
  LoadItems();
  // Has to follow LoadItems: until then there is nothing to select, and its CB_RESETCONTENT would
  // drop the selection.
  SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!HandleAllocated()) {
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // The window keeps the height of its edit part; what is given to it is
  // the height with the list dropped down.
  SetWindowPos(Handle(), nullptr, ALeft, ATop, AWidth, AHeight + ListHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

int TComboBox::ItemIndex() {
  if (!HandleAllocated()) return itemIndex_;
  return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int Value) {
  // An index outside the list means no selection: with 3 items both 3 and -5 become -1.
  if (Value < -1 || Value >= items_->Count()) Value = -1;
  itemIndex_ = Value;
  if (HandleAllocated()) SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(Value), 0);
  else SetText(Value >= 0 ? items_->Strings(Value) : AnsiString());
}

void TComboBox::ItemsChanged(TObject*) {
  if (HandleAllocated()) LoadItems();
}

void TComboBox::LoadItems() {
  // CB_RESETCONTENT empties the edit part too, so its text is saved here and put back for
  // csDropDown, where it need not be one of the items.
  const AnsiString text = Text();
  SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < items_->Count(); ++i)
    SendMessageA(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
  if (style_ == csDropDown) SetWindowTextA(Handle(), text.c_str());
}

void TComboBox::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    const WORD code = HIWORD(Message.WParam);
    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
      // Typing in the edit part reports a change but leaves itemIndex_ alone.
      if (code == CBN_SELCHANGE) itemIndex_ = static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
      Change();
    }
    return;
  }
  TWinControl::WndProc(Message);
}
