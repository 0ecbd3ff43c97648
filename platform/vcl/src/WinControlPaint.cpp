// Painting of windowed controls: the window's own content, its windowless
// children, double buffering and painting into a caller's DC.
#include <algorithm>

#include "DCGuards.h"
#include "vcl/WinControl.h"

using vcl::detail::BufferDC;
using vcl::detail::PaintCycle;
using vcl::detail::SavedDCState;

void TWinControl::Invalidate() {
  // An opaque control covers its whole area itself, so no background erase is requested for it.
  if (handle_) InvalidateRect(handle_, nullptr, !(ControlStyle() & csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

// The order matters: UpdateWindow sends WM_PAINT only if some part of the window is already
// invalid.
void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::EraseBackground(HDC DC) {
  const TRect r = ClientRect();
  FillRect(DC, &r, brush_->Handle());
}

void TWinControl::PaintWindow(HDC DC) {
  // The plain default procedure draws nothing, and given WM_PAINT it would
  // validate the window through a BeginPaint of its own.
  if (defWndProc_ == DefWindowProcA) return;
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC) {
  // Loops over a copy, so a paint handler that changes controls_ cannot upset the iteration. Later
  // children paint over earlier ones.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    const TRect b = c->BoundsRect();
    if (!RectVisible(DC, &b)) continue;
    SavedDCState saved(DC);
    POINT org;
    GetWindowOrgEx(DC, &org);
    // With the origin at (0, 0) and a child at Left 30, Top 10 the new origin is (-30, -10), which
    // puts the child's own (0, 0) at (30, 10).
    SetWindowOrgEx(DC, org.x - c->Left(), org.y - c->Top(), nullptr);
    // Set after the shift, so the rectangle is in the child's coordinates.
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
}

void TWinControl::PaintHandler(TMessage& Message) {
  auto paint = [this](HDC dc) {
    PaintWindow(dc);
    PaintControls(dc);
  };
  // A DC in WParam is the caller's, as from PaintBuffered or PaintTo, and is drawn into without a
  // paint cycle.
  if (Message.WParam) {
    paint(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  PaintCycle cycle(handle_);
  paint(cycle.DC());
}

void TWinControl::PaintBuffered() {
  PaintCycle cycle(handle_);
  const TRect r = ClientRect();
  // An empty client area still gets a buffer of 1 by 1.
  BufferDC buffer(cycle.DC(), std::max<LONG>(1, r.Width()), std::max<LONG>(1, r.Height()));
  const auto mem = reinterpret_cast<WPARAM>(buffer.DC());
  // Equal WParam and LParam mark an erase meant for the buffer; HandlePaint skips others while
  // double buffering.
  Perform(WM_ERASEBKGND, mem, static_cast<LPARAM>(mem));
  // The nonzero WParam leads HandlePaint to PaintHandler instead of back into this function.
  Perform(WM_PAINT, mem, 0);
  BitBlt(cycle.DC(), 0, 0, r.Width(), r.Height(), buffer.DC(), 0, 0, SRCCOPY);
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  HandleNeeded();
  {
    SavedDCState saved(DC);
    POINT org;
    GetViewportOrgEx(DC, &org);
    SetViewportOrgEx(DC, org.x + X, org.y + Y, nullptr);
    const TRect c = ClientRect();
    IntersectClipRect(DC, 0, 0, c.Width(), c.Height());
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
  // Runs outside the block above because each child adds its own offset to the DC's original
  // origin: painting at (10, 10) sends a child at Left 30, Top 5 to (40, 15).
  for (TControl* ch : std::vector<TControl*>(controls_)) {
    auto* w = dynamic_cast<TWinControl*>(ch);
    if (w && w->Visible()) w->PaintTo(DC, X + w->Left(), Y + w->Top());
  }
}

bool TWinControl::HandlePaint(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (doubleBuffered_ && !Message.WParam) PaintBuffered();
      else if (HasCustomPaint() || !controls_.empty() || Message.WParam) PaintHandler(Message);
      else DefaultHandler(Message);
      return true;
    case WM_ERASEBKGND:
      // Double buffered: the real erase is skipped, the buffer is filled.
      if (!doubleBuffered_ || Message.WParam == static_cast<WPARAM>(Message.LParam))
        EraseBackground(reinterpret_cast<HDC>(Message.WParam));
      // Reported as erased even when skipped, so Windows does not keep the erase pending.
      Message.Result = 1;
      return true;
  }
  return false;
}
