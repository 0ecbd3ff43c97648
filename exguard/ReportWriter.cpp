#include "ReportWriter.h"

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

}  // namespace

void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread) {
  if (!Readable(pointers)) pointers = nullptr;
  WriteHeader(file);
  WriteSystemSection(file);
  file.Flush();
  WriteMemorySection(file);
  WriteDiskSection(file);
  file.Flush();
  WriteModuleSection(file);
  file.Flush();
  if (pointers && pointers->ExceptionRecord) {
    WriteExceptionRecord(file, pointers->ExceptionRecord);
    file.Flush();
  }
  if (pointers && Readable(pointers->ContextRecord)) WriteContext(file, pointers->ContextRecord);
  WriteThreadList(file, faultingThread, writerThread);
  file.Flush();
}

}  // namespace exguard
