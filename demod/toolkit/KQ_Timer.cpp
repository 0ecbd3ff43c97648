/*
 * Ties system timers to objects: construction links each object into a shared list, Start and Stop
 * set and kill its system timer, and TimerProc finds the object by id.
 */
#include "KQ_Timer.h"

#include "KQ_MessagePump.h"

KQ_Timer* TimerList = nullptr;
std::atomic<int32_t> TimerListBusy{0};

KQ_Timer::KQ_Timer() {
  WaitBusyFlag(TimerListBusy);
  next = TimerList;
  TimerList = this;
  TimerListBusy.store(0);
}

KQ_Timer::~KQ_Timer() {
  Stop();
  // A WM_TIMER already queued for this id now finds no timer.
  ProcessPendingMessages(nullptr);
  WaitBusyFlag(TimerListBusy);
  for (KQ_Timer** link = &TimerList; *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      break;
    }
  }
  TimerListBusy.store(0);
}

void KQ_Timer::Start() {
  // With no window, SetTimer makes a new timer each time, so the old one must go first.
  Stop();
  if (interval != 0) id = SetTimer(nullptr, 0, interval, TimerProc);
}

void KQ_Timer::Stop() {
  if (!id) return;
  KillTimer(nullptr, id);
  id = 0;
}

UINT KQ_Timer::SetInterval(UINT milliseconds) {
  if (milliseconds == interval) return milliseconds;
  interval = milliseconds;
  // A running timer restarts with the new period; 0 leaves it stopped.
  if (id) Start();
  return milliseconds;
}

void CALLBACK KQ_Timer::TimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
  for (KQ_Timer* timer = TimerList; timer; timer = timer->next) {
    if (timer->id == timerId) {
      timer->callback(timer);
      return;
    }
  }
}
