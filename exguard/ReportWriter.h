#pragma once
#include <windows.h>

#include "ReportFile.h"

namespace exguard {

// How long a report may take. A process with many threads, or whose threads
// keep the system busy, could keep the report writing far longer than the
// user waits for a crashed program: once the bound has passed the report
// ends, with a line that says it was cut, and the user is told.
inline constexpr DWORD kReportBoundMs = 10000;

// The whole report in file order. faultingThread is labelled as the current
// thread; writerThread (when the report is written on a thread of its own)
// is left out of the thread list.
void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread,
                 DWORD boundMs = kReportBoundMs);

// True once the report being written has taken its bound; the first call
// that finds so ends the report with the line that says it was cut. The
// sections ask between the parts they write.
bool ReportCut(ReportFile& file);

// The line that ends a cut report, for a report cut at boundMs.
void WriteCutLine(ReportFile& file, DWORD boundMs);

// True once the report being written has its cut line in its file: for a
// thread that takes the report over from a writer that does not come back.
bool CutLineWritten();

// A clock for measuring the report: called with a section's name as the
// section begins. None is set in a shipped program.
using SectionMark = void (*)(const char* section);
void SetSectionMark(SectionMark mark);
void MarkSection(const char* section);

}  // namespace exguard
