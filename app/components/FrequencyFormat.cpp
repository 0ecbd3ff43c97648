/*
 * Converts signed hertz counts to text and typed text back to hertz. The unit is chosen first; its
 * power of ten then drives the edit and paint texts, the digit positions and the parsing. The
 * TFixedPoint values take part in arithmetic as 1 for fp1Hz up to 4 for fp1kHz, so the order of
 * that enum matters. Splitting and digit lookup work on the finished paint text and must be given
 * the same unit or resolution it was made with.
 */
#include "FrequencyFormat.h"

#include <cmath>
#include <limits>

#include "vcl/SysUtils.h"

namespace {

constexpr uint64_t kPow10[] = {1,       10,       100,       1000,       10000,       100000,
                               1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000};

// The power of ten of each unit.
int UnitExponent(TFrequencyUnit Unit) {
  // fuHz and fuUndef both give 0, which the callers take as plain hertz.
  switch (Unit) {
    case fukHz: return 3;
    case fuMHz: return 6;
    case fuGHz: return 9;
    default: return 0;
  }
}

// Negating after the cast to unsigned keeps the most negative value defined: it gives 2^63, which
// int64_t cannot hold.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  // A product too large for 64 bits becomes the maximum, so a huge limit still compares as huge
  // instead of wrapping to a small number.
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<uint64_t>::max() : r;
}

AnsiString Digits(uint64_t v, int minWidth) {
  AnsiString s = std::to_string(v);
  if (static_cast<int>(s.size()) < minWidth) s.insert(0, static_cast<size_t>(minWidth) - s.size(), '0');
  return s;
}

// Value / 10^Exp with MinDec..MaxDec fraction digits (MaxDec <= Exp), the
// last digit rounded half away from zero; trailing zeros beyond MinDec go.
AnsiString FormatScaled(int64_t Value, int Exp, int MinDec, int MaxDec) {
  // Working in units of the last shown digit keeps everything in integers. 1234567 with Exp 6 and
  // MaxDec 3 has step 1000, q 1234 and remainder 567; twice that reaches the step, so q becomes
  // 1235 and the text "1.235".
  const uint64_t step = kPow10[Exp - MaxDec];
  uint64_t q = Magnitude(Value) / step;
  if (Magnitude(Value) % step * 2 >= step) ++q;
  const uint64_t unit = kPow10[MaxDec];
  // The padding keeps zeros right after the separator: a fraction of 5 with three decimals must
  // read "005".
  AnsiString frac = MaxDec > 0 ? Digits(q % unit, MaxDec) : AnsiString();
  while (static_cast<int>(frac.size()) > MinDec && frac.back() == '0') frac.pop_back();
  // The sign depends on the rounded q, so a small negative value that rounds to zero shows no
  // minus.
  AnsiString out = q != 0 && Value < 0 ? "-" : "";
  out += std::to_string(q / unit);
  if (!frac.empty()) out += DecimalSeparator + frac;
  return out;
}

// The general float text of Value in the unit.
AnsiString GeneralText(int64_t Value, int Exp) {
  return FloatToStr(static_cast<double>(Value) / static_cast<double>(kPow10[Exp]));
}

}  // namespace

const AnsiString& FrequencyUnitSuffix(TFrequencyUnit Unit) {
  static const AnsiString suffixes[] = {" Hz ", " kHz", " MHz", " GHz", "    "};
  // Values outside the enum fall back to the blank suffix, which keeps the index inside the table.
  return suffixes[Unit >= fuHz && Unit <= fuUndef ? Unit : fuUndef];
}

TFrequencyUnit ChooseFrequencyUnit(int64_t Value, TFrequencyUnit ShowUnit, int64_t HzLimit) {
  if (ShowUnit != fuUndef) return ShowUnit;
  const uint64_t v = Magnitude(Value);
  // A limit of zero or less counts as 1. With 10000, 9999 shows in Hz, 10000 in kHz and 10000000
  // in MHz.
  const uint64_t limit = HzLimit > 0 ? static_cast<uint64_t>(HzLimit) : 1;
  if (v < limit) return fuHz;
  if (v < SaturatingMul(limit, 1000)) return fukHz;
  if (v < SaturatingMul(limit, 1000000)) return fuMHz;
  return fuGHz;
}

// The fraction may run to the unit's full exponent, so nothing is rounded; FixedPoint only sets
// how many zeros stay. In kHz with fp10Hz, 7000 reads "7.00" and 7005 reads "7.005". fpNone goes
// through a double instead.
AnsiString FrequencyEditText(int64_t Value, TFrequencyUnit Unit, TFixedPoint FixedPoint) {
  const int exp = UnitExponent(Unit);
  if (exp == 0) return IntToStr(static_cast<long long>(Value));
  if (FixedPoint == fpNone) return GeneralText(Value, exp);
  // "0.000", "0.00#", "0.0##", "0.###" in kHz, and likewise in MHz and GHz.
  return FormatScaled(Value, exp, exp - FixedPoint + 1, exp);
}

