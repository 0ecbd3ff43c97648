/*
 * Holds what controls with and without a window share: bounds, colour, font, text and mouse
 * events. A setter stores its value and, where others must react, sends a message through Perform
 * to WndProc, which derived classes extend. A control without a window lives on its parent's: it
 * invalidates an area there, adds up its parents' offsets for screen positions and keeps its text
 * in text_. Colour and font follow the parent until they are set directly.
 */
#include "vcl/Control.h"

#include <algorithm>

#include "vcl/WinControl.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(new TFont) {
  font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

TControl::~TControl() {
  // The parent must not keep a pointer to a control that is gone.
  if (parent_) parent_->RemoveControl(this);
  delete font_;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

// A limit of 0 or less does not apply. The maximum comes last and so beats a larger minimum:
// MinWidth 50 with MaxWidth 30 gives 30.
void TControl::ApplyConstraints(int& AWidth, int& AHeight) const {
  if (constraints_.MinWidth > 0) AWidth = std::max(AWidth, constraints_.MinWidth);
  if (constraints_.MaxWidth > 0) AWidth = std::min(AWidth, constraints_.MaxWidth);
  if (constraints_.MinHeight > 0) AHeight = std::max(AHeight, constraints_.MinHeight);
  if (constraints_.MaxHeight > 0) AHeight = std::min(AHeight, constraints_.MaxHeight);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Compared here because StoreBounds overwrites the old size.
  const bool resized = AWidth != width_ || AHeight != height_;
  // Called before and after storing: first for the area the control leaves, then for the one it
  // moves to.
  Invalidate();
  StoreBounds(ALeft, ATop, AWidth, AHeight);
  Invalidate();
  BoundsChanged();
  RequestAlign();
  // A mere move raises no Resize, nor does a new size during loading or destruction.
  if (resized && !InState(csLoading) && !InState(csDestroying)) Resize();
}

void TControl::StoreBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
}

void TControl::BoundsChanged() {}

void TControl::RequestAlign() {
  // Without an alignment the control does not ask its parent for a new layout.
  if (parent_ && align_ != alNone) parent_->Realign();
}

TRect TControl::ClientRect() { return TRect(0, 0, width_, height_); }

void TControl::SetClientSize(int AWidth, int AHeight) {
  const TRect c = ClientRect();
  // Adds the frame, which is the outer size less the client size: a width of 100 with a client
  // width of 92, asked for 200, becomes 208.
  SetBounds(left_, top_, width_ + AWidth - c.Width(), height_ + AHeight - c.Height());
}

