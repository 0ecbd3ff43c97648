// The library's entry points: the filter is installed while the library is
// attached to the process.
#include <windows.h>

#include "CrashReporter.h"
#include "ProgramPath.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter = nullptr;

LONG WINAPI WriteCrashReport(EXCEPTION_POINTERS* pointers) { exguard::RunCrashReport(pointers); }

}  // namespace

extern "C" {

void __stdcall CreateReport(EXCEPTION_POINTERS* pointers) { exguard::RunCrashReport(pointers); }

void __stdcall SetReportNotifier(ExguardNotifier notifier) { exguard::SetNotifier(notifier); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    exguard::RememberProgramPath();
    PreviousFilter = SetUnhandledExceptionFilter(WriteCrashReport);
  }
  if (reason == DLL_PROCESS_DETACH) SetUnhandledExceptionFilter(PreviousFilter);
  return TRUE;
}

}  // extern "C"
