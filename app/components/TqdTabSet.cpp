/*
 * Draws a row of equally wide tabs above a page and turns clicks into a selection or a scroll by
 * way of window_, the run of shown tabs. Setters clamp and store a value and, when it changed,
 * mark what depends on it as stale; Paint then draws from the fields. The cells, hit tests and
 * painting count from window_.First, so a change of tab count, tab width, button width or control
 * size must update window_ before the next paint. A press is only remembered in MouseDown; MouseUp
 * acts on it if the release hits the same target.
 */
#include "TqdTabSet.h"

#include <algorithm>

#include "BevelLines.h"
#include "StoreChanged.h"
#include "qdGlobal.h"
#include "vcl/Registration.h"

namespace {

// A filled triangle pointing left or right with its tip at the middle of
// the height, in Color on Background.
void DrawArrow(TBitmap* Bitmap, int Width, int Height, bool Left, TColor Color, TColor Background) {
  Bitmap->SetSize(Width, Height);
  TCanvas* c = Bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Background);
  c->FillRect(TRect(0, 0, Width, Height));
  c->Brush()->SetColor(Color);
  const double middle = (Height - 1) / 2.0;
  for (int y = 0; y < Height; ++y) {
    // 0 at the tip's row, 1 at the top and bottom rows.
    const double away = middle > 0 ? (y > middle ? y - middle : middle - y) / middle : 0.0;
    // Each row is one strip, shortened by its distance from the middle. With Width 4 and Height 5,
    // rows 0 to 4 get indents 3, 2, 0, 2, 3, so the middle row is full and the outer rows are one
    // pixel wide.
    const int indent = static_cast<int>(away * (Width - 1) + 0.5);
    if (Left) c->FillRect(TRect(indent, y, Width, y + 1));
    else c->FillRect(TRect(0, y, Width - indent, y + 1));
  }
}

}  // namespace

TqdTabSet::TqdTabSet(TComponent* AOwner)
    : TCustomControl(AOwner), inactiveColor_(clBtnFace), scrollerColor_(clBtnFace) {
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks);
  SetBounds(0, 0, 400, 300);
  SetColor(clBtnFace);
  // Arrow() hands out these pointers unchecked, so each slot needs a bitmap from the start;
  // BuildArrows draws into them later.
  for (auto& arrow : arrows_) arrow = std::make_unique<TBitmap>();
}

TqdTabSet::~TqdTabSet() = default;

// ---- properties --------------------------------------------------------------

template <class T>
void TqdTabSet::SetAndInvalidate(T& Field, const T& Value) {
  if (StoreChanged(Field, Value)) Invalidate();
}

template <class T>
void TqdTabSet::SetScrollerLook(T& Field, const T& Value) {
  if (!StoreChanged(Field, Value)) return;
  // The arrow bitmaps have size and colours drawn in, so they are stale now. They are rebuilt in
  // Paint, which lets several changes in a row cost one rebuild.
  arrowsValid_ = false;
  Invalidate();
}

void TqdTabSet::SetBevelWidth(int Value) {
  if (!StoreChanged(bevelWidth_, std::max(Value, 0))) return;
  // Child controls are laid out inside the bevel by AdjustClientRect, so they must move as well as
  // the frame.
  Realign();
  Invalidate();
}

// 0 to 360 is the luminance scale on which GetColorShadow applies the offset.
void TqdTabSet::SetShadowOffset(int Value) { SetAndInvalidate(shadowOffset_, std::clamp(Value, 0, 360)); }
void TqdTabSet::SetInactiveBevelWidth(int Value) { SetAndInvalidate(inactiveBevelWidth_, std::max(Value, 0)); }
void TqdTabSet::SetInactiveColor(TColor Value) { SetAndInvalidate(inactiveColor_, Value); }
void TqdTabSet::SetInactiveShadowOffset(int Value) {
  SetAndInvalidate(inactiveShadowOffset_, std::clamp(Value, 0, 360));
}

void TqdTabSet::SetTabWidth(int Value) {
  // At least 1, because VisibleTabs and ItemAtPos divide by the tab width.
  if (!StoreChanged(tabWidth_, std::max(Value, 1))) return;
  RefitWindow();
  Invalidate();
}

void TqdTabSet::SetTabHeight(int Value) {
  if (!StoreChanged(tabHeight_, std::max(Value, 0))) return;
  Realign();
  Invalidate();
}

void TqdTabSet::SetScrollerWidth(int Value) {
  if (!StoreChanged(scrollerWidth_, std::max(Value, 0))) return;
  arrowsValid_ = false;
  // The buttons' width is taken off the room for tabs, so a different number of tabs may fit.
  RefitWindow();
  Invalidate();
}

