#pragma once
// What happens on a crash: the report on a thread of its own, the box that
// tells the user, and the end of the process.
#include <windows.h>

#include "exguard.h"

namespace exguard {

// Writes the report for pointers, tells the user and ends the process with
// the exception's code. Never returns.
[[noreturn]] void RunCrashReport(EXCEPTION_POINTERS* pointers);

// The function that tells the user; nullptr restores the message box.
void SetNotifier(ExguardNotifier notifier);

// The text of the box: the report's path as written, or none at all.
// text needs MAX_PATH + 512 characters.
void ComposeNotice(const char* reportPath, char* text, size_t size);

}  // namespace exguard