// Adds the offsets up to the topmost control: a Left of 10 in a parent whose client area starts at
// 300 gives 310. Without a parent the control's own position is the result.
TPoint TControl::ClientOrigin() {
  if (!parent_) return TPoint(left_, top_);
  TPoint p = parent_->ClientOrigin();
  return TPoint(p.x + left_, p.y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  const TPoint o = ClientOrigin();
  return TPoint(P.x + o.x, P.y + o.y);
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  const TPoint o = ClientOrigin();
  return TPoint(P.x - o.x, P.y - o.y);
}

void TControl::SetVisible(bool Value) {
  if (Value == visible_) return;
  // Invalidate ignores a hidden control, so it has to run before the flag is cleared here, and
  // after it is set further down.
  if (!Value) Invalidate();
  visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value, 0);
  if (Value) Invalidate();
  RequestAlign();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (Value == color_) {
    // Even setting the colour it already has ends following the parent; there is just nothing to
    // repaint.
    parentColor_ = false;
    return;
  }
  color_ = Value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (Value == parentColor_) return;
  parentColor_ = Value;
  // Takes over the parent's colour at once. Switching the flag off keeps the present colour.
  if (Value && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (Value == parentFont_) return;
  parentFont_ = Value;
  if (Value && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
  // A font changed directly stops following the parent. While CM_PARENTFONTCHANGED copies the
  // parent's font, settingParentFont_ keeps that change from counting.
  if (!settingParentFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

AnsiString TControl::Text() {
  // Asks by message, so a class that keeps its text elsewhere, such as in a window, just has to
  // answer these two.
  const LRESULT n = Perform(WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return {};
  // One more for the null that WM_GETTEXT writes. The copy may be shorter than announced, so the
  // string is cut to what arrived, within 0 and n.
  AnsiString s(static_cast<size_t>(n) + 1, '\0');
  const LRESULT got = Perform(WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::max<LRESULT>(0, std::min<LRESULT>(got, n))));
  return s;
}

void TControl::SetText(const AnsiString& Value) {
  // An unchanged text sends no message and so causes no repaint.
  if (Text() == Value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  cursor_ = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  if (parent_) parent_->Realign();
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

// Gives up the capture only if this control holds it, so another control's capture stays.
void TControl::SetMouseCapture(bool Value) {
  if (Value) SetCaptureControl(this);
  else if (MouseCapture()) SetCaptureControl(nullptr);
}

void TControl::Invalidate() {
  if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
  const TRect r = BoundsRect();
  // The background is erased first unless the control is csOpaque and covers its whole area
  // itself.
  InvalidateRect(parent_->Handle(), &r, !(controlStyle_ & csOpaque));
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (parent_) parent_->MoveToFront(this);
}

// Calls WndProc directly, without queue or window, so it works for a control without a handle. The
// result is 0 unless a handler sets it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
      // Default handling comes first; the event methods run once it is done.
      DefaultHandler(Message);
      HandleMouseMessage(Message);
      return;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        SetColor(parent_->Color());
        // SetColor has just cleared the flag, as it does for a colour set directly.
        parentColor_ = true;
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        settingParentFont_ = true;
        font_->Assign(parent_->Font());
        settingParentFont_ = false;
      }
      return;
    case WM_CONTEXTMENU:
      // The default handling gets the message only if neither a handler nor a popup menu took it.
      if (!ContextMenu(Message)) DefaultHandler(Message);
      return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED: Invalidate(); return;
    default: DefaultHandler(Message);
  }
}

void TControl::HandleMouseMessage(TMessage& Message) {
  const TShiftState shift = MouseShiftState(Message.WParam);
  const int x = Message.XPos(), y = Message.YPos();
  UINT msg = Message.Msg;
  // Without csDoubleClicks the second press counts as an ordinary one, so two quick clicks raise
  // Click twice.
  if (!(controlStyle_ & csDoubleClicks)) {
    if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    else if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
    else if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
  }
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (controlStyle_ & csCaptureMouse) SetMouseCapture(true);
      // A double click leaves clicked_ unset, so releasing the button does not raise another Click
      // after DblClick.
      if (msg == WM_LBUTTONDBLCLK) {
        if (controlStyle_ & csClickEvents) DblClick();
      } else if (controlStyle_ & csClickEvents) {
        clicked_ = true;
      }
      MouseDown(mbLeft, shift | (msg == WM_LBUTTONDBLCLK ? TShiftState(ssDouble) : 0u), x, y);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseDown(mbRight, shift | (msg == WM_RBUTTONDBLCLK ? TShiftState(ssDouble) : 0u), x, y);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseDown(mbMiddle, shift | (msg == WM_MBUTTONDBLCLK ? TShiftState(ssDouble) : 0u), x, y);
      break;
    case WM_LBUTTONUP:
      // The capture taken on pressing brings the release here even from outside the control.
      if (controlStyle_ & csCaptureMouse) SetMouseCapture(false);
      if (clicked_) {
        // Cleared before Click, so a handler that runs further messages cannot raise the same
        // click again.
        clicked_ = false;
        // Counts as a click only when released inside the control; Click comes before MouseUp.
        if (ClientRect().Contains(TPoint(x, y))) Click();
      }
      MouseUp(mbLeft, shift, x, y);
      break;
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  // A control without a window keeps its text itself.
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(text_.size()); break;
    case WM_GETTEXT: {
      // WParam includes the closing null: with room for 5, the text Button is copied as Butt plus
      // the null, and the result is 4.
      const size_t room = static_cast<size_t>(Message.WParam);
      if (room == 0) break;
      const size_t n = std::min(room - 1, text_.size());
      char* buf = reinterpret_cast<char*>(Message.LParam);
      text_.copy(buf, n);
      buf[n] = '\0';
      Message.Result = static_cast<LRESULT>(n);
      break;
    }
    case WM_SETTEXT:
      // A null pointer empties the text.
      text_ = Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "";
      Message.Result = TRUE;
      break;
  }
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }
void TControl::Resize() { OnResize(this); }

void TControl::Loaded() {
  TComponent::Loaded();
  // Takes colour and font from the parent once loading is over, for a control that still follows
  // it.
  if (parentColor_ && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (parentFont_ && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
  RequestAlign();
}
