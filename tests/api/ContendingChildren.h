#pragma once
// Two processes that contend for the library's named mutex: both are made to
// wait for it while this process holds it, then it is let go. What the
// library checks outside the mutex then meets what the other process does
// under it.
#include <array>
#include <string>

namespace apitest {

// Runs the child NAME in two processes at once (argument "0" and "1") and
// returns their exit codes. Each child calls ContendNow before its contended
// step and HoldUntilBothDone after it.
std::array<int, 2> RunContendingChildren(const char* name);

// In a child: tells the parent it is ready and waits until the parent holds
// the mutex; false when the parent does not answer.
bool ContendNow(const std::string& arg);

// In a child: tells the parent its step is done and keeps what it holds until
// the other child is done too.
void HoldUntilBothDone(const std::string& arg);

}  // namespace apitest
