#pragma once
// Waits until another thread of this process is asleep in the system: two
// samples of its context a moment apart are the same, as the crash report
// will find them. A thread that has said "about to sleep" may still be on
// its way there, and the report would call it running.
#include <windows.h>

#include <cstring>

namespace exguardtest {

inline bool SampleContext(HANDLE thread, CONTEXT& context) {
  if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
  std::memset(&context, 0, sizeof context);
  context.ContextFlags = CONTEXT_ALL;
  const bool ok = GetThreadContext(thread, &context) != FALSE;
  ResumeThread(thread);
  return ok;
}

// True once the thread holds still for gapMs; false after timeoutMs.
inline bool WaitUntilAsleep(HANDLE thread, DWORD timeoutMs = 25000, DWORD gapMs = 20) {
  static CONTEXT first, second;  // large: kept off the stack
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    if (!SampleContext(thread, first)) return false;
    Sleep(gapMs);
    if (!SampleContext(thread, second)) return false;
    if (std::memcmp(&first, &second, sizeof first) == 0) return true;
  }
  return false;
}

}  // namespace exguardtest
