/*
 * Wraps the Windows LISTBOX control and keeps its strings in items_, which is copied into the
 * window on creation and again after a change. Many properties are window styles, so their setters
 * recreate the window. DestroyWnd saves the selection, caret and scroll position and CreateWnd
 * puts them back. For owner-drawn styles the parent's draw and measure messages come back as CN_
 * messages, which WndProc turns into DrawItem and MeasureItem calls on a canvas that borrows the
 * message's DC.
 */
#include "vcl/CustomListBox.h"

#include <algorithm>

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(new TStringList), canvas_(new TCanvas) {
  SetControlStyle(csSetCaption | csDoubleClicks | csOpaque);
  SetBounds(0, 0, 121, 97);
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  items_->OnChange = TNotifyEvent(this, &TCustomListBox::ItemsChanged);
}

TCustomListBox::~TCustomListBox() {
  // Its DestroyWnd override reads the window: it must run while we exist.
  Destroying();
  DestroyHandle();
  delete canvas_;
  delete items_;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SubclassOf = "LISTBOX";
  Params.Style |= LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL;
  if (HasStrings()) Params.Style |= LBS_HASSTRINGS;
  if (style_ == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
  if (!integralHeight_) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (sorted_) Params.Style |= LBS_SORT;
  // Extended selection works with Shift and Ctrl, the plain multiple style toggles a row on each
  // click. Without multiSelect_ the value of extendedSelect_ has no effect.
  if (multiSelect_) Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  if (style_ != lbStandard) SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
  // The rows must be there before the selection, caret and top row are restored, since those refer
  // to row numbers.
  LoadItems();
  if (multiSelect_)
    for (int i : savedSelection_) SendMessageA(Handle(), LB_SETSEL, TRUE, i);
  savedSelection_.clear();
  // With multiple selection this moves the caret alone; the selected rows were restored just
  // above.
  if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
  // Comes last because setting the selection or the caret can scroll the list.
  if (savedTopIndex_ >= 0) SendMessageA(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(savedTopIndex_), 0);
  savedTopIndex_ = -1;
}

void TCustomListBox::DestroyWnd() {
  // The window still exists here, so the live values can be read; after the inherited call they
  // would be gone with it.
  itemIndex_ = ItemIndex();
  savedTopIndex_ = TopIndex();
  savedSelection_.clear();
  // Asked just for multiple selection, as a single-selection list answers this message with an
  // error.
  const LRESULT n = multiSelect_ ? SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0) : 0;
  if (n > 0) {
    savedSelection_.resize(static_cast<size_t>(n));
    const LRESULT got = SendMessageA(Handle(), LB_GETSELITEMS, static_cast<WPARAM>(n),
                                     reinterpret_cast<LPARAM>(savedSelection_.data()));
    // An error comes back as -1, which is turned into an empty selection rather than a huge size.
    savedSelection_.resize(static_cast<size_t>(std::max<LRESULT>(0, got)));
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::LoadItems() {
  if (!HandleAllocated() || !HasStrings()) return;
  // While this is set, ItemsChanged does not start another reload from within this one.
  syncing_ = true;
  SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < items_->Count(); ++i)
    SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
  syncing_ = false;
}

void TCustomListBox::ItemsChanged(TObject*) {
  // A change to the list refills the whole window rather than patching a single row.
  if (!syncing_) LoadItems();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  // The style is read in CreateParams, so a living window has to be made again to take it on.
  RecreateWnd();
}

int TCustomListBox::ItemHeight() {
  // In the standard style the control sets its own row height and is asked for it; otherwise the
  // stored height counts.
  if (HandleAllocated() && style_ == lbStandard)
    return static_cast<int>(SendMessageA(Handle(), LB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Zero and negative heights are ignored, leaving the former one in force.
  if (Value <= 0 || Value == itemHeight_) return;
  itemHeight_ = Value;
  if (HandleAllocated() && style_ != lbStandard) {
    SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, Value);
    Invalidate();
  }
}

int TCustomListBox::ItemIndex() {
  if (!HandleAllocated()) return itemIndex_;
  // With multiple selection the index means the row with the caret, which need not be selected.
  // Otherwise it is the selected row, or -1 when there is none.
  const UINT msg = multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL;
  return static_cast<int>(SendMessageA(Handle(), msg, 0, 0));
}

void TCustomListBox::SetItemIndex(int Value) {
  itemIndex_ = Value;
  if (!HandleAllocated()) return;
  if (multiSelect_) SendMessageA(Handle(), LB_SETCARETINDEX, Value, FALSE);
  else SendMessageA(Handle(), LB_SETCURSEL, Value, 0);
}

int TCustomListBox::TopIndex() { return static_cast<int>(SendMessageA(Handle(), LB_GETTOPINDEX, 0, 0)); }

void TCustomListBox::SetTopIndex(int Value) { SendMessageA(Handle(), LB_SETTOPINDEX, Value, 0); }

void TCustomListBox::SetMultiSelect(bool Value) {
  if (Value == multiSelect_) return;
  multiSelect_ = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (Value == extendedSelect_) return;
  extendedSelect_ = Value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (Value == integralHeight_) return;
  integralHeight_ = Value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (Value == sorted_) return;
  sorted_ = Value;
  RecreateWnd();
}

// The answer is positive for a selected row, 0 for an unselected one and -1 for a bad index, so
// the comparison makes a bad index false.
bool TCustomListBox::Selected(int Index) { return SendMessageA(Handle(), LB_GETSEL, Index, 0) > 0; }

void TCustomListBox::SetSelected(int Index, bool Value) {
  // LB_SETSEL takes the state first and the row second, the reverse of what the parameter order
  // here suggests.
  if (multiSelect_) SendMessageA(Handle(), LB_SETSEL, Value, Index);
  else SendMessageA(Handle(), LB_SETCURSEL, Value ? Index : -1, 0);
}

int TCustomListBox::ItemCount() { return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  // The low word holds the nearest row and the high word tells whether the point lies outside.
  // Below the last of five rows the nearest is 4, so the result is -1 with Existing and 5, the
  // place after the last row, without.
  const LRESULT r = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.x, Pos.y));
  const int index = LOWORD(r);
  if (HIWORD(r)) return Existing ? -1 : index + 1;  // outside every row
  return index;
}