void TqdTabSet::SetScrollerHeight(int Value) { SetScrollerLook(scrollerHeight_, std::max(Value, 0)); }
void TqdTabSet::SetScrollerPos(TScrollerPos Value) { SetAndInvalidate(scrollerPos_, Value); }
void TqdTabSet::SetScrollerColor(TColor Value) { SetScrollerLook(scrollerColor_, Value); }
void TqdTabSet::SetScrollerBevelWidth(int Value) { SetScrollerLook(scrollerBevelWidth_, std::max(Value, 0)); }
void TqdTabSet::SetScrollerShadowOffset(int Value) {
  SetAndInvalidate(scrollerShadowOffset_, std::clamp(Value, 0, 360));
}
void TqdTabSet::SetScrollerArrowColor(TColor Value) { SetScrollerLook(scrollerArrowColor_, Value); }
void TqdTabSet::SetScrollerArrowDisableColor(TColor Value) { SetScrollerLook(scrollerArrowDisableColor_, Value); }

void TqdTabSet::SetTabCount(int Value) {
  const int n = std::max(Value, 0);
  if (n == tabCount_) return;
  // Stored before the window is updated, because VisibleTabs reads it.
  tabCount_ = n;
  const bool lostCurrent = currentIndex_ >= n;
  // A selection past the new end is dropped, not moved to the last tab: with index 4, going from 5
  // tabs to 3 leaves -1.
  if (lostCurrent) currentIndex_ = -1;
  window_.CountChanged(n, VisibleTabs());
  InvalidateTabsRect();
  // Told once the window is consistent again, so that the handler sees it.
  if (lostCurrent) OnChange(this);
}

void TqdTabSet::SetCurrentIndex(int Value) {
  // Any index outside the tabs means no selection, so -1 and 99 both clear it.
  const int index = Value >= 0 && Value < tabCount_ ? Value : -1;
  if (index == currentIndex_) return;
  const int old = currentIndex_;
  currentIndex_ = index;
  // If the run of shown tabs moved, every cell shows another tab and the whole row is stale;
  // otherwise only the old and the new tab change their look.
  if (window_.BringIntoView(index, VisibleTabs(), tabCount_)) {
    InvalidateTabsRect();
  } else {
    InvalidateTabRect(old);
    InvalidateTabRect(index);
  }
  OnChange(this);
}

void TqdTabSet::RefitWindow() {
  window_.Refit(VisibleTabs(), tabCount_);
  // Done after the refit, because it needs the run at its new length to tell whether the current
  // tab is still shown.
  window_.BringIntoView(currentIndex_, VisibleTabs(), tabCount_);
}

// ---- geometry ----------------------------------------------------------------

int TqdTabSet::VisibleTabs() {
  if (tabCount_ == 0) return 0;
  // Room for both buttons is set aside even while they are not painted. A client width of 400 with
  // 16 wide buttons and 120 wide tabs gives 368 / 120 = 3. The result can exceed tabCount_.
  return std::max(1, (ClientWidth() - 2 * scrollerWidth_) / tabWidth_);
}

int TqdTabSet::AdjustBevel() {
  const TRect c = ClientRect();
  const int b = std::min(
      {bevelWidth_, static_cast<int>(c.Width() / 2), static_cast<int>(c.Height() / 2), tabWidth_, tabHeight_ / 2});
  return std::max(b, 0);
}

void TqdTabSet::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // Leaves the children the page without its frame: 0,0,400,300 becomes 6,66,394,294 with a bevel
  // of 6 and tabs 60 high.
  InflateRect(&Rect, -bevelWidth_, -bevelWidth_);
  Rect.top += tabHeight_;
}

TRect TqdTabSet::TabCell(int Index) {
  // Counted from the first shown tab: with First 2 and a width of 120, tab 4 starts at 240.
  // Callers check that the tab is shown.
  const int left = (Index - window_.First) * tabWidth_;
  return TRect(left, 0, left + tabWidth_, tabHeight_);
}

TRect TqdTabSet::TabRow() { return TRect(0, 0, ClientWidth(), tabHeight_); }

TRect TqdTabSet::GetTabRect(int Index) {
  if (!window_.Shows(Index)) return TRect();
  const int b = AdjustBevel();
  TRect r = TabCell(Index);
  r.left += b;
  r.right -= b;
  r.top += b;
  // The bottom is not inset, since a tab has no bevel line on the side that meets the page.
  return r;
}

int TqdTabSet::ItemAtPos(int X, int Y) {
  // A negative X must be refused here: the division below truncates toward zero, so -5 would count
  // as the first shown tab.
  if (window_.First < 0 || Y < 0 || Y >= tabHeight_ || X < 0) return -1;
  const int offset = X / tabWidth_;
  return offset <= window_.Last - window_.First ? window_.First + offset : -1;
}

