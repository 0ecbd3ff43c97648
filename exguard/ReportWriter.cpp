#include "ReportWriter.h"

#include "AddressDescription.h"
#include "FaultSections.h"
#include "MemoryProbe.h"
#include "SystemSections.h"
#include "ovk_abi.h"

namespace exguard {

OVK_LAYOUT32(sizeof(CONTEXT) == 716);

namespace {

// The pointers come from the faulting code (or CreateReport's caller): what
// they point to is copied, and the copy described.
template <class T>
bool Copy(const T* p, T& copy) {
  return p && ReadMemory(reinterpret_cast<uintptr_t>(p), &copy, sizeof copy);
}

SectionMark g_mark = nullptr;

// The report being written: when it began, its bound, and whether it was
// cut. Only the report's writer touches them, one report at a time.
DWORD g_reportStart = 0;
DWORD g_reportBound = kReportBoundMs;
bool g_reportCut = false;
// Set by the writer once the cut line has been flushed (after, not before:
// a takeover at that very moment then writes the line twice, never not at
// all); read by a thread that takes the report over.
volatile LONG g_cutLineWritten = 0;

}  // namespace

void WriteCutLine(ReportFile& file, DWORD boundMs) {
  file.Print("\n\nThe report was cut here: writing it took longer than %lu seconds.\n",
             static_cast<unsigned long>(boundMs / 1000));
  file.Flush();
}

bool CutLineWritten() { return InterlockedCompareExchange(&g_cutLineWritten, 0, 0) != 0; }

bool ReportCut(ReportFile& file) {
  if (g_reportCut) return true;
  if (GetTickCount() - g_reportStart < g_reportBound) return false;
  g_reportCut = true;
  WriteCutLine(file, g_reportBound);
  InterlockedExchange(&g_cutLineWritten, 1);
  return true;
}

void SetSectionMark(SectionMark mark) { g_mark = mark; }

void MarkSection(const char* section) {
  if (g_mark) g_mark(section);
}

void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread,
                 DWORD boundMs) {
  g_reportStart = GetTickCount();
  g_reportBound = boundMs;
  g_reportCut = false;
  InterlockedExchange(&g_cutLineWritten, 0);
  EXCEPTION_POINTERS given{};
  if (!Copy(pointers, given)) given = EXCEPTION_POINTERS{};
  // What is read of a module serves every address of the report.
  DescriptionCache modules;
  MarkSection("system");
  // The header needs no lock another thread may keep (the program's path was
  // taken at load), so it reaches the file before the samples, which may.
  WriteHeader(file);
  file.Flush();
  BeginThreadSamples(faultingThread, writerThread);
  WriteSystemSection(file);
  file.Flush();
  MarkSection("memory");
  WriteMemorySection(file);
  MarkSection("disks");
  WriteDiskSection(file);
  file.Flush();
  if (!ReportCut(file)) {
    MarkSection("modules");
    WriteModuleSection(file);
    file.Flush();
  }
  if (given.ExceptionRecord && !ReportCut(file)) {
    MarkSection("exception");
    WriteExceptionRecord(file, given.ExceptionRecord);
    file.Flush();
  }
  alignas(16) CONTEXT context;
  if (!ReportCut(file) && Copy(given.ContextRecord, context)) WriteContext(file, &context);
  // Also after a cut: the thread list ends the samples begun above.
  WriteThreadList(file, faultingThread, writerThread);
  file.Flush();
}

}  // namespace exguard
