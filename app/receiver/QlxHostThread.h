#pragma once
// The thread of the last plug-in host constructed in this process: the one
// thread on which plug-in calls are expected and posted tuning is applied.
#include <windows.h>

DWORD QlxHostThreadId();
void SetQlxHostThreadId(DWORD ThreadId);
