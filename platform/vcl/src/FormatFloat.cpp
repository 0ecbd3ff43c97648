/*
 * Formats a double by a pattern of sections split at ';', for positive, negative and zero values.
 * FormatFloat picks the section that fits the sign, expands the value into its exact decimal
 * digits and rounds those as text, so binary arithmetic adds no error. Rounding comes before the
 * zero test and the minus sign, because both depend on the digits that will be shown. Render then
 * joins prefix, digits, global separators and suffix.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vcl/SysUtils.h"

namespace {

// The exact decimal digits of a finite non-negative double: integer digits
// and fraction digits (no rounding anywhere).
struct ExactDecimal {
  AnsiString intDigits;
  AnsiString fracDigits;
};

ExactDecimal ExactDigits(double v) {
  int exp2 = 0;
  const double m = std::frexp(v, &exp2);  // v = m * 2^exp2, 0.5 <= m < 1
  // Scaling by 2^53 turns the 53-bit mantissa into a whole number without loss; lowering exp2 by
  // 53 keeps v equal to mant * 2^exp2.
  uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 53));
  exp2 -= 53;
  // Decimal digits, most significant first, with a decimal point position.
  std::vector<int> digits;
  for (AnsiString s = std::to_string(mant); char c : s) digits.push_back(c - '0');
  size_t intLen = digits.size();
  for (; exp2 > 0; --exp2) {  // times two
    int carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
      const int d = digits[i] * 2 + carry;
      digits[i] = d % 10;
      carry = d / 10;
    }
    if (carry) {
      digits.insert(digits.begin(), carry);
      ++intLen;
    }
  }
  // Digits past intLen form the fraction: 5 halved becomes 2, 5, read as 2.5. The 0 pushed first
  // takes the last remainder, so nothing is cut off.
  for (; exp2 < 0; ++exp2) {  // halves: each adds at most one digit
    digits.push_back(0);
    int rem = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
      const int d = rem * 10 + digits[i];
      digits[i] = d / 2;
      rem = d % 2;
    }
  }
  ExactDecimal r;
  for (size_t i = 0; i < digits.size(); ++i)
    (i < intLen ? r.intDigits : r.fracDigits) += static_cast<char>('0' + digits[i]);
  const size_t nz = r.intDigits.find_first_not_of('0');
  r.intDigits = nz == AnsiString::npos ? "" : r.intDigits.substr(nz);
  return r;
}

// Rounds to `decimals` fraction digits, halves away from zero.
ExactDecimal RoundDecimal(ExactDecimal d, size_t decimals) {
  // Padding makes sure the deciding digit at index decimals exists. With two decimals 0.125 gives
  // 0.13, but 1.005 gives 1.00 because its stored value lies slightly below.
  d.fracDigits.resize(std::max(d.fracDigits.size(), decimals + 1), '0');
  const bool up = d.fracDigits[decimals] >= '5';
  d.fracDigits.resize(decimals);
  if (!up) return d;
  AnsiString all = d.intDigits + d.fracDigits;
  size_t i = all.size();
  while (i > 0 && all[i - 1] == '9') all[--i] = '0';
  // The carry ran past the first digit: 9.96 to one decimal goes from 99 to 00 to 100, split again
  // as 10 and 0.
  if (i == 0) all.insert(all.begin(), '1');
  else ++all[i - 1];
  const size_t intLen = all.size() - decimals;
  d.intDigits = all.substr(0, intLen);
  d.fracDigits = all.substr(intLen);
  return d;
}

// What one section asks for: "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and thousands set.
struct Section {
  AnsiString prefix, suffix;
  size_t minInt = 0;
  size_t minDec = 0, maxDec = 0;
  bool thousands = false;
  bool hasDigits = false;
};

// Splits the format at unquoted ';'.
std::vector<AnsiString> SplitSections(const AnsiString& f) {
  std::vector<AnsiString> out(1);
  char quote = 0;
  for (char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    // Quotes are kept because ParseSection needs them to tell literals from placeholders.
    out.back() += c;
  }
  return out;
}

Section ParseSection(const AnsiString& f) {
  Section s;
  bool inDigits = false, afterDigits = false, afterPoint = false;
  size_t decCount = 0;
  bool zeroSeenInInt = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    const bool placeholder = c == '0' || c == '#' || c == '.' || c == ',';
    if (placeholder && !afterDigits) {
      inDigits = true;
      s.hasDigits = s.hasDigits || c == '0' || c == '#';
      if (c == '.') {
        afterPoint = true;
      } else if (c == ',') {
        if (!afterPoint) s.thousands = true;
      } else if (afterPoint) {
        ++decCount;
        if (c == '0') s.minDec = decCount;
      } else if (c == '0' || zeroSeenInInt) {
        // A '#' counts only after a '0', so "#0##" asks for at least three digits.
        zeroSeenInInt = true;
        if (c == '0' || c == '#') ++s.minInt;
      }
      continue;
    }
    // The first literal after the digits ends the number; later placeholders become suffix text.
    if (inDigits) afterDigits = true;
    AnsiString& out = afterDigits ? s.suffix : s.prefix;
    if (c == '"' || c == '\'') {
      const size_t end = f.find(c, i + 1);
      out += f.substr(i + 1, (end == AnsiString::npos ? f.size() : end) - i - 1);
      i = end == AnsiString::npos ? f.size() : end;
    } else {
      out += c;
    }
  }
  s.maxDec = decCount;
  return s;
}

AnsiString Group(const AnsiString& digits) {
  AnsiString out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts from the right: 1234567 breaks before 2 and 5, where 6 and 3 digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ThousandSeparator;
    out += digits[i];
  }
  return out;
}

AnsiString Render(const Section& s, const ExactDecimal& d) {
  AnsiString intPart = d.intDigits;
  if (intPart.size() < s.minInt) intPart.insert(0, s.minInt - intPart.size(), '0');
  // Grouping follows padding, so with ',' as separator 5 under "0,000" becomes 0005, then 0,005.
  if (s.thousands) intPart = Group(intPart);
  AnsiString frac = d.fracDigits;
  while (frac.size() > s.minDec && frac.back() == '0') frac.pop_back();
  AnsiString out = s.prefix + intPart;
  if (!frac.empty()) out += DecimalSeparator + frac;
  return out + s.suffix;
}

bool IsZero(const ExactDecimal& d) {
  return d.intDigits.find_first_not_of('0') == AnsiString::npos &&
         d.fracDigits.find_first_not_of('0') == AnsiString::npos;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& Format, double Value) {
  if (Format.empty() || !std::isfinite(Value)) return FloatToStr(Value);
  const std::vector<AnsiString> sections = SplitSections(Format);
  const bool negative = std::signbit(Value) && Value != 0;
  const Section main = ParseSection(sections[0]);
  Section use = main;
  bool ownSign = false;
  // A negative section brings its own sign text, such as brackets; an empty one falls back to the
  // first section with '-' added.
  if (negative && sections.size() > 1 && !sections[1].empty()) {
    use = ParseSection(sections[1]);
    ownSign = true;
  }
  if (!use.hasDigits) return use.prefix + use.suffix;
  const ExactDecimal rounded = RoundDecimal(ExactDigits(std::fabs(Value)), use.maxDec);
  if (IsZero(rounded) && sections.size() > 2 && !sections[2].empty()) {
    const Section zero = ParseSection(sections[2]);
    return zero.hasDigits ? Render(zero, RoundDecimal(ExactDigits(0), zero.maxDec)) : zero.prefix + zero.suffix;
  }
  AnsiString text = Render(use, rounded);
  // -0.004 under "0.00" rounds to zero and shows no minus.
  if (negative && !ownSign && !IsZero(rounded)) text.insert(text.begin(), '-');
  return text;
}
