#pragma once
// Drives modal runs from inside: a thread timer whose callback runs in the
// run's message loop and performs the next queued action on the newest
// popup window. Actions may start a nested run; the timer keeps ticking in
// it and the next action acts on the inner window. A watchdog ends the
// newest run with -99 after twenty seconds so a broken build fails instead
// of hanging; a loaded machine takes far less for the few actions a run
// has.
#include <windows.h>

#include <deque>
#include <functional>

#include "ControlsHarness.h"
#include "KQ_PopupWindow.h"

namespace kqtest {

class ModalDriver {
 public:
  using Action = std::function<void(KQ_PopupWindow* newest)>;
  static constexpr int kWatchdogResult = -99;

  ModalDriver() {
    current_ = this;
    started_ = GetTickCount();
    timer_ = SetTimer(nullptr, 0, 10, &Tick);
  }
  ~ModalDriver() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  ModalDriver& Then(Action action) {
    actions_.push_back(std::move(action));
    return *this;
  }
  int performed() const { return performed_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* self = current_;
    if (!self || !PopupWindowList) return;
    if (GetTickCount() - self->started_ > 20000) {
      PopupWindowList->EndModal(kWatchdogResult);
      return;
    }
    // The newest popup must be inside its run before it is acted on.
    if (self->actions_.empty() || PopupWindowList->modalResult != 0) return;
    // Taken off the queue before running: an action that starts a nested
    // run is re-entered by this tick, which must take the next one.
    Action action = std::move(self->actions_.front());
    self->actions_.pop_front();
    ++self->performed_;
    action(PopupWindowList);
  }

  static inline ModalDriver* current_ = nullptr;
  UINT_PTR timer_ = 0;
  DWORD started_ = 0;
  int performed_ = 0;
  std::deque<Action> actions_;
};

// A popup that posts no WM_QUIT when it goes; without a parent it is a
// top-level window of its own.
inline KQ_PopupWindow* NewPopup(KQ_Window* parent, int x, int y, int width, int height, bool popup = false) {
  auto* w = new KQ_PopupWindow(parent, x, y, width, height, popup);
  w->RemoveStyle(KQWS_QUITONDESTROY);
  return w;
}

// Clicks the middle of a windowless control through its host's handle.
inline void Click(KQ_Window* control) {
  Press(control->host->handle, control, control->width / 2, control->height / 2);
  Release(control->host->handle, control, control->width / 2, control->height / 2);
}

}  // namespace kqtest
