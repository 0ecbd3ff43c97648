/*
 * Runs a periodic timer on a utility window of its own, whose WM_TIMER messages WndProc turns into
 * OnTimer calls. The setters and the destructor go through UpdateTimer, which stops the running
 * timer and starts it again if needed.
 */
#include "vcl/Timer.h"

#include "GuardedCall.h"
#include "vcl/UtilWindow.h"

namespace {
constexpr UINT_PTR kTimerId = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
  UpdateTimer();
}

TTimer::~TTimer() {
  // Cleared first, so that UpdateTimer stops the timer without starting it again.
  enabled_ = false;
  UpdateTimer();
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == interval_) return;
  interval_ = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (!window_) return;
  KillTimer(window_, kTimerId);
  // An interval of zero keeps the timer stopped even while enabled.
  if (enabled_ && interval_ != 0) SetTimer(window_, kTimerId, interval_, nullptr);
}

void TTimer::Timer() { OnTimer(this); }

void TTimer::WndProc(TMessage& Msg) {
  if (Msg.Msg == WM_TIMER && Msg.WParam == kTimerId) {
    vcl::detail::CallGuarded(this, [this] { Timer(); });
    return;
  }
  Msg.Result = DefWindowProcA(window_, Msg.Msg, Msg.WParam, Msg.LParam);
}