AnsiString FrequencyPaintText(int64_t Value, TFrequencyUnit Unit, TFixedPoint FixedPoint) {
  const int exp = UnitExponent(Unit);
  if (exp == 0) {
    if (FixedPoint <= fp1Hz) return IntToStr(static_cast<long long>(Value));
    // fp10Hz gives a step of 10, and the integer division cuts towards zero: 1239 becomes 1230 and
    // -1239 becomes -1230.
    const int64_t step = static_cast<int64_t>(kPow10[FixedPoint - 1]);
    return IntToStr(static_cast<long long>(Value / step * step));
  }
  if (FixedPoint == fpNone) return GeneralText(Value, exp);
  // fp1kHz in kHz leaves 3 - 4 + 1 = 0 decimals, so 1500 Hz is painted as "2".
  const int decimals = exp - FixedPoint + 1;
  return FormatScaled(Value, exp, decimals, decimals);
}

int DigitIndex(const AnsiString& PaintText, TFrequencyUnit Unit, int Power) {
  const int exp = UnitExponent(Unit);
  const size_t found = PaintText.find('.');
  const int point = static_cast<int>(found == AnsiString::npos ? PaintText.size() : found);
  // Digits before the point count leftwards from it, later ones skip over it. In "14.200" MHz the
  // point is at 2, so power 6 gives index 1 and power 5 gives index 3.
  return Power >= exp ? point - 1 - (Power - exp) : point + (exp - Power);
}

TFrequencyDigits SplitSmallDigits(const AnsiString& PaintText, TFixedPoint FixedPoint, TFixedPoint SmallFixedPoint) {
  if (FixedPoint == fpNone || SmallFixedPoint < fp10Hz || FixedPoint >= SmallFixedPoint) return {PaintText, ""};
  // Each resolution step is one decimal digit: fp1Hz with small digits up to fp1kHz splits off
  // three, turning "14.200000" into "14.200" and "000".
  const size_t n = static_cast<size_t>(SmallFixedPoint - FixedPoint);
  if (PaintText.size() <= n) return {"", PaintText};
  return {PaintText.substr(0, PaintText.size() - n), PaintText.substr(PaintText.size() - n)};
}

bool ParseFrequency(const AnsiString& Text, TFrequencyUnit Unit, int64_t& Value) {
  double number = 0;
  // Value is left untouched on failure.
  if (!TryStrToFloat(Text, number) || !std::isfinite(number)) return false;
  const double hz = number * static_cast<double>(kPow10[UnitExponent(Unit)]);
  // 2^63 as a double: everything from there on is out of range.
  constexpr double kLimit = 9223372036854775808.0;
  // The limits are tested before the cast, because converting a double outside the int64_t range
  // is undefined. -2^63 itself is representable, hence the strict test on the lower side.
  if (hz >= kLimit) Value = std::numeric_limits<int64_t>::max();
  else if (hz < -kLimit) Value = std::numeric_limits<int64_t>::min();
  else Value = static_cast<int64_t>(std::nearbyint(hz));
  return true;
}

TFrequencyUnit StepUnitDown(TFrequencyUnit Unit) {
  switch (Unit) {
    case fuGHz: return fuMHz;
    case fuMHz: return fukHz;
    case fukHz: return fuHz;
    default: return Unit;
  }
}

char FilterFrequencyKey(char Key, const AnsiString& Text, bool ReadOnly, TFrequencyUnit& UnitRequest) {
  UnitRequest = fuUndef;
  if (!ReadOnly) {
    // This must precede the search for an existing separator, so that either key is dropped once
    // the text has one. Unit letters match no accepted key below and end in the 0.
    if (Key == ',' || Key == '.') Key = DecimalSeparator;
    switch (Key) {
      case 'G':
      case 'g': UnitRequest = fuGHz; break;
      case 'H':
      case 'h': UnitRequest = fuHz; break;
      case 'K':
      case 'k': UnitRequest = fukHz; break;
      case 'M':
      case 'm': UnitRequest = fuMHz; break;
    }
  }
  const bool contains = Text.find(Key) != AnsiString::npos;
  if (Key == '\b' || (Key >= '0' && Key <= '9')) return Key;
  if ((Key == '-' || Key == DecimalSeparator) && !contains) return Key;
  return 0;
}

AnsiString Freq2str(int64_t Hz) {
  const uint64_t v = Magnitude(Hz);
  const double hz = static_cast<double>(Hz);
  // The units change at 1.5 of the next one, by magnitude: 1499 stays in Hz, while 1500 becomes
  // "1.5 kHz".
  if (v < 1500) return FloatToStr(hz) + " Hz";
  if (v < 1500000) return FloatToStr(hz / 1e3) + " kHz";
  if (v < 1500000000) return FloatToStr(hz / 1e6) + " MHz";
  return FloatToStr(hz / 1e9) + " GHz";
}
