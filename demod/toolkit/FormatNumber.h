#pragma once
// The plug-in's own printf-like formatter and the unit formatters built on it.
// Every number the plug-in shows goes through them, written with the locale's
// decimal separator. The rules differ from C's printf:
//   d, X    int; 64-bit with l. A width with the zero flag is the minimum
//           digit count; a width without it pads with leading spaces.
//   c       int, its low byte.   s  text (null appends nothing).
//   f, g    double with l, long double with L; without either no argument
//           is taken and 0 is written. Precision default 6, a negative one
//           counts as 0. g writes at most that many fraction digits and drops
//           trailing zeros and a trailing separator. Width is ignored.
//           Non-finite values give "inf", "-inf" or "nan".
//   other   nothing, and no argument is taken. "%%" gives "%"; a "%" that
//           ends the format ends the output.
// Flags: '+' and ' ' act on f and g; '-' and '#' are accepted without effect.
// A '*' width or precision takes an int argument.
#include <cstdarg>
#include <cstdint>

#include "ovk751rt.h"

// The first character of the thread locale's decimal separator, read at
// start-up ('.' when the locale does not say).
extern char DecimalSeparator;
// Looks the separator up again (tests set it after changing the locale).
char LocaleDecimalSeparator();

// Appends to text and returns it; text is otherwise left as it was.
KQString* FormatNumber(KQString* text, const char* format, ...);
KQString* FormatNumberV(KQString* text, const char* format, va_list args);

// Appends a frequency with its unit. Automatic units: Hz up to 3,000, kHz up
// to 3,000,000, MHz up to 3e9, GHz up to 3e12, THz above, "%.5lg". With fixed
// set, exponent is the decimal exponent of the smallest step shown (0 = 1 Hz,
// 3 = 1 kHz, -2 = 0.01 Hz): "%.*lf" in the first unit that fits the value and
// the step. plusSign writes "+" before a positive value.
KQString* FormatFrequency(KQString* text, double hertz, int plusSign, int fixed, int exponent);
// Appends a time span in ns, us, ms or s with "%.3lg".
KQString* FormatTime(KQString* text, double seconds);

// Position of the first occurrence of pattern in text, letters compared
// without case; -1 when there is none or text is empty.
int32_t FindNoCase(const char* text, const char* pattern);
