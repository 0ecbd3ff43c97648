/*
 * Keeps one process-wide thread id, atomic so that plug-in threads can read it.
 */
#include "QlxHostThread.h"

#include <atomic>

namespace {
std::atomic<DWORD> hostThreadId{0};
}

DWORD QlxHostThreadId() { return hostThreadId.load(); }

void SetQlxHostThreadId(DWORD ThreadId) { hostThreadId.store(ThreadId); }
