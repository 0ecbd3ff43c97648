// Frequencies and time spans with an automatic unit.
#include "FormatNumber.h"

namespace {

struct Unit {
  double limit;  // the row applies up to this value (inclusive)
  int exponent;  // of the unit, in powers of ten
  const char* autoFormat;
  const char* fixedFormat;
};

constexpr Unit kFrequencyUnits[] = {
    {3e3, 0, "%.5lgHz", "%.*lfHz"},    {3e6, 3, "%.5lgkHz", "%.*lfkHz"}, {3e9, 6, "%.5lgMHz", "%.*lfMHz"},
    {3e12, 9, "%.5lgGHz", "%.*lfGHz"}, {0, 12, "%.5lgTHz", "%.*lfTHz"},  // everything above
};
constexpr int kLastUnit = sizeof kFrequencyUnits / sizeof kFrequencyUnits[0] - 1;

double Scaled(double value, int exponent) {
  switch (exponent) {
    case 3: return value * 0.001;
    case 6: return value * 1e-6;
    case 9: return value * 1e-9;
    case 12: return value * 1e-12;
    default: return value;
  }
}

}  // namespace

KQString* FormatFrequency(KQString* text, double hertz, int plusSign, int fixed, int exponent) {
  if (plusSign && hertz > 0) KQString_Add_Character(text, '+');
  if (hertz < 0) {
    KQString_Add_Character(text, '-');
    hertz = -hertz;
  }
  int row = 0;
  // The first unit whose range holds the value (and, fixed, the step).
  while (row < kLastUnit &&
         !(hertz <= kFrequencyUnits[row].limit && (!fixed || exponent <= kFrequencyUnits[row].exponent)))
    ++row;
  const Unit& unit = kFrequencyUnits[row];
  const double value = Scaled(hertz, unit.exponent);
  if (fixed) return FormatNumber(text, unit.fixedFormat, unit.exponent - exponent, value);
  return FormatNumber(text, unit.autoFormat, value);
}

KQString* FormatTime(KQString* text, double seconds) {
  if (-1e-6 < seconds && seconds < 1e-6) return FormatNumber(text, "%.3lgns", seconds * 1e9);
  if (-0.001 < seconds && seconds < 0.001) return FormatNumber(text, "%.3lgus", seconds * 1e6);
  if (-1 < seconds && seconds < 1) return FormatNumber(text, "%.3lgms", seconds * 1000);
  return FormatNumber(text, "%.3lgs", seconds);
}
