#pragma once
// The message-pump steps with which the toolkit waits without blocking the
// user interface. Whatever they dispatch may run any window procedure of the
// calling thread, so callers expect re-entry (a window may be destroyed while
// they wait).
#include <windows.h>

#include <atomic>
#include <cstdint>

// Dispatches every message waiting for the calling thread (all windows when
// filter is null) and returns; never waits.
void ProcessPendingMessages(HWND filter);

// One GetMessageA over all windows of the thread; a message is dispatched
// when the result is non-zero and not -1. exitCode (optional) receives the
// message's wParam, the exit code of a WM_QUIT. Returns GetMessageA's result.
BOOL RunMessageStep(WPARAM* exitCode);

// Takes a busy flag, pumping messages while another holder has it. The flag
// is taken with an atomic exchange so two threads can never both hold it;
// release it with flag.store(0).
void WaitBusyFlag(std::atomic<int32_t>& flag);
