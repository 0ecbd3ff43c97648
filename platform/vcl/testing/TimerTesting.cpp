#include "vcltest/TimerTesting.h"

namespace vcltest {

namespace {
// Names the protected Timer through a derived class; the pointer it yields
// is a plain member pointer of TTimer, callable on any timer.
struct TimerAccess : TTimer {
  static constexpr void (TTimer::*Fire)() = &TimerAccess::Timer;
};
}  // namespace

void FireTimer(TTimer& Timer) { (Timer.*TimerAccess::Fire)(); }

}  // namespace vcltest
