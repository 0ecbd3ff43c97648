#pragma once
// A timer that fires OnTimer from the message loop. It runs on WM_TIMER of a
// hidden window of its own (not on a timer callback), so a fault inside a
// handler travels the ordinary way to the crash report.
#include <windows.h>

#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/Messages.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned Value);

  TNotifyEvent OnTimer;

 protected:
  virtual void Timer();

 private:
  void WndProc(TMessage& Msg);
  void UpdateTimer();

  HWND window_ = nullptr;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};
