#pragma once
// What a program may use of the crash report library exguard.dll, which it
// loads by name ("exguard.dll"); loading it is enough for the crash report.
#include <windows.h>

#include <cstdlib>
#include <exception>

extern "C" {

// Exported by name and as ordinal 1: writes except.log for the given
// exception pointers and ends the process with the exception's code.
typedef void(__stdcall* ExguardCreateReportFn)(EXCEPTION_POINTERS* pointers);

// Exported by name ("SetReportNotifier"): replaces the message box that tells
// the user where the report is (tests answer it; nullptr restores the box).
// The notifier runs after the report is closed; its result is ignored.
typedef int(__stdcall* ExguardNotifier)(const char* text, const char* caption);
typedef void(__stdcall* ExguardSetNotifierFn)(ExguardNotifier notifier);

}  // extern "C"

// Code of the structured exception that stands for an uncaught C++
// exception (the letters "CPP").
inline constexpr DWORD kExguardUncaughtCppException = 0xE0435050;

// A C++ exception that nobody catches ends in std::terminate, which never
// reaches an unhandled-exception filter. Each module has its own C++ runtime,
// so the program installs this in its own runtime: terminate then raises a
// non-continuable structured exception, which the crash report catches.
inline void ExguardRaiseOnTerminate() {
  std::set_terminate([] {
    RaiseException(kExguardUncaughtCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();
  });
}
