#pragma once
// How long the library waits for one of its own threads when it stops it.
#include <windows.h>

// The bound of every stop that a client callback could otherwise hang: a
// thread still inside a callback after it ends on its own when it returns.
inline constexpr DWORD kThreadStopWaitMs = 1000;

// How long a release may wait for the slot's worker threads. Outside the
// loader lock the waits are unbounded; at unload they are bounded, and at
// process exit the threads are gone already.
enum class ThreadWait : DWORD { Unbounded = INFINITE, Unload = kThreadStopWaitMs, ProcessExit = 0 };
