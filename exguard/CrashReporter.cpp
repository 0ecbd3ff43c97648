#include "CrashReporter.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "MemoryProbe.h"
#include "ProgramPath.h"
#include "ReportFile.h"
#include "ReportWriter.h"

namespace exguard {
namespace {

constexpr char kReportName[] = "except.log";

// How long the faulting thread waits for the report to be written. The
// writer ends a long report itself at its bound (with a line that says so)
// and then tells the user; this wait, a little longer, is for a writer that
// hangs on a lock the faulting code holds (the process heap) or that other
// threads keep from it (the loader lock, which every new thread and every
// module lookup needs): the faulting thread then ends the report with that
// line and tells the user itself.
constexpr DWORD kWriteBoundMs = kReportBoundMs + 5000;
// How long the box may take to appear once the report is written.
constexpr DWORD kShowBoundMs = 5000;
constexpr DWORD kPollMs = 50;

// What the report thread is doing, for the faulting thread that waits; the
// thread that moves it from kWriting is the one that tells the user.
enum Phase : LONG { kWriting, kTelling, kTakenOver };
volatile LONG g_phase = kWriting;

// The report file for the faulting thread, should it take the report over:
// the path, then a handle of its own (which the writer never closes), set by
// the writer once the file is open. The gate keeps the writer out of the file
// once it is taken over.
char g_takeoverPath[MAX_PATH + 16];
HANDLE volatile g_takeoverFile = nullptr;
volatile LONG g_fileGate = kGateOpen;

// One report per process: a second thread that faults meanwhile waits for
// the end of the process; a fault of the writer itself ends it at once.
LONG g_reportInProgress = 0;
DWORD g_writerThread = 0;
DWORD g_exitCode = 0;
ExguardNotifier g_notifier = nullptr;

// The faulting thread hands over to the report thread on this stack: after a
// stack overflow its own has a page or two left, too little to start a thread.
// When the faulting thread must write the report itself, it does so here.
alignas(16) unsigned char g_handoverStack[256 * 1024];

struct ReportJob {
  EXCEPTION_POINTERS* pointers;
  DWORD faultingThread;
};

int __stdcall ShowMessageBox(const char* text, const char* caption) {
  return MessageBoxA(nullptr, text, caption, MB_TOPMOST | MB_ICONWARNING);
}

HANDLE CreateFileFor(const char* path) {
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The report file: except.log in the current folder, else in the temporary
// folder (path then names it in full); INVALID_HANDLE_VALUE when neither can
// be created.
HANDLE OpenReportFile(char* path, size_t size) {
  std::snprintf(path, size, "%s", kReportName);
  HANDLE file = CreateFileFor(path);
  if (file != INVALID_HANDLE_VALUE) return file;
  char folder[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
  std::snprintf(path, size, "%s%s", folder, kReportName);
  return CreateFileFor(path);
}

void TellUser(const char* reportPath) {
  char text[MAX_PATH + 512];
  ComposeNotice(reportPath, text, sizeof text);
  ExguardNotifier notify = g_notifier ? g_notifier : ShowMessageBox;
  notify(text, ProgramPath());
}

// Ends the process at once: after a crash no module's clean-up is run, as
// it may need a lock that the faulting code left taken.
[[noreturn]] void EndProcess() {
  TerminateProcess(GetCurrentProcess(), g_exitCode);
  ExitProcess(g_exitCode);
}

DWORD WINAPI ReportThread(void* parameter) {
  const ReportJob& job = *static_cast<ReportJob*>(parameter);
  g_writerThread = GetCurrentThreadId();
  char path[MAX_PATH + 16];
  bool written = false;
  HANDLE handle = OpenReportFile(path, sizeof path);
  if (handle != INVALID_HANDLE_VALUE) {
    HANDLE own = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      std::memcpy(g_takeoverPath, path, sizeof g_takeoverPath);
      InterlockedExchangePointer(&g_takeoverFile, own);
    }
    ReportFile file(handle);
    file.SetGate(&g_fileGate);
    WriteReport(file, job.pointers, job.faultingThread, g_writerThread);
    file.Flush();
    written = !file.Failed();
  }
  // Too late: the faulting thread has told the user and ends the process.
  if (InterlockedCompareExchange(&g_phase, kTelling, kWriting) != kWriting)
    for (;;) Sleep(INFINITE);
  TellUser(written ? path : nullptr);
  EndProcess();
}

}  // namespace

void ComposeNotice(const char* reportPath, char* text, size_t size) {
  if (!reportPath) {
    std::snprintf(text, size,
                  "The application has generated an exception.\nNo debug log could be written.\n"
                  "Please press OK to end the process");
    return;
  }
  std::snprintf(text, size,
                "The application has generated an exception.\nThe debug log has been written to '%s'.\n"
                "Please send it to the application author to help to improve the application.\n"
                "Please press OK to end the process",
                reportPath);
}

void SetNotifier(ExguardNotifier notifier) { g_notifier = notifier; }

namespace {

ReportJob g_job;

// True when this thread holds the loader lock, as after a fault in a module's
// start-up code. No other thread can then start, load a module or name one
// (all of which the report does), as the lock is never released.
bool HoldsLoaderLock() {
  // The process environment block, read from the thread's own block (the
  // platform's inline reader trips a false array-bounds warning).
  const unsigned char* peb = nullptr;
#ifdef _WIN64
  constexpr size_t kLoaderLockInPeb = 0x110;
  __asm__("movq %%gs:0x60, %0" : "=r"(peb));
#else
  constexpr size_t kLoaderLockInPeb = 0xA0;
  __asm__("movl %%fs:0x30, %0" : "=r"(peb));
#endif
  const RTL_CRITICAL_SECTION* lock = nullptr;
  if (peb) std::memcpy(&lock, peb + kLoaderLockInPeb, sizeof lock);
  return lock && reinterpret_cast<uintptr_t>(lock->OwningThread) == GetCurrentThreadId();
}

BOOL CALLBACK FindVisible(HWND window, LPARAM found) {
  if (!IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool ShowsAWindow(DWORD threadId) {
  bool found = false;
  EnumThreadWindows(threadId, FindVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Ends the report of a writer that has not come back in time with the line
// that says it was cut, tells the user and ends the process.
[[noreturn]] void TakeOverReport() {
  CloseGate(&g_fileGate);
  HANDLE own = InterlockedCompareExchangePointer(&g_takeoverFile, nullptr, nullptr);
  if (own) {
    ReportFile file(own);
    if (!CutLineWritten()) WriteCutLine(file, kReportBoundMs);
  }
  TellUser(own ? g_takeoverPath : nullptr);
  EndProcess();
}

// Waits for the report thread, which ends the process once the user has
// answered the box; takes the report over when it is not written in time,
// and ends the process when the box does not appear in time.
[[noreturn]] void AwaitReport(HANDLE thread, DWORD threadId) {
  LONG seen = kWriting;
  DWORD since = GetTickCount();
  while (WaitForSingleObject(thread, kPollMs) == WAIT_TIMEOUT) {
    const LONG phase = g_phase;
    if (phase != seen) {
      seen = phase;
      since = GetTickCount();
    }
    if (seen == kTelling && ShowsAWindow(threadId)) {
      WaitForSingleObject(thread, INFINITE);  // the user reads the box
      break;
    }
    if (seen == kWriting && GetTickCount() - since >= kWriteBoundMs) {
      if (InterlockedCompareExchange(&g_phase, kTakenOver, kWriting) == kWriting) TakeOverReport();
      continue;  // the writer has just begun to tell
    }
    if (seen == kTelling && GetTickCount() - since >= kShowBoundMs) break;
  }
  EndProcess();
}

// The code the process ends with; the pointers are copied before they are
// followed, as they come from the faulting code.
DWORD ExceptionCode(const EXCEPTION_POINTERS* pointers) {
  EXCEPTION_POINTERS given{};
  DWORD code = 0;
  if (!pointers || !ReadMemory(reinterpret_cast<uintptr_t>(pointers), &given, sizeof given) || !given.ExceptionRecord ||
      !ReadMemory(reinterpret_cast<uintptr_t>(given.ExceptionRecord) + offsetof(EXCEPTION_RECORD, ExceptionCode), &code,
                  sizeof code))
    return 0;
  return code;
}

// Starts the report thread and waits for it; writes the report on this
// thread where no other could.
[[noreturn]] void HandOver() {
  g_exitCode = ExceptionCode(g_job.pointers);
  DWORD threadId = 0;
  HANDLE thread = HoldsLoaderLock() ? nullptr : CreateThread(nullptr, 0, ReportThread, &g_job, 0, &threadId);
  if (!thread) ReportThread(&g_job);
  AwaitReport(thread, threadId);
}

[[noreturn]] void HandOverOnOwnStack() {
  unsigned char* top = g_handoverStack + sizeof g_handoverStack - 64;
#if defined(__x86_64__)
  __asm__ volatile("mov %0, %%rsp\n\tsub $32, %%rsp\n\tcall *%1" : : "r"(top), "r"(&HandOver) : "memory");
#elif defined(__i386__)
  __asm__ volatile("mov %0, %%esp\n\tcall *%1" : : "r"(top), "r"(&HandOver) : "memory");
#else
  HandOver();
#endif
  __builtin_unreachable();
}

}  // namespace

void RunCrashReport(EXCEPTION_POINTERS* pointers) {
  if (InterlockedCompareExchange(&g_reportInProgress, 1, 0) != 0) {
    if (GetCurrentThreadId() == g_writerThread) TerminateProcess(GetCurrentProcess(), g_exitCode);
    for (;;) Sleep(INFINITE);
  }
  // The report, the box and the end of the process run on a fresh thread
  // with a normal stack, whatever is left of the faulting thread's.
  g_job = ReportJob{pointers, GetCurrentThreadId()};
  HandOverOnOwnStack();
}

}  // namespace exguard
