/*
 * Keeps a list whose rows live elsewhere: the window is told only how many there are. count_ and
 * acceptFiles_ outlive the window; DestroyWnd saves the top row and a multiple selection in
 * saved_, and CreateWnd puts them into the next window. WndProc takes file drops itself and hands
 * other messages to the base, then redraws the border shadow when the message calls for it.
 */
#include "TqdListBox.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>

#include "qdGlobal.h"
#include "vcl/Registration.h"

void DrawLBNC(TqdListBox* ListBox, TColor Color, int Offset) {
  HWND wnd = ListBox->Handle();
  RECT client{};
  GetClientRect(wnd, &client);
  // The product is taken in 64 bits: 200,000,000 rows of 16 pixels would overflow an int.
  if (static_cast<int64_t>(ListBox->Count()) * ListBox->ItemHeight() > ListBox->Height())
    client.right += GetSystemMetrics(SM_CXVSCROLL);
  DrawNCAround(wnd, Color, Offset, client);
}

TqdListBox::TqdListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

TqdListBox::~TqdListBox() {
  // DestroyWnd is ours and reads the window.
  Destroying();
  // Done here because a base destructor would no longer reach this class's DestroyWnd.
  DestroyHandle();
}

void TqdListBox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  // Windows allows LBS_NODATA only on a list without LBS_HASSTRINGS.
  Params.Style &= ~LBS_HASSTRINGS;
  Params.Style |= LBS_NODATA;
}

void TqdListBox::DestroyWnd() {
  saved_ = TSavedView{};
  if (HandleAllocated()) {
    saved_.top = TopIndex();
    const LRESULT n = MultiSelect() ? SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0) : 0;
    if (n > 0) {
      saved_.selection.resize(static_cast<size_t>(n));
      const LRESULT got = SendMessageA(Handle(), LB_GETSELITEMS, static_cast<WPARAM>(n),
                                       reinterpret_cast<LPARAM>(saved_.selection.data()));
      // LB_GETSELITEMS returns how many indexes it copied, or LB_ERR (-1), which leaves the
      // selection empty.
      saved_.selection.resize(static_cast<size_t>(std::max<LRESULT>(0, got)));
    }
  }
  TCustomListBox::DestroyWnd();
}

void TqdListBox::CreateWnd() {
  // The base puts back the selection and the top row before a list without
  // data has any rows, so they are put back again once the count is there.
  const int index = ItemIndex();
  TCustomListBox::CreateWnd();
  // A new window starts empty and deaf to drops.
  SendMessageA(Handle(), LB_SETCOUNT, static_cast<WPARAM>(count_), 0);
  for (int i : saved_.selection) SendMessageA(Handle(), LB_SETSEL, TRUE, i);
  if (index >= 0) SetItemIndex(index);
  // The top row comes last, since selecting a row can scroll the list.
  if (saved_.top >= 0) SetTopIndex(saved_.top);
  saved_ = TSavedView{};
  if (acceptFiles_) DragAcceptFiles(Handle(), TRUE);
}

void TqdListBox::SetCount(int Value) {
  count_ = std::max(Value, 0);
  if (HandleAllocated()) SendMessageA(Handle(), LB_SETCOUNT, static_cast<WPARAM>(count_), 0);
}

void TqdListBox::SetAcceptFiles(bool Value) {
  acceptFiles_ = Value;
  if (HandleAllocated()) DragAcceptFiles(Handle(), Value);
}

void TqdListBox::SetShadowOffset(int Value) {
  if (shadow_.SetShadowOffset(Value)) DrawShadowIfOwn();
}

void TqdListBox::DrawShadowIfOwn() {
  if (shadow_.Owns(this)) DrawLBNC(this, TBorderShadow::Base(this), shadow_.ShadowOffset());
}

void TqdListBox::DropFiles(HDROP Drop) {
  // The drop is the receiver's to finish, whatever happens below.
  struct Finish {
    HDROP drop;
    ~Finish() { DragFinish(drop); }
  } finish{Drop};
  POINT p{};
  if (!DragQueryPoint(Drop, &p)) return;
  std::unique_ptr<TStringList> files(new TStringList);
  const UINT count = DragQueryFileA(Drop, 0xFFFFFFFF, nullptr, 0);
  // The unsigned index counts down: 3 files are read as 2, 1, 0, and a count of 0 skips the loop.
  for (UINT i = count; i-- > 0;) {
    const UINT length = DragQueryFileA(Drop, i, nullptr, 0);
    // The length leaves out the closing null, so the buffer gets one byte more, which the next
    // resize cuts off.
    std::string name(length + 1, '\0');
    name.resize(DragQueryFileA(Drop, i, name.data(), length + 1));
    files->Add(name.c_str());
  }
  // Whatever list the variable holds afterwards goes.
  TStringList* list = files.release();
  // Refers to the variable itself: a handler that sets it to null keeps the list, and deleting
  // null does nothing.
  struct Free {
    TStringList*& list;
    ~Free() { delete list; }
  } free{list};
  OnApiDropFiles(this, TPoint(p.x, p.y), list);
}

void TqdListBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES) {
    DropFiles(reinterpret_cast<HDROP>(Message.WParam));
    Message.Result = 0;
    return;
  }
  TCustomListBox::WndProc(Message);
  if (TBorderShadow::Repaints(Message)) DrawShadowIfOwn();
}

void qdListBox::Register() { RegisterComponents("QDComponents", {"TqdListBox"}); }
