#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "FaultSections.h"
#include "ovk_abi.h"

namespace exguard {
namespace {

OVK_LAYOUT(sizeof(THREADENTRY32) == 28);

constexpr int kRuleWidth = 84;
constexpr DWORD kSampleGapMs = 300;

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

void WriteOtherThread(ReportFile& file, OpenThreadFn openThread, DWORD id) {
  HANDLE thread = openThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id);
  if (!thread) return;
  // Contexts are large; they live here rather than on a deep stack.
  static CONTEXT first, second;
  bool suspended = false;
  bool ok = SampleContext(thread, first, &suspended);
  if (suspended) file.Write("suspended ");
  if (ok) {
    Sleep(kSampleGapMs);
    ok = SampleContext(thread, second, nullptr);
  }
  if (ok) {
    if (std::memcmp(&first, &second, sizeof first) != 0) {
      file.Write("running");
    } else {
      file.Write("not running (?), the context follows:\n");
      WriteContext(file, &first);
    }
  }
  CloseHandle(thread);
}

}  // namespace

void WriteThreadList(ReportFile& file, DWORD currentThread, DWORD skipThread) {
  file.Write("\n\n");
  HMODULE kernel = LoadLibraryA("kernel32.dll");
  auto openThread = kernel ? reinterpret_cast<OpenThreadFn>(GetProcAddress(kernel, "OpenThread")) : nullptr;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    DWORD process = GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID != process) continue;
      if (entry.th32ThreadID == skipThread && entry.th32ThreadID != currentThread) continue;
      file.Write("\n");
      file.Repeat('=', kRuleWidth);
      file.Print("\nThread ID: %lx,\tusagecount=%ld,\tpriority=%lx%+ld ", entry.th32ThreadID, entry.cntUsage,
                 entry.tpBasePri, entry.tpDeltaPri);
      if (entry.th32ThreadID == currentThread)
        file.Write("= the current thread\n");
      else if (openThread)
        WriteOtherThread(file, openThread, entry.th32ThreadID);
      file.Write("\n");
      file.Flush();
      entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
  }
  if (kernel) FreeLibrary(kernel);
}

}  // namespace exguard
