/*
 * Shows one of several sheets at a time under a native tab control. A sheet joins or leaves
 * through TTabSheet::SetPageControl, which keeps the sheet's own link, its parent window and the
 * control's pages_ in step. The tabs are a copy of pages_ without the sheets whose tab is hidden,
 * so a tab number and a page index can differ; TabIndexOf converts between them. A choice by the
 * user comes in as a notification and ends in SetActivePage, as a choice by the program does.
 */
#include "vcl/PageControl.h"

#include <commctrl.h>

#include <algorithm>

// ---- sheet ---------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
  // A sheet starts hidden and fills the page area; SetActivePage shows it when its turn comes.
  SetVisible(false);
  SetAlign(alClient);
}

TTabSheet::~TTabSheet() {
  Destroying();
  SetPageControl(nullptr);
}

// The order matters: the old control lets go of the sheet first, and pageControl_ is set before
// InsertPage because SetActivePage refuses a sheet that belongs to another control.
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (Value == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = Value;
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
  if (Value == tabVisible_) return;
  tabVisible_ = Value;
  if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // The base class has handled the message by now, so UpdateTabs reads the new caption.
  if (Message.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->UpdateTabs();
}

// ---- page control -------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks);
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  Destroying();
  // With the link cleared, a sheet destroyed later does not call RemovePage on a control that is
  // gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
}

void TPageControl::CreateParams(TCreateParams& Params) {
  // The tab class must be registered before a window can be based on it; the static makes this
  // happen once in the process.
  static const bool loaded = [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)loaded;
  TWinControl::CreateParams(Params);
  Params.SubclassOf = WC_TABCONTROLA;
  Params.Style |= WS_CLIPCHILDREN;
}

void TPageControl::CreateWnd() {
  TWinControl::CreateWnd();
  // A new native control has no tabs, so those collected while there was no window are added here.
  UpdateTabs();
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EInvalidOperation("Page index out of bounds");
  return pages_[static_cast<size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  UpdateTabs();
  if (!activePage_) SetActivePage(Page);
}

// When the active sheet leaves, the first remaining one takes over. A control being destroyed
// neither picks a successor nor refreshes its tabs.
void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  pages_.erase(it);
  if (activePage_ == Page) {
    activePage_ = nullptr;
    if (!pages_.empty() && !InState(csDestroying)) SetActivePage(pages_.front());
  }
  if (!InState(csDestroying)) UpdateTabs();
}

// Counts the visible tabs before the page. With pages A, B and C and B's tab hidden, C has page
// index 2 but tab 1, and B gives -1.
int TPageControl::TabIndexOf(TTabSheet* Page) const {
  int tab = 0;
  for (TTabSheet* p : pages_) {
    if (p == Page) return p->tabVisible_ ? tab : -1;
    if (p->tabVisible_) ++tab;
  }
  return -1;
}

void TPageControl::UpdateTabs() {
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), TCM_DELETEALLITEMS, 0, 0);
  int tab = 0;
  for (TTabSheet* p : pages_) {
    if (!p->tabVisible_) continue;
    AnsiString text = p->Caption();
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageA(Handle(), TCM_INSERTITEMA, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
  }
  // TabIndexOf gives -1 when there is no active page or its tab is hidden, and the native control
  // then shows no tab as selected.
  SendMessageA(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOf(activePage_)), 0);
  Realign();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->pageControl_ != this) return;
  if (Page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = Page;
  // The new page is shown before the old one is hidden, so the control is not without a page in
  // between.
  if (Page) Page->SetVisible(true);
  if (old) old->SetVisible(false);
  if (HandleAllocated()) SendMessageA(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOf(Page)), 0);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
  // An index out of range selects no page at all instead of raising an error, unlike Pages.
  SetActivePage(Value >= 0 && Value < PageCount() ? pages_[static_cast<size_t>(Value)] : nullptr);
}

void TPageControl::AdjustClientRect(TRect& Rect) {
  if (HandleAllocated()) {
    SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Rect));
    return;
  }
  // Without a window there is no tab control to ask, so fixed margins stand in: the default 289 by
  // 193 gives a page area from (4, 24) to (285, 189).
  Rect = TRect(Rect.left + 4, Rect.top + 24, Rect.right - 4, Rect.bottom - 4);
}

void TPageControl::WndProc(TMessage& Message) {
  if (Message.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    if (hdr->code == static_cast<UINT>(TCN_SELCHANGE)) {
      const int tab = static_cast<int>(SendMessageA(Handle(), TCM_GETCURSEL, 0, 0));
      for (TTabSheet* p : pages_)
        if (TabIndexOf(p) == tab) SetActivePage(p);
      // Change runs only for the user's choice: TCM_SETCURSEL, which SetActivePage sends, raises
      // no TCN_SELCHANGE.
      Change();
    }
    return;
  }
  TWinControl::WndProc(Message);
}
