#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "FaultSections.h"
#include "ReportWriter.h"
#include "ovk_abi.h"

namespace exguard {
namespace {

OVK_LAYOUT(sizeof(THREADENTRY32) == 28);

constexpr int kRuleWidth = 84;

using OpenThreadFn = HANDLE(WINAPI*)(DWORD access, BOOL inherit, DWORD threadId);

// The thread's context, read while it is briefly suspended; false when it
// cannot be read. suspended tells whether it was suspended already.
bool SampleContext(HANDLE thread, CONTEXT& context, bool* suspended) {
  DWORD previous = SuspendThread(thread);
  if (previous == static_cast<DWORD>(-1)) return false;
  if (suspended) *suspended = previous > 0;
  std::memset(&context, 0, sizeof context);
  context.ContextFlags = CONTEXT_ALL;
  bool ok = GetThreadContext(thread, &context) != FALSE;
  ResumeThread(thread);
  return ok;
}

// A thread's two samples: the first in full, of the second only whether it
// matched the first.
struct ThreadSample {
  DWORD id;
  HANDLE handle;  // null when the thread could not be opened
  bool suspended;
  bool sampled;   // the first sample was read
  bool compared;  // the second one too
  bool running;   // the two differ
  DWORD takenAt;  // tick count of the first sample
  CONTEXT context;
};

// The threads of the process as the report found them when it began: one
// sample each, in memory of the report's own (not the process heap, which
// the faulting code may hold), as many as the snapshot lists.
struct ThreadSamples {
  ThreadSample* threads = nullptr;
  int capacity = 0;
  int count = 0;
  bool begun = false;
  HMODULE kernel = nullptr;
  OpenThreadFn openThread = nullptr;
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  DWORD sleptMs = 0;  // the second samples' sleeps, in all
} g_samples;

// Calls fn for every thread of this process in the snapshot but the one
// left out (the report's own writer), until fn returns false.
template <class Fn>
void ForEachThread(DWORD currentThread, DWORD skipThread, Fn fn) {
  if (g_samples.snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD process = GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(g_samples.snapshot, &entry); more; more = Thread32Next(g_samples.snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process &&
        !(entry.th32ThreadID == skipThread && entry.th32ThreadID != currentThread) && !fn(entry))
      return;
    entry.dwSize = sizeof entry;
  }
}

void TakeFirstSample(ThreadSample& s, DWORD id) {
  s.id = id;
  s.handle =
      g_samples.openThread
          ? g_samples.openThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id)
          : nullptr;
  s.suspended = false;
  s.sampled = s.handle && SampleContext(s.handle, s.context, &s.suspended);
  s.compared = false;
  s.running = false;
  s.takenAt = GetTickCount();
}

// The second sample, once the gap since the first has passed.
void TakeSecondSample(ThreadSample& s) {
  if (!s.sampled) return;
  static CONTEXT second;
  const DWORD waited = GetTickCount() - s.takenAt;
  if (waited < kThreadSampleGapMs) {
    g_samples.sleptMs += kThreadSampleGapMs - waited;
    Sleep(kThreadSampleGapMs - waited);
  }
  s.compared = SampleContext(s.handle, second, nullptr);
  s.running = s.compared && std::memcmp(&s.context, &second, sizeof second) != 0;
}

// The second samples of all threads, taken together: the gap passes once
// for all of them (and mostly while the other sections were written), not
// once per thread as the list is written.
void TakeSecondSamples(ReportFile& file) {
  for (int i = 0; i < g_samples.count; ++i) {
    if (ReportCut(file)) return;
    TakeSecondSample(g_samples.threads[i]);
  }
}

ThreadSample* EarlySample(DWORD id) {
  for (int i = 0; i < g_samples.count; ++i)
    if (g_samples.threads[i].id == id) return &g_samples.threads[i];
  return nullptr;
}

// "running" when the two samples differ, otherwise the context itself.
void WriteThreadState(ReportFile& file, ThreadSample& s) {
  if (!s.handle) return;
  if (s.suspended) file.Write("suspended ");
  if (s.compared) {
    if (s.running) {
      file.Write("running");
    } else {
      file.Write("not running (?), the context follows:\n");
      WriteContext(file, &s.context);
    }
  }
  CloseHandle(s.handle);
  s.handle = nullptr;
}

void EndThreadSamples() {
  for (int i = 0; i < g_samples.count; ++i)
    if (g_samples.threads[i].handle) CloseHandle(g_samples.threads[i].handle);
  if (g_samples.threads) VirtualFree(g_samples.threads, 0, MEM_RELEASE);
  g_samples.threads = nullptr;
  g_samples.capacity = 0;
  g_samples.count = 0;
  if (g_samples.snapshot != INVALID_HANDLE_VALUE) CloseHandle(g_samples.snapshot);
  g_samples.snapshot = INVALID_HANDLE_VALUE;
  if (g_samples.kernel) FreeLibrary(g_samples.kernel);
  g_samples.kernel = nullptr;
  g_samples.openThread = nullptr;
  g_samples.begun = false;
}

}  // namespace

void BeginThreadSamples(DWORD currentThread, DWORD skipThread) {
  g_samples.begun = true;
  g_samples.count = 0;
  g_samples.sleptMs = 0;
  g_samples.kernel = LoadLibraryA("kernel32.dll");
  g_samples.openThread =
      g_samples.kernel ? reinterpret_cast<OpenThreadFn>(GetProcAddress(g_samples.kernel, "OpenThread")) : nullptr;
  g_samples.snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  int listed = 0;
  ForEachThread(currentThread, skipThread, [&](const THREADENTRY32&) { return ++listed, true; });
  if (listed > 0)
    g_samples.threads = static_cast<ThreadSample*>(VirtualAlloc(
        nullptr, static_cast<size_t>(listed) * sizeof(ThreadSample), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  g_samples.capacity = g_samples.threads ? listed : 0;
  ForEachThread(currentThread, skipThread, [&](const THREADENTRY32& entry) {
    if (entry.th32ThreadID == currentThread) return true;
    if (g_samples.count == g_samples.capacity) return false;
    TakeFirstSample(g_samples.threads[g_samples.count++], entry.th32ThreadID);
    return true;
  });
}

DWORD ThreadSampleSleptMs() { return g_samples.sleptMs; }

void WriteThreadList(ReportFile& file, DWORD currentThread, DWORD skipThread) {
  if (!g_samples.begun) BeginThreadSamples(currentThread, skipThread);
  if (ReportCut(file)) {
    EndThreadSamples();
    return;
  }
  MarkSection("threads");
  file.Write("\n\n");
  TakeSecondSamples(file);
  ForEachThread(currentThread, skipThread, [&](const THREADENTRY32& entry) {
    if (ReportCut(file)) return false;
    MarkSection("thread");
    file.Write("\n");
    file.Repeat('=', kRuleWidth);
    file.Print("\nThread ID: %lx,\tusagecount=%ld,\tpriority=%lx%+ld ", entry.th32ThreadID, entry.cntUsage,
               entry.tpBasePri, entry.tpDeltaPri);
    if (entry.th32ThreadID == currentThread) {
      file.Write("= the current thread\n");
    } else if (ThreadSample* early = EarlySample(entry.th32ThreadID)) {
      WriteThreadState(file, *early);
    } else if (g_samples.openThread) {
      // No room was left for this thread's first sample: both are taken now.
      static ThreadSample late;
      TakeFirstSample(late, entry.th32ThreadID);
      TakeSecondSample(late);
      WriteThreadState(file, late);
    }
    file.Write("\n");
    file.Flush();
    return true;
  });
  EndThreadSamples();
}

}  // namespace exguard
