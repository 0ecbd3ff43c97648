// Mouse handling of windowed controls: routing to windowless children,
// capture on their behalf, hover tracking and the cursor.
#include <windowsx.h>

#include "vcl/Screen.h"
#include "vcl/WinControl.h"

bool TWinControl::RouteMouseToChild(TMessage& Message) {
  const TPoint p(Message.XPos(), Message.YPos());
  // While this window holds the capture only the child that took it gets
  // the mouse; without such a child the press was this control's own.
  const bool captured = handle_ && GetCapture() == handle_;
  // While captured, the pointer's position is ignored: a null captureChild_ gives a null target,
  // so the function returns false and the caller handles the press as the control's own.
  TControl* target = captured ? captureChild_ : ControlAtPos(p, false);
  // Hover goes by position even during a capture, so a child dragged out of still gets its leave
  // notice.
  if (Message.Msg == WM_MOUSEMOVE) UpdateHoverControl(ControlAtPos(p, false));
  if (!target) return false;
  TMessage m = Message;
  // The child expects its own coordinates: a pointer at (50, 40) over a child at Left 30, Top 10
  // arrives as (20, 30).
  m.LParam = MAKELPARAM(p.x - target->Left(), p.y - target->Top());
  target->WndProc(m);
  // The window's default processing still sees it (a right button's
  // release asks for the context menu).
  DefaultHandler(Message);
  // The child's result is put back last, so whatever the default processing left there does not
  // reach the sender.
  Message.Result = m.Result;
  return true;
}

// A TME_LEAVE request is used up by the WM_MOUSELEAVE it produces. mouseInWindow_ records that one
// is pending; HandleMouse clears it on leaving, so the next move asks again.
void TWinControl::UpdateHoverControl(TControl* Control) {
  if (!mouseInWindow_ && handle_) {
    mouseInWindow_ = true;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, handle_, 0};
    TrackMouseEvent(&tme);
    Perform(CM_MOUSEENTER, 0, 0);
  }
  if (Control == hoverChild_) return;
  TControl* old = hoverChild_;
  // Stored before either notice goes out, so a handler that causes another hover update compares
  // against the new child.
  hoverChild_ = Control;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (Control) Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TWinControl::HandleCursor(TMessage& Message) {
  TCursor cursor = Screen->Cursor();
  if (cursor == crDefault && LOWORD(Message.LParam) == HTCLIENT) {
    POINT p;
    // WM_SETCURSOR carries a hit test code and a message number but no position, so the pointer is
    // asked for.
    GetCursorPos(&p);
    ::ScreenToClient(handle_, &p);
    TControl* c = captureChild_ ? captureChild_ : ControlAtPos(p, true);
    cursor = c ? c->Cursor() : crDefault;
    if (cursor == crDefault) cursor = Cursor();
  }
  if (cursor != crDefault && LOWORD(Message.LParam) == HTCLIENT) {
    ::SetCursor(Screen->Cursors(cursor));
    Message.Result = TRUE;
    return;
  }
  DefaultHandler(Message);
}

bool TWinControl::HandleMouse(TMessage& Message) {
  const UINT msg = Message.Msg;
  if (msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK && msg != WM_MOUSEWHEEL) {
    if (RouteMouseToChild(Message)) return true;
    // Reached only when no child took the press, so clicking a windowless child does not move the
    // focus here.
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && tabStop_ && !Focused() && CanFocus()) ::SetFocus(handle_);
    TControl::WndProc(Message);
    return true;
  }
  switch (msg) {
    case WM_MOUSEWHEEL: {
      const TShiftState shift = MouseShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
      const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
      // Wheel positions are screen coordinates, which is why the message can go on to the parent
      // unconverted.
      if (DoMouseWheel(shift, delta, TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)))) {
        Message.Result = 1;
        return true;
      }
      // Not handled: on to the parent control.
      if (Parent()) Message.Result = Parent()->Perform(msg, Message.WParam, Message.LParam);
      else DefaultHandler(Message);
      return true;
    }
    case WM_MOUSELEAVE:
      mouseInWindow_ = false;
      if (TControl* old = hoverChild_) {
        hoverChild_ = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, 0);
      }
      Perform(CM_MOUSELEAVE, 0, 0);
      DefaultHandler(Message);
      return true;
    case WM_CAPTURECHANGED:
      // LParam names the window gaining the capture. Setting it again on this same window
      // therefore keeps the child.
      if (reinterpret_cast<HWND>(Message.LParam) != handle_) {
        // Taken away, not given back (a release clears the child first).
        TControl* lost = captureChild_;
        captureChild_ = nullptr;
        if (lost) lost->Perform(CM_CANCELMODE, 0, 0);
      }
      DefaultHandler(Message);
      return true;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(Message.WParam) == handle_) HandleCursor(Message);
      else DefaultHandler(Message);
      return true;
  }
  return false;
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

// ---- capture -------------------------------------------------------------------

TControl* GetCaptureControl() {
  TWinControl* w = TWinControl::FindControl(GetCapture());
  if (w && w->captureChild_) return w->captureChild_;
  return w;
}

void SetCaptureControl(TControl* Control) {
  if (!Control) {
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns; a child
    // still stored then would be told CM_CANCELMODE on an ordinary release.
    if (TWinControl* w = TWinControl::FindControl(GetCapture())) w->captureChild_ = nullptr;
    ReleaseCapture();
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(w->Handle());
    return;
  }
  TWinControl* parent = Control->Parent();
  // A windowless control borrows its parent's window, so without one the request is dropped.
  if (!parent || !parent->HandleAllocated()) return;
  SetCapture(parent->Handle());
  parent->captureChild_ = Control;
}