TRect TqdTabSet::GetButtonRect(int Index) {
  // Button 0 starts two button widths from the right edge, button 1 one width from it.
  const int left = ClientWidth() - (2 - Index) * scrollerWidth_;
  const int top = scrollerPos_ == spTop ? 0 : tabHeight_ - scrollerHeight_;
  return Bounds(left, top, scrollerWidth_, scrollerHeight_);
}

int TqdTabSet::ButtonAtPos(int X, int Y) {
  for (int i = 0; i < 2; ++i)
    if (GetButtonRect(i).Contains(TPoint(X, Y))) return CanScroll(static_cast<TTabScroll>(i)) ? i : -1;
  return -1;
}

// ---- invalidation ------------------------------------------------------------

void TqdTabSet::InvalidateTabsRect() {
  if (!HandleAllocated()) return;
  // The selected tab opens into the page: its face reaches a bevel further
  // down, and the buttons may reach below the row.
  const RECT r{0, 0, ClientWidth(), std::max<LONG>(tabHeight_ + AdjustBevel(), GetButtonRect(0).bottom)};
  // No background erase is asked for, since Paint fills the whole client area itself.
  InvalidateRect(Handle(), &r, FALSE);
}

void TqdTabSet::InvalidateTabRect(int Index) {
  if (!HandleAllocated() || !window_.Shows(Index)) return;
  TRect r = TabCell(Index);
  // The selected tab's face runs a bevel's width into the page, so that strip changes with the
  // selection too.
  r.bottom += AdjustBevel();
  InvalidateRect(Handle(), &r, FALSE);
}

void TqdTabSet::InvalidateScroller(int Button) {
  if (!HandleAllocated()) return;
  for (int i = 0; i < 2; ++i) {
    if (Button >= 0 && Button != i) continue;
    const RECT r = GetButtonRect(i);
    InvalidateRect(Handle(), &r, FALSE);
  }
}

// ---- mouse -------------------------------------------------------------------

void TqdTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The buttons lie on top of the tab row.
  pressedButton_ = ButtonAtPos(X, Y);
  // At most one of the two is set, so a press on a usable button never also selects the tab
  // beneath it.
  pressedTab_ = pressedButton_ < 0 ? ItemAtPos(X, Y) : -1;
  if (pressedButton_ >= 0) InvalidateScroller(pressedButton_);
}

void TqdTabSet::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int tab = pressedTab_, button = pressedButton_;
  // Cleared before acting, because SetCurrentIndex calls OnChange and the handler should not find
  // a press still pending.
  pressedTab_ = pressedButton_ = -1;
  if (tab >= 0 && ItemAtPos(X, Y) == tab) SetCurrentIndex(tab);
  if (button < 0) return;
  // Letting go anywhere else cancels the press without scrolling.
  if (ButtonAtPos(X, Y) == button && window_.Scroll(static_cast<TTabScroll>(button), tabCount_)) InvalidateTabsRect();
  // Both: a scroll may enable or disable either of them.
  InvalidateScroller(-1);
}

void TqdTabSet::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
      TCustomControl::WndProc(Message);
      // The base class goes first, so that the client width read by VisibleTabs is the new one.
      RefitWindow();
      return;
    case CM_PARENTCOLORCHANGED:
      TCustomControl::WndProc(Message);
      // The area beside the tabs is filled with the parent's colour.
      Invalidate();
      return;
  }
  TCustomControl::WndProc(Message);
}

// ---- painting ----------------------------------------------------------------

TColor TqdTabSet::ParentBackground() { return Parent() ? Parent()->Brush()->Color() : Color(); }

void TqdTabSet::DoDrawTab(int Index) { OnDraw(this, Index, GetTabRect(Index), Index == currentIndex_); }

// Paints from back to front: background, page with the selected tab, the other shown tabs, then
// the scroll buttons, which may overlap the row and so come last.
void TqdTabSet::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  const int b = AdjustBevel();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(ParentBackground());
  c->FillRect(client);
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(client.left, tabHeight_, client.right, client.bottom));
  PaintPage(b);
  for (int i = window_.First; window_.Shows(i); ++i)
    if (i != currentIndex_) PaintInactiveTab(i, b);
  if (VisibleTabs() < tabCount_) {
    if (!arrowsValid_) BuildArrows();
    PaintScroller(0);
    PaintScroller(1);
  }
}

