#pragma once
// What a report is handed for an access violation: its record and a context
// of control and integer registers.
#include <windows.h>

namespace exguardtest {

// Kept in static storage: a CONTEXT is large and wants 16-byte alignment.
inline EXCEPTION_POINTERS* AccessViolationPointers() {
  static EXCEPTION_RECORD record{};
  alignas(16) static CONTEXT context;
  static EXCEPTION_POINTERS pointers{&record, &context};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  return &pointers;
}

}  // namespace exguardtest
