#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "ovk751rt.h"

size_t StringLength(const char* s) { return s ? std::strlen(s) : 0; }

char* StringCopy(char* dst, const char* src) { return std::strcpy(dst, src ? src : ""); }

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

namespace {

// The thread locale's decimal separator: the numeric fields of the plug-in
// write it, so the parser must take it back.
char LocaleDecimalSeparator() {
  char sep[8] = {};
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, sep, sizeof sep) < 2) return '.';
  return sep[0];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The accepted part is copied in the C form ('.' as separator) and converted
// without any locale, so neither the thread's nor the C runtime's locale can
// change the result.
double StringToDouble(const char* s) {
  if (!s) return 0.0;
  const char localeSep = LocaleDecimalSeparator();
  while (*s == ' ' || *s == '\t') ++s;
  std::string c;
  if (*s == '-' || *s == '+') c += *s++;
  bool digits = false;
  for (; IsDigit(*s); ++s, digits = true) c += *s;
  if (*s == '.' || *s == localeSep) {
    c += '.';
    for (++s; IsDigit(*s); ++s, digits = true) c += *s;
  }
  if (!digits) return 0.0;
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    std::string exp = "e";
    if (*e == '-' || *e == '+') exp += *e++;
    if (IsDigit(*e)) {
      for (; IsDigit(*e); ++e) exp += *e;
      c += exp;
    }
  }
  double value = 0.0;
  const char* first = c.data() + (c[0] == '+' ? 1 : 0);
  if (std::from_chars(first, c.data() + c.size(), value).ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the limit it ran into.
    const bool tiny = c.find("e-") != std::string::npos;
    value = tiny ? 0.0 : HUGE_VAL;
    if (c[0] == '-') value = -value;
  }
  return value;
}