TRect TCustomListBox::ItemRect(int Index) {
  TRect r;
  SendMessageA(Handle(), LB_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&r));
  return r;
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // An assigned handler replaces the default drawing entirely, background included.
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  canvas_->FillRect(Rect);
  // The row number comes from the window, so it is checked against items_ before the string is
  // read.
  if (Index >= 0 && Index < items_->Count()) canvas_->TextOut(Rect.left + 2, Rect.top, items_->Strings(Index));
}

void TCustomListBox::MeasureItem(int Index, int& Height) { OnMeasureItem(this, Index, Height); }

void TCustomListBox::HandleDrawItem(const DRAWITEMSTRUCT& Item) {
  TOwnerDrawState state = 0;
  if (Item.itemState & ODS_SELECTED) state |= odSelected;
  if (Item.itemState & ODS_GRAYED) state |= odGrayed;
  if (Item.itemState & ODS_DISABLED) state |= odDisabled;
  if (Item.itemState & ODS_CHECKED) state |= odChecked;
  if (Item.itemState & ODS_FOCUS) state |= odFocused;
  if (Item.itemState & ODS_DEFAULT) state |= odDefault;
  // The DC belongs to the sender of the message. Its state is saved before the canvas touches it
  // and restored on both ways out, after the canvas has let go of it.
  const int saved = SaveDC(Item.hDC);
  canvas_->SetHandle(Item.hDC);
  canvas_->Font()->Assign(Font());
  canvas_->Brush()->Assign(Brush());
  if (state & odSelected) {
    canvas_->Brush()->SetColor(clHighlight);
    canvas_->Font()->SetColor(clHighlightText);
  }
  try {
    // An empty list that has the focus reports item -1 in an unsigned field. The cast brings the
    // sign back, and just the background is filled.
    if (static_cast<int>(Item.itemID) >= 0) DrawItem(static_cast<int>(Item.itemID), Item.rcItem, state);
    else canvas_->FillRect(Item.rcItem);
    // Drawn for the default painting alone. Drawing a focus rectangle twice erases it, so one
    // added after a handler's own would cancel it.
    if ((state & odFocused) && !OnDrawItem.Assigned()) DrawFocusRect(Item.hDC, &Item.rcItem);
  } catch (...) {
    canvas_->SetHandle(nullptr);
    RestoreDC(Item.hDC, saved);
    throw;
  }
  canvas_->SetHandle(nullptr);
  RestoreDC(Item.hDC, saved);
}

void TCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      HandleDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam));
      Message.Result = TRUE;
      return;
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      int height = itemHeight_;
      // The handler starts from the common row height and may change it; fixed rows use that
      // height as it is. The result is raised to at least 1 below.
      if (style_ == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mis->itemID), height);
      mis->itemHeight = static_cast<UINT>(std::max(1, height));
      Message.Result = TRUE;
      return;
    }
    case CN_COMMAND:
      // The high word of WParam carries the notification code; codes other than these two are
      // dropped here.
      if (HIWORD(Message.WParam) == LBN_SELCHANGE) Click();
      else if (HIWORD(Message.WParam) == LBN_DBLCLK) DblClick();
      return;
  }
  TWinControl::WndProc(Message);
}
