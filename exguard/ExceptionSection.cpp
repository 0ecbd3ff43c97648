#include <cstddef>

#include "FaultSections.h"
#include "MemoryProbe.h"

namespace exguard {
namespace {

// Nested records come from the system; a few levels are all it ever links.
constexpr int kMaxNestedRecords = 16;

// The fixed part of a record, up to its parameters.
constexpr size_t kRecordHead = offsetof(EXCEPTION_RECORD, ExceptionInformation);

}  // namespace

const char* ExceptionName(DWORD code) {
  switch (code) {
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003: return "EXCEPTION_BREAKPOINT";
    case 0x80000004: return "EXCEPTION_SINGLE_STEP";
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
    default: return nullptr;
  }
}

void WriteExceptionRecord(ReportFile& file, const EXCEPTION_RECORD* record) {
  // The records and their links come from the faulting code: each is copied
  // before it is described, and a record that cannot be read is left out,
  // with the rest of the chain.
  for (int level = 0; record && level < kMaxNestedRecords; ++level) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    EXCEPTION_RECORD copy{};
    if (!ReadMemory(at, &copy, kRecordHead)) break;
    if (level > 0) file.Write("\nAssociated\n");
    const char* state = (copy.ExceptionFlags & EXCEPTION_NONCONTINUABLE) ? "Non continuable" : "Continuable";
    if (const char* name = ExceptionName(copy.ExceptionCode)) file.Print("%s %s\n", name, state);
    else file.Print("%08lx %s\n", copy.ExceptionCode, state);
    file.Write("Address: 0x");
    file.Pointer(reinterpret_cast<uintptr_t>(copy.ExceptionAddress));
    file.Write("\n");
    DWORD count = copy.NumberParameters;
    if (count > EXCEPTION_MAXIMUM_PARAMETERS) count = EXCEPTION_MAXIMUM_PARAMETERS;
    if (!ReadMemory(at + kRecordHead, copy.ExceptionInformation, count * sizeof(ULONG_PTR))) count = 0;
    if (count > 0) {
      file.Write("Params:  ");
      for (DWORD i = 0; i < count; ++i)
        file.Print("0x%02llx ", static_cast<unsigned long long>(copy.ExceptionInformation[i]));
      file.Write("\n");
    }
    record = copy.ExceptionRecord;
  }
}

}  // namespace exguard
