#pragma once
// How a release waits for the slot's worker threads.
#include <windows.h>

// Outside the loader lock a stop waits for the thread's end. At unload the
// loader lock is held, so no thread can finish exiting: the stop waits until
// the thread has left the library's code for good. At process exit the
// threads are gone already and nothing waits.
enum class ThreadWait { Unbounded, Unload, ProcessExit };
