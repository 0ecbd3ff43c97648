#pragma once
// Drives a timer without waiting for the message loop.
#include "vcl/Timer.h"

namespace vcltest {

// Runs the timer's work once, as a WM_TIMER would (through its virtual
// Timer, so a derived timer's own work runs too).
void FireTimer(TTimer& Timer);

}  // namespace vcltest
