#pragma once
// Expected texts of the report, with addresses in its pointer format.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ReportFile.h"

inline std::string Ptr(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", exguard::kPointerDigits, static_cast<unsigned long long>(value));
  return text;
}

inline std::string PtrLower(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llx", exguard::kPointerDigits, static_cast<unsigned long long>(value));
  return text;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A C function's name as the COFF symbol table holds it: 32-bit names carry
// a leading underscore, 64-bit names none.
inline std::string CSymbol(const std::string& name) { return (sizeof(void*) == 4 ? "_" : "") + name; }
