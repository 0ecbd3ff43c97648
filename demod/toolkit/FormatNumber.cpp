#include "FormatNumber.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>

char DecimalSeparator = '.';

char LocaleDecimalSeparator() {
  char buffer[2] = {};
  if (!GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, buffer, sizeof buffer) || !buffer[0]) return '.';
  return buffer[0];
}

namespace {

// No conversion writes more than this, whatever width or precision it names.
constexpr int kMaxConversion = 16383;

struct Spec {
  bool plus = false, space = false, zero = false;
  bool hasWidth = false;
  int width = 0;
  int precision = 6;
  char modifier = 0;  // 0, 'h', 'l' or 'L'
};

// The text of one float conversion, cut at kMaxConversion characters.
class Conversion {
 public:
  bool Full() const { return n_ >= kMaxConversion; }
  void Put(char c) {
    if (!Full()) buffer_[n_++] = c;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  // Drops trailing zeros of a fraction, and the separator when it is left last.
  void TrimFraction(int separatorAt) {
    while (n_ > separatorAt + 1 && buffer_[n_ - 1] == '0') --n_;
    if (n_ == separatorAt + 1) n_ = separatorAt;
  }
  int Length() const { return n_; }
  void AppendTo(KQString* text) const {
    buffer_[n_] = '\0';
    KQString_Add_String(text, buffer_);
  }

 private:
  mutable char buffer_[kMaxConversion + 1];
  int n_ = 0;
};

// A digit from a quotient that rounding may have put just outside 0..9.
int DigitOf(long double q) { return std::clamp(static_cast<int>(q), 0, 9); }

// f (trim = false) and g (trim = true) with the formatter's own rounding and
// digit extraction.
void PutFloat(Conversion& out, long double v, const Spec& spec, bool trim) {
  if (std::isnan(v)) return out.Put("nan");
  if (v < 0) {
    out.Put('-');
    v = -v;
  } else if (spec.plus) {
    out.Put('+');
  } else if (spec.space) {
    out.Put(' ');
  }
  if (std::isinf(v)) return out.Put("inf");
  const int p = spec.precision;
  v += 0.5L * std::pow(10.0L, static_cast<long double>(-p));

  int k = std::max(Log10_F80_I32(v), 0);
  long double scale = std::pow(10.0L, static_cast<long double>(k));
  if (v / scale >= 10) {
    scale *= 10;
    ++k;
  } else if (k != 0 && v / scale < 1) {
    scale /= 10;
    --k;
  }
  for (int i = 0; i <= k && !out.Full(); ++i) {
    const int d = DigitOf(v / scale);
    out.Put(static_cast<char>('0' + d));
    v -= d * scale;
    scale *= 0.1L;
  }

  if (p <= 0 || (trim && v == 0)) return;
  const int separatorAt = out.Length();
  out.Put(DecimalSeparator);
  for (int i = 0; i < p && !out.Full(); ++i) {
    if (trim && v == 0) break;
    v *= 10;
    const int d = DigitOf(v);
    out.Put(static_cast<char>('0' + d));
    v -= d;
  }
  if (trim) out.TrimFraction(separatorAt);
}

// d and X: the runtime writes the digits; a width without the zero flag pads
// with spaces in front.
void PutInteger(KQString* text, int64_t value, bool wide, int base, const Spec& spec) {
  const uint32_t start = text->length;
  const int minDigits = spec.hasWidth && spec.zero ? spec.width : 0;
  if (wide) KQString_Add_Integer64(text, value, base, minDigits);
  else KQString_Add_Integer(text, static_cast<int32_t>(value), base, minDigits);
  if (!spec.hasWidth || spec.zero) return;
  for (int n = static_cast<int>(text->length - start); n < spec.width; ++n) KQString_Insert_Character(text, start, ' ');
}

// Reads a decimal number, kept within the conversion limit.
int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') n = std::min(n * 10 + (*p++ - '0'), kMaxConversion);
  return n;
}

}  // namespace

KQString* FormatNumberV(KQString* text, const char* format, va_list args) {
  if (!format) return text;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      KQString_Add_Character(text, *p++);
      continue;
    }
    ++p;
    Spec spec;
    for (;; ++p) {
      if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '0') spec.zero = true;
      else if (*p != '-' && *p != '#') break;
    }
    if (*p == '*') {
      spec.hasWidth = true;
      spec.width = std::clamp(va_arg(args, int), 0, kMaxConversion);
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      spec.hasWidth = true;
      spec.width = ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        spec.precision = std::clamp(va_arg(args, int), 0, kMaxConversion);
        ++p;
      } else {
        spec.precision = ReadNumber(p);
      }
    }
    if (*p == 'h' || *p == 'l' || *p == 'L') spec.modifier = *p++;
    const char conversion = *p;
    if (!conversion) break;  // a format that ends inside a conversion ends the output
    ++p;
    switch (conversion) {
      case '%': KQString_Add_Character(text, '%'); break;
      case 'd':
      case 'X': {
        const bool wide = spec.modifier == 'l';
        const int64_t value = wide ? va_arg(args, long long) : va_arg(args, int);
        PutInteger(text, value, wide, conversion == 'X' ? 16 : 10, spec);
        break;
      }
      case 'c': KQString_Add_Character(text, static_cast<char>(va_arg(args, int))); break;
      case 's': KQString_Add_String(text, va_arg(args, const char*)); break;
      case 'f':
      case 'g': {
        long double value = 0;
        if (spec.modifier == 'l') value = va_arg(args, double);
        else if (spec.modifier == 'L') value = va_arg(args, long double);
        Conversion out;
        PutFloat(out, value, spec, conversion == 'g');
        out.AppendTo(text);
        break;
      }
      default: break;  // unknown conversions write nothing and take no argument
    }
  }
  return text;
}

KQString* FormatNumber(KQString* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatNumberV(text, format, args);
  va_end(args);
  return text;
}

int32_t FindNoCase(const char* text, const char* pattern) {
  if (!text || !*text || !pattern) return -1;
  for (const char* start = text; *start; ++start) {
    const char* t = start;
    const char* q = pattern;
    while (*q && *t && std::toupper(static_cast<unsigned char>(*t)) == std::toupper(static_cast<unsigned char>(*q))) {
      ++t;
      ++q;
    }
    if (!*q) return static_cast<int32_t>(start - text);
  }
  return -1;
}
