#pragma once
#include <functional>

namespace ovktest {

// Dispatches this thread's messages until pred() is true or timeoutMs passes.
// Returns the last value of pred().
bool PumpUntil(const std::function<bool()>& pred, unsigned timeoutMs = 5000);

// Dispatches the messages already queued for this thread (a close or a
// repaint asked for just now) and returns once the queue is empty; it does
// not wait for anything to come.
void PumpPending();

// Polls pred() without dispatching messages (for threads that must not pump,
// or conditions no message brings) until it is true or timeoutMs passes.
// Returns the last value of pred().
bool WaitUntil(const std::function<bool()>& pred, unsigned timeoutMs = 5000);

// Dispatches this thread's messages for the given time: only for a pause that
// checks that nothing happens within it; wait for a condition otherwise.
void PumpFor(unsigned ms);

}  // namespace ovktest
