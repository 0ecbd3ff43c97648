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
constexpr DWORD kSampleGapMs = 300;
// Threads whose first sample is taken when the report begins; any beyond
// are sampled, with a gap of their own, when their turn comes.
constexpr int kMaxEarlySamples = 256;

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

// A thread's first sample.
struct FirstSample {
  DWORD id;
  HANDLE handle;  // null when the thread could not be opened
  bool suspended;
  bool sampled;
  DWORD takenAt;  // tick count of the first sample
  CONTEXT context;
};

// The threads of the process as the report found them when it began.
// Contexts are large: they live here rather than on the report's stack.
struct ThreadSamples {
  FirstSample early[kMaxEarlySamples];
  int count = 0;
  bool begun = false;
  HMODULE kernel = nullptr;
  OpenThreadFn openThread = nullptr;
  HANDLE snapshot = INVALID_HANDLE_VALUE;
} g_samples;

// Calls fn for every thread of this process in the snapshot but the one
// left out (the report's own writer).
template <class Fn>
void ForEachThread(DWORD currentThread, DWORD skipThread, Fn fn) {
  if (g_samples.snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD process = GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(g_samples.snapshot, &entry); more; more = Thread32Next(g_samples.snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process &&
        !(entry.th32ThreadID == skipThread && entry.th32ThreadID != currentThread))
      fn(entry);
    entry.dwSize = sizeof entry;
  }
}

void TakeFirstSample(FirstSample& s, DWORD id) {
  s.id = id;
  s.handle =
      g_samples.openThread
          ? g_samples.openThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id)
          : nullptr;
  s.suspended = false;
  s.sampled = s.handle && SampleContext(s.handle, s.context, &s.suspended);
  s.takenAt = GetTickCount();
}

FirstSample* EarlySample(DWORD id) {
  for (int i = 0; i < g_samples.count; ++i)
    if (g_samples.early[i].id == id) return &g_samples.early[i];
  return nullptr;
}

// The second sample against the first: "running" when they differ,
// otherwise the context itself.
void WriteThreadState(ReportFile& file, FirstSample& s) {
  if (!s.handle) return;
  if (s.suspended) file.Write("suspended ");
  static CONTEXT second;
  // The gap since this thread's first sample has passed, at least in part,
  // while the other sections and threads were written.
  if (s.sampled) {
    const DWORD waited = GetTickCount() - s.takenAt;
    if (waited < kSampleGapMs) Sleep(kSampleGapMs - waited);
  }
  if (s.sampled && SampleContext(s.handle, second, nullptr)) {
    if (std::memcmp(&s.context, &second, sizeof second) != 0) {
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
    if (g_samples.early[i].handle) CloseHandle(g_samples.early[i].handle);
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
  g_samples.kernel = LoadLibraryA("kernel32.dll");
  g_samples.openThread =
      g_samples.kernel ? reinterpret_cast<OpenThreadFn>(GetProcAddress(g_samples.kernel, "OpenThread")) : nullptr;
  g_samples.snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  ForEachThread(currentThread, skipThread, [&](const THREADENTRY32& entry) {
    if (entry.th32ThreadID == currentThread || g_samples.count == kMaxEarlySamples) return;
    TakeFirstSample(g_samples.early[g_samples.count++], entry.th32ThreadID);
  });
}

void WriteThreadList(ReportFile& file, DWORD currentThread, DWORD skipThread) {
  if (!g_samples.begun) BeginThreadSamples(currentThread, skipThread);
  MarkSection("threads");
  file.Write("\n\n");
  ForEachThread(currentThread, skipThread, [&](const THREADENTRY32& entry) {
    MarkSection("thread");
    file.Write("\n");
    file.Repeat('=', kRuleWidth);
    file.Print("\nThread ID: %lx,\tusagecount=%ld,\tpriority=%lx%+ld ", entry.th32ThreadID, entry.cntUsage,
               entry.tpBasePri, entry.tpDeltaPri);
    if (entry.th32ThreadID == currentThread) {
      file.Write("= the current thread\n");
    } else if (FirstSample* early = EarlySample(entry.th32ThreadID)) {
      WriteThreadState(file, *early);
    } else if (g_samples.openThread) {
      static FirstSample late;
      TakeFirstSample(late, entry.th32ThreadID);
      WriteThreadState(file, late);
    }
    file.Write("\n");
    file.Flush();
  });
  EndThreadSamples();
}

}  // namespace exguard
