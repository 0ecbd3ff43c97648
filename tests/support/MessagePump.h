#pragma once
#include <functional>

namespace ovktest {

// Dispatches this thread's messages until pred() is true or timeoutMs passes.
// Returns the last value of pred().
bool PumpUntil(const std::function<bool()>& pred, unsigned timeoutMs = 5000);

// Dispatches this thread's messages for the given time.
void PumpFor(unsigned ms);

}  // namespace ovktest
