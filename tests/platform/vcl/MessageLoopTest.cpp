/*
 * Checks the paths by which messages reach code: a hidden utility window, the Application message
 * hook, timers and the Run loop. The hidden window's owner records the thread, count and value of
 * each ping, and the tests post or send pings and read those fields. Posted messages and timers
 * need a running pump, whereas a message sent on the same thread is handled before the call
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MessagePump.h"
#include "vcl/Application.h"
#include "vcl/Timer.h"
#include "vcl/UtilWindow.h"
#include "vcltest/SeamFakes.h"
#include "vcltest/TimerTesting.h"

namespace {

constexpr UINT kPing = WM_USER + 1;

struct THiddenWindowOwner {
  HWND Wnd = nullptr;
  DWORD HandlerThread = 0;
  int Pings = 0;
  WPARAM LastValue = 0;
  bool Throw = false;

  THiddenWindowOwner() {
    // The handler captures this, so the owner must stay at the same address until DeallocateHWnd
    // has run.
    Wnd = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  }
  ~THiddenWindowOwner() { DeallocateHWnd(Wnd); }

  void WndProc(TMessage& m) {
    if (m.Msg == kPing) {
      HandlerThread = GetCurrentThreadId();
      ++Pings;
      LastValue = m.WParam;
      m.Result = 42;
      // Thrown after the fields and the result are set, so a failing ping is still recorded.
      if (Throw) throw EConvertError("Bad value");
      return;
    }
    m.Result = DefWindowProcA(Wnd, m.Msg, m.WParam, m.LParam);
  }
};

TEST(UtilWindow, PostedMessagesFromAnotherThreadArriveOnTheCreatingThread) {
  THiddenWindowOwner owner;
  ASSERT_NE(owner.Wnd, nullptr);
  // The thread can be joined before any pumping, because posting just queues the message for the
  // window's own thread.
  std::thread([&] { PostMessageA(owner.Wnd, kPing, 7, 0); }).join();
  ASSERT_TRUE(ovktest::PumpUntil([&] {
    Application->ProcessMessages();
    return owner.Pings == 1;
  }));
  EXPECT_EQ(owner.HandlerThread, GetCurrentThreadId());
  EXPECT_EQ(owner.LastValue, 7u);
  EXPECT_EQ(SendMessageA(owner.Wnd, kPing, 8, 0), 42);
  // Default handling is the method's own business: WM_GETTEXTLENGTH reaches
  // DefWindowProc.
  EXPECT_EQ(SendMessageA(owner.Wnd, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST(UtilWindow, ExceptionFromAHandlerIsShownNotPropagated) {
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);
  // The title is shared by all tests in the program, so it is cleared again at the end.
  Application->SetTitle("Orvantis K751");
  THiddenWindowOwner owner;
  owner.Throw = true;
  SendMessageA(owner.Wnd, kPing, 0, 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().Text, "Bad value.");
  EXPECT_EQ(boxes.Last().Caption, "Orvantis K751");
  EXPECT_EQ(boxes.Last().Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  Application->SetTitle("");
}

TEST(Application, OnMessageSeesQueuedMessagesAndCanStopDispatch) {
  THiddenWindowOwner owner;
  int seen = 0;
  Application->OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.hwnd != owner.Wnd) return;
    ++seen;
    // The ping with value 1 is marked as handled and goes no further; the one with value 2 is
    // dispatched. Both are counted as seen.
    handled = msg.wParam == 1;
  };
  PostMessageA(owner.Wnd, kPing, 1, 0);
  PostMessageA(owner.Wnd, kPing, 2, 0);
  Application->ProcessMessages();
  // The hook refers to locals of this test, so it is removed before they go out of scope.
  Application->OnMessage = nullptr;
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(owner.Pings, 1);
  EXPECT_EQ(owner.LastValue, 2u);
}

TEST(Timer, FiresFromTheMessageLoopAndStopsWhenDisabled) {
  TTimer timer(nullptr);
  int fired = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++fired;
  };
  timer.SetInterval(10);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return fired >= 2; }, 3000));
  timer.SetEnabled(false);
  const int stopped = fired;
  ovktest::PumpFor(130);  // a pause in which the stopped timer may not fire
  EXPECT_EQ(fired, stopped);
  // FireTimer runs the handler although the timer is disabled, hence one more than the stopped
  // count.
  vcltest::FireTimer(timer);
  EXPECT_EQ(fired, stopped + 1);
}

TEST(Application, RunEndsOnTerminate) {
  TTimer timer(nullptr);
  timer.SetInterval(5);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    // Run has to return after the third tick without delivering a fourth.
    if (++ticks == 3) Application->Terminate();
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ticks, 3);
}

}  // namespace