void TqdTabSet::PaintPage(int b) {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  const TRect page(client.left, tabHeight_, client.right, client.bottom);
  const TColor color = Color();
  const int offset = shadowOffset_;
  if (!window_.Shows(currentIndex_)) {
    // Without a selected tab in view the page's frame has no gap, and a plain raised bevel does.
    DrawGradientBevel(c, page, b, color, offset, false);
    return;
  }
  auto light = [&](int i) { return GetColorShadow(color, offset, b, b - i); };
  auto dark = [&](int i) { return GetColorShadow(color, offset, -b, b - i); };
  // The selected tab and the page share one raised frame: the tab's face
  // runs into the page through a gap in the page's top lines.
  const TRect cell = TabCell(currentIndex_);
  c->Brush()->SetColor(color);
  c->FillRect(TRect(cell.left + b, b, cell.right - b, tabHeight_ + b));
  const int W = page.right, H = page.bottom, T = tabHeight_;
  TPen* pen = c->Pen();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  for (int i = 0; i < b; ++i) {
    pen->SetColor(light(i));
    // One stroke up the page's left side, along its top to the tab, up the tab and across. For the
    // first shown tab cell.left is 0, so the stretch along the page's top has no length.
    c->Polyline({TPoint(i, H - i - 1), TPoint(i, T + i), TPoint(cell.left + i, T + i), TPoint(cell.left + i, i),
                 TPoint(cell.right - i, i)});
    if (cell.right < W) c->Polyline({TPoint(cell.right - i, T + i), TPoint(W - i, T + i)});
    pen->SetColor(dark(i));
    c->Polyline({TPoint(i + 1, H - i - 1), TPoint(W - i - 1, H - i - 1), TPoint(W - i - 1, T + i)});
    // Polyline leaves out its end point, so the line stops at row T + i, level with the page's top
    // line i.
    c->Polyline({TPoint(cell.right - i - 1, i + 1), TPoint(cell.right - i - 1, T + i + 1)});
  }
  DoDrawTab(currentIndex_);
}

void TqdTabSet::PaintInactiveTab(int Index, int b) {
  TCanvas* c = Canvas();
  const TRect cell = TabCell(Index);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(inactiveColor_);
  c->FillRect(cell);
  // Bounded by b as well, so a small control or tab limits this bevel too.
  const int w = std::min(b, inactiveBevelWidth_);
  TPen* pen = c->Pen();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  for (int i = 0; i < w; ++i) {
    pen->SetColor(GetColorShadow(inactiveColor_, inactiveShadowOffset_, w, w - i));
    c->Polyline({TPoint(cell.left + i, cell.bottom), TPoint(cell.left + i, i), TPoint(cell.right - i, i)});
    pen->SetColor(GetColorShadow(inactiveColor_, inactiveShadowOffset_, -w, w - i));
    c->Polyline({TPoint(cell.right - i - 1, i + 1), TPoint(cell.right - i - 1, cell.bottom)});
  }
  DoDrawTab(Index);
}

void TqdTabSet::PaintScroller(int Button) {
  TCanvas* c = Canvas();
  const TRect r = GetButtonRect(Button);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(scrollerColor_);
  c->FillRect(r);
  const int n = std::min(scrollerBevelWidth_, std::min(scrollerWidth_, scrollerHeight_));
  const bool pressed = Button == pressedButton_;
  DrawGradientBevel(c, r, n, scrollerColor_, scrollerShadowOffset_, pressed);
  TBitmap* arrow = Arrow(Button, CanScroll(static_cast<TTabScroll>(Button)));
  if (arrow->Empty()) return;
  // The 2 is the margin BuildArrows leaves on each side, and the extra pixel moves the arrow with
  // the sunken button. The two methods must agree on it.
  const int inset = n + 2 + (pressed ? 1 : 0);
  c->Draw(r.left + inset, r.top + inset, arrow);
}

TBitmap* TqdTabSet::Arrow(int Button, bool Enabled) { return arrows_[Button * 2 + (Enabled ? 0 : 1)].get(); }

void TqdTabSet::BuildArrows() {
  // Bevel and a margin of 2 on both sides: a 16 wide button with a bevel of 3 leaves a 6 pixel
  // arrow.
  const int w = scrollerWidth_ - 2 * scrollerBevelWidth_ - 4;
  const int h = scrollerHeight_ - 2 * scrollerBevelWidth_ - 4;
  for (int button = 0; button < 2; ++button)
    for (bool enabled : {true, false}) {
      TBitmap* arrow = Arrow(button, enabled);
      if (w <= 0 || h <= 0) {
        // An empty bitmap tells PaintScroller that there is no room for an arrow.
        arrow->SetSize(0, 0);
        continue;
      }
      DrawArrow(arrow, w, h, button == tsBack, enabled ? scrollerArrowColor_ : scrollerArrowDisableColor_,
                scrollerColor_);
    }
  arrowsValid_ = true;
}

void qdTabSet::Register() { RegisterComponents("QDComponents", {"TqdTabSet"}); }
