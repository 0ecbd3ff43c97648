#pragma once
#include <windows.h>

#include "ReportFile.h"

namespace exguard {

// The whole report in file order. faultingThread is labelled as the current
// thread; writerThread (when the report is written on a thread of its own)
// is left out of the thread list.
void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread);

// A clock for measuring the report: called with a section's name as the
// section begins. None is set in a shipped program.
using SectionMark = void (*)(const char* section);
void SetSectionMark(SectionMark mark);
void MarkSection(const char* section);

}  // namespace exguard
