#include "ReportWriter.h"

#include "FaultSections.h"
#include "SystemSections.h"
#include "ovk_abi.h"

namespace exguard {

OVK_LAYOUT32(sizeof(CONTEXT) == 716);

void WriteReport(ReportFile& file, const EXCEPTION_POINTERS* pointers, DWORD faultingThread, DWORD writerThread) {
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
  if (pointers && pointers->ContextRecord) WriteContext(file, pointers->ContextRecord);
  WriteThreadList(file, faultingThread, writerThread);
  file.Flush();
}

}  // namespace exguard
