#include "ReportWriter.h"

#include "AddressDescription.h"
#include "FaultSections.h"
#include "MemoryProbe.h"
#include "SystemSections.h"
#include "ovk_abi.h"

namespace exguard {

OVK_LAYOUT32(sizeof(CONTEXT) == 716);

namespace {

// The pointers come from the faulting code (or CreateReport's caller): each
// is tested before it is followed.
template <class T>
bool Readable(const T* p) {
  return p && IsReadable(reinterpret_cast<uintptr_t>(p), sizeof *p);
}

SectionMark g_mark = nullptr;

}  // namespace

void SetSectionMark(SectionMark mark) { g_mark = mark; }

void MarkSection(const char* section) {
  if (g_mark) g_mark(section);
}

void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread) {
  if (!Readable(pointers)) pointers = nullptr;
  // What is read of a module serves every address of the report.
  DescriptionCache modules;
  BeginThreadSamples(faultingThread, writerThread);
  MarkSection("system");
  WriteHeader(file);
  WriteSystemSection(file);
  file.Flush();
  MarkSection("memory");
  WriteMemorySection(file);
  MarkSection("disks");
  WriteDiskSection(file);
  file.Flush();
  MarkSection("modules");
  WriteModuleSection(file);
  file.Flush();
  if (pointers && pointers->ExceptionRecord) {
    MarkSection("exception");
    WriteExceptionRecord(file, pointers->ExceptionRecord);
    file.Flush();
  }
  if (pointers && Readable(pointers->ContextRecord)) WriteContext(file, pointers->ContextRecord);
  WriteThreadList(file, faultingThread, writerThread);
  file.Flush();
}

}  // namespace exguard
