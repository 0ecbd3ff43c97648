// Timers, the message-pump steps, the cursor set and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KQ_Cursor.h"
#include "KQ_MessagePump.h"
#include "KQ_Thread.h"
#include "KQ_Timer.h"
#include "WindowHarness.h"

using kqtest::ProbeWindow;
using kqtest::Pump;
using kqtest::RootWindow;

namespace {

TEST(WindowTimer, FiresOnceByDefaultOnTheUiThread) {
  auto* probe = new ProbeWindow(nullptr, 0, 0, 50, 50, false, 0);
  RootWindow root(probe);
  probe->StartTimer(20);
  EXPECT_NE(probe->timerId, 0u);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return probe->timers > 0; }, 20000));
  // A pause in which nothing may happen: a timer left running fires again.
  Pump(150);
  EXPECT_EQ(probe->timers, 1);
  EXPECT_EQ(probe->timerId, 0u);
}

struct Ticks {
  std::atomic<int> count{0};
  DWORD thread = 0;
  static void On(void* context, KQ_Timer*) {
    auto* t = static_cast<Ticks*>(context);
    ++t->count;
    t->thread = GetCurrentThreadId();
  }
};

TEST(Timer, StartStopIntervalAndThread) {
  Ticks ticks;
  auto* timer = new KQ_Timer;
  EXPECT_EQ(TimerList, timer);
  timer->callback.Set(&Ticks::On, &ticks);
  timer->SetInterval(0);
  timer->Start();
  EXPECT_EQ(timer->id, 0u);  // interval 0 does not start

  timer->SetInterval(20);
  timer->Start();
  ASSERT_NE(timer->id, 0u);
  const DWORD started = GetTickCount();
  EXPECT_TRUE(ovktest::PumpUntil([&] { return ticks.count.load() >= 4; }, 20000));
  // Timers run late on a loaded machine, never early (rounding aside).
  EXPECT_LE(ticks.count.load(), 1 + static_cast<int>((GetTickCount() - started) / 15));
  EXPECT_EQ(ticks.thread, GetCurrentThreadId());

  const UINT_PTR running = timer->id;
  EXPECT_EQ(timer->SetInterval(20), 20u);  // unchanged: nothing happens
  EXPECT_EQ(timer->id, running);
  timer->SetInterval(500);
  EXPECT_NE(timer->id, 0u);
  EXPECT_EQ(timer->interval, 500u);
  timer->SetInterval(0);
  EXPECT_EQ(timer->id, 0u);

  // A tick already due when the timer goes finds no timer.
  timer->SetInterval(1);
  // Time itself is what is waited for here: the 1 ms tick comes due.
  Sleep(30);
  ticks.count = 0;
  delete timer;
  // A pause in which nothing may happen: the due tick must find no timer.
  Pump(30);
  EXPECT_EQ(ticks.count.load(), 0);
  EXPECT_EQ(TimerList, nullptr);
}

TEST(MessagePump, StepReturnsZeroWithTheQuitCode) {
  static int dispatched;
  dispatched = 0;
  struct Tick {
    static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD) { ++dispatched; }
  };
  const UINT_PTR id = SetTimer(nullptr, 0, 1, &Tick::Proc);
  WPARAM code = 99;
  for (int i = 0; i < 100 && !dispatched; ++i) EXPECT_GT(RunMessageStep(&code), 0);
  KillTimer(nullptr, id);
  EXPECT_EQ(dispatched, 1);
  PostQuitMessage(7);
  EXPECT_EQ(RunMessageStep(&code), 0);
  EXPECT_EQ(code, 7u);
}

TEST(MessagePump, BusyFlagIsTakenByOneThreadAtATime) {
  std::atomic<int32_t> flag{0};
  WaitBusyFlag(flag);
  std::atomic<bool> entering{false}, taken{false};  // written by the other thread
  std::thread other([&] {
    entering = true;
    WaitBusyFlag(flag);
    taken = true;
    flag.store(0);
  });
  // Only once the other thread is about to take the flag does a pause show
  // that it waits.
  EXPECT_TRUE(ovktest::WaitUntil([&] { return entering.load(); }, 25000)) << "the other thread never tried";
  // A pause in which nothing may happen.
  Sleep(50);
  EXPECT_FALSE(taken.load());
  flag.store(0);
  other.join();
  EXPECT_TRUE(taken.load());
}

TEST(Cursors, SharedHandlesAndHotSpots) {
  const KQ_Cursor* shared[] = {CursorHand,   CursorMove,   CursorRowSplit, CursorColumnSplit,
                               CursorSizeNS, CursorSizeWE, CursorSizeNWSE, CursorSizeNESW};
  const int shapes[] = {9, 2, 4, 3, 6, 5, 7, 8};
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(shared[i], nullptr);
    EXPECT_EQ(shared[i]->index, shapes[i]);
    EXPECT_NE(shared[i]->handle, nullptr);
    EXPECT_EQ(CursorTable[shapes[i]].refCount, 1);
  }

  const POINT hot[10] = {{16, 27}, {16, 4},  {16, 16}, {16, 16}, {16, 16},
                         {16, 16}, {16, 16}, {16, 16}, {16, 16}, {8, 2}};
  for (int shape = 0; shape < 10; ++shape) {
    SCOPED_TRACE(shape);
    auto* first = new KQ_Cursor(shape);
    auto* second = new KQ_Cursor(shape);
    ASSERT_NE(first->handle, nullptr);
    EXPECT_EQ(first->handle, second->handle);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(first->handle, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(static_cast<int>(info.xHotspot), hot[shape].x);
    EXPECT_EQ(static_cast<int>(info.yHotspot), hot[shape].y);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    // Every shape has white pixels, and the hot spot lies on the figure or
    // its outline, never on a transparent pixel.
    const KQ_CursorEntry& e = CursorTable[shape];
    const int byte = hot[shape].y * 4 + hot[shape].x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (hot[shape].x % 8));
    EXPECT_FALSE(e.andMask[byte] & bit);
    HCURSOR h = first->handle;
    const bool sharedShape = e.refCount > 2;
    delete first;
    EXPECT_EQ(CursorTable[shape].handle, h);
    delete second;
    if (!sharedShape) {
      EXPECT_EQ(CursorTable[shape].handle, nullptr);
    }
  }
}

DWORD WINAPI MarkRun(void* flag) {
  static_cast<std::atomic<bool>*>(flag)->store(true);
  return 0;
}

TEST(Thread, CreatedSuspended) {
  std::atomic<bool> ran{false};
  auto* thread = new KQ_Thread(MarkRun, &ran);
  ASSERT_NE(thread->handle, nullptr);
  EXPECT_NE(thread->id, 0u);
  // A pause in which nothing may happen: a suspended thread does not run.
  Sleep(50);
  EXPECT_FALSE(ran.load());
  ResumeThread(thread->handle);
  EXPECT_EQ(WaitForSingleObject(thread->handle, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  CloseHandle(thread->handle);
  delete thread;
}

}  // namespace
