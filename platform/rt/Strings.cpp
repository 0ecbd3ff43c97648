#include <cstdlib>
#include <cstring>

#include "ovk751rt.h"

size_t StringLength(const char* s) { return s ? std::strlen(s) : 0; }

char* StringCopy(char* dst, const char* src) {
  return std::strcpy(dst, src ? src : "");
}

char* StringDuplicate(const char* s) {
  const size_t n = StringLength(s) + 1;
  auto copy = static_cast<char*>(MemoryAlloc(n));
  std::memcpy(copy, s ? s : "", n);
  return copy;
}

int StringCompare(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// ASCII only: device paths and serial numbers are compared with it.
int StringCompareI(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb || ca == 0) return ca - cb;
  }
}

double StringToDouble(const char* s) { return s ? std::strtod(s, nullptr) : 0.0; }
