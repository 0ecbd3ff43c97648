// The application's hint: the hint of the control under the pointer, shown
// on request and hidden after HintHidePause.
#include "vcl/Application.h"
#include "vcl/HintWindow.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"

namespace {

constexpr UINT_PTR kHideTimer = 1;

TControl* ControlAtScreenPoint(const TPoint& P) {
  TWinControl* w = nullptr;
  // The window under the point may belong to no control, so the search climbs through the parents
  // until one does.
  for (HWND h = WindowFromPoint(P); h && !w; h = GetParent(h)) w = TWinControl::FindControl(h);
  if (!w) return nullptr;
  TControl* child = w->ControlAtPos(w->ScreenToClient(P), false);
  return child ? child : w;
}

}  // namespace

THintWindow* TApplication::HintWindow() {
  if (!hintWindow_) hintWindow_ = new THintWindow(this);
  return hintWindow_;
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  // Runs before the lookup, so a point without a hint also clears the previous one.
  CancelHint();
  TControl* control = ControlAtScreenPoint(CursorPos);
  if (!control || control->Hint().empty()) return;
  THintWindow* hint = HintWindow();
  TRect r = hint->CalcHintRect(Screen->Width() / 2, control->Hint());
  // Below the pointer's arrow, kept on the screen.
  int x = CursorPos.x, y = CursorPos.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4;
  if (x + r.Width() > Screen->Width()) x = Screen->Width() - r.Width();
  // Flips above the pointer instead of sliding up, which would put the hint over the pointer.
  if (y + r.Height() > Screen->Height()) y = CursorPos.y - r.Height() - 4;
  hint->ActivateHint(Bounds(x, y, r.Width(), r.Height()), control->Hint());
  // With a pause of 0 or less no timer is set, and the hint stays until CancelHint.
  if (hintHidePause_ > 0) SetTimer(Handle(), kHideTimer, static_cast<UINT>(hintHidePause_), nullptr);
}

void TApplication::CancelHint() {
  // Tests the field instead of calling Handle(), which would create the window just to stop a
  // timer.
  if (handle_) KillTimer(handle_, kHideTimer);
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::HintTimer(TMessage& Message) {
  if (Message.WParam == kHideTimer) CancelHint();
}
