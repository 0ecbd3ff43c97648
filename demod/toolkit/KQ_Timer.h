#pragma once
// A thread timer without a window: it runs on the thread that starts it and
// calls its callback from that thread's message dispatch. All timers are on
// one global list, which the timer procedure searches by timer id.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "KQ_Callback.h"
#include "KQ_Object.h"

class KQ_Timer : public KQ_Object {
 public:
  KQ_Timer();
  ~KQ_Timer() override;

  void Start();
  void Stop();
  UINT SetInterval(UINT milliseconds);

  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);

  UINT_PTR id = 0;  // 0 = not running
  KQ_Timer* next = nullptr;
  UINT interval = 1000;
  KQ_Callback<void(KQ_Timer*)> callback;  // set by the owner before Start
};

extern KQ_Timer* TimerList;
extern std::atomic<int32_t> TimerListBusy;
