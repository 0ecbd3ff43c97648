/*
 * Converts numbers to and from text and offers trimming and case helpers for ASCII text. The Try
 * functions do the parsing and write their result on success only; the StrTo functions wrap them
 * and either throw EConvertError or return a default. Floating-point text uses DecimalSeparator in
 * both directions.
 */
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

AnsiString IntToStr(int Value) { return std::to_string(Value); }
AnsiString IntToStr(long long Value) { return std::to_string(Value); }

// Digits is a minimum width: 255 with 4 digits gives "00FF", while a longer number is not cut.
AnsiString HexDigits(unsigned long long Value, int Digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", Value);
  AnsiString s = buf;
  if (static_cast<int>(s.size()) < Digits) s.insert(0, static_cast<size_t>(Digits) - s.size(), '0');
  return s;
}

// Accepts surrounding blanks, one sign, and a "$" or "0x" prefix for hexadecimal. A sign or prefix
// with no digit after it is refused.
bool TryStrToInt(const AnsiString& S, int& Value) {
  AnsiString t = Trim(S);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  long long acc = 0;
  for (; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    int d;
    if (std::isdigit(c)) d = c - '0';
    else if (base == 16 && std::isxdigit(c)) d = std::toupper(c) - 'A' + 10;
    else return false;
    acc = acc * base + d;
    // Checked after each digit, so acc is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits, however long the input is.
    if (acc > 0xFFFFFFFFLL) return false;
  }
  if (base == 10) {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (negative ? acc > -static_cast<long long>(INT_MIN) : acc > INT_MAX) return false;
    Value = static_cast<int>(negative ? -acc : acc);
  } else {
    // Hexadecimal covers the whole 32-bit pattern: $FFFFFFFF is -1.
    const int v = static_cast<int>(static_cast<unsigned>(acc));
    Value = negative ? -v : v;
  }
  return true;
}

int StrToInt(const AnsiString& S) {
  int v = 0;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

int StrToIntDef(const AnsiString& S, int Default) {
  int v = 0;
  return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToFloat(const AnsiString& S, double& Value) {
  AnsiString t = Trim(S);
  if (t.empty()) return false;
  // Only the user's separator counts as the decimal point; the C parser
  // wants '.', so the two trade places.
  AnsiString c;
  bool digits = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char ch = t[i];
    const unsigned char u = static_cast<unsigned char>(ch);
    // With ',' as the separator, "1,5" becomes "1.5" for strtod, while a typed "1.5" is refused
    // below.
    if (ch == DecimalSeparator) c += '.';
    else if (std::isdigit(u)) {
      digits = true;
      c += ch;
    } else if (ch == '+' || ch == '-' || ch == 'e' || ch == 'E') c += ch;
    else return false;
  }
  if (!digits) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(c.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1-2" would pass as 1 without the
  // comparison of end.
  if (end != c.c_str() + c.size() || errno == ERANGE || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

double StrToFloat(const AnsiString& S) {
  double v = 0;
  if (!TryStrToFloat(S, v)) throw EConvertError("'" + S + "' is not a valid floating point value");
  return v;
}

// Writes up to 15 significant digits without trailing zeros. The scientific form is taken apart
// and laid out again: 1234.5 prints as 1.23450000000000e+03, leaving digits "12345" and exponent
// 3, so the separator goes after the fourth digit.
AnsiString FloatToStr(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", Value);  // d.dddddddddddddde+XX
  AnsiString s = buf;
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t ePos = s.find('e');
  const int exponent = std::atoi(s.c_str() + ePos + 1);
  AnsiString digits = s.substr(0, 1) + s.substr(2, ePos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  AnsiString out;
  // Plain notation covers exponents -5 to 14. 0.00001 has exponent -5 and gets four zeros between
  // separator and digit; 1e15 falls outside and becomes "1E15".
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out = "0";
      out += DecimalSeparator;
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const size_t intDigits = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        // Zeros dropped above are restored where they hold a place: 1500 has digits "15" and needs
        // four, so two are added.
        out = digits + AnsiString(intDigits - digits.size(), '0');
      } else {
        out = digits.substr(0, intDigits) + DecimalSeparator + digits.substr(intDigits);
      }
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += DecimalSeparator + digits.substr(1);
    out += 'E';
    out += std::to_string(exponent);
  }
  if (negative) out.insert(out.begin(), '-');
  return out;
}

// Control characters count as blanks as well. The unsigned cast keeps bytes from 0x80 up, which
// would be negative where char is signed.
AnsiString TrimLeft(const AnsiString& S) {
  size_t i = 0;
  while (i < S.size() && static_cast<unsigned char>(S[i]) <= ' ') ++i;
  return S.substr(i);
}

AnsiString TrimRight(const AnsiString& S) {
  size_t n = S.size();
  while (n > 0 && static_cast<unsigned char>(S[n - 1]) <= ' ') --n;
  return S.substr(0, n);
}

AnsiString Trim(const AnsiString& S) { return TrimRight(TrimLeft(S)); }

// Changes A to Z only, whatever the locale; other bytes pass through.
AnsiString LowerCase(const AnsiString& S) {
  AnsiString r = S;
  std::transform(r.begin(), r.end(), r.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return r;
}

AnsiString UpperCase(const AnsiString& S) {
  AnsiString r = S;
  std::transform(r.begin(), r.end(), r.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  return r;
}

bool SameText(const AnsiString& A, const AnsiString& B) { return LowerCase(A) == LowerCase(B); }
