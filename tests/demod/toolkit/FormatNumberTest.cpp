/*
 * Table-driven checks of number, frequency and time formatting, of the locale's decimal separator
 * and of a text search that ignores case. Each table row holds a label, a closure that formats
 * into a string and the text expected from it; ExpectAll gives every row a fresh string, runs the
 * closure and compares. Outside the comma test the expected texts use a dot, so they rely on the
 * global DecimalSeparator being '.', and the comma test has to put it back before it ends.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "FormatNumber.h"

namespace {

// A KQString for one test; texts start with "<" so every case also shows
// that the formatters append and leave the text before them alone.
class Text {
 public:
  // The string must be constructed before its first text is set; the destructor below is its
  // counterpart, so each row starts and ends with its own string.
  Text() {
    KQString_Construct(&s_);
    KQString_Set_String(&s_, "<");
  }
  ~Text() { KQString_Destruct(&s_, 0); }
  KQString* get() { return &s_; }
  // Built from pointer and length, so a stray zero byte inside the result shows up as a difference
  // instead of cutting the text short.
  std::string str() const { return std::string(s_.text, s_.length); }

 private:
  KQString s_;
};

// The expected text leaves out the leading "<", because ExpectAll adds it.
struct Case {
  const char* what;
  std::function<void(KQString*)> format;
  const char* expected;
};

// A mismatch is reported with the row's label and does not stop the loop, so one run shows all the
// rows that fail.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Text text;
    c.format(text.get());
    EXPECT_EQ(text.str(), std::string("<") + c.expected) << c.what;
  }
}

// Several rules differ from printf. The precision of g counts digits after the separator and
// trailing zeros are then dropped: "%.5lg" takes 1234.567 to 1234.56700 and back to 1234.567,
// where printf gives 1234.6. Without the l, f and g print zero and consume no argument, which is
// why the 9 reaches %d. An unknown conversion prints and consumes nothing, so the 5 in "a%xb%d" is
// still there for %d. Texts ignore a width, and a null text prints as empty.
TEST(FormatNumber, ConversionsFollowTheirOwnRules) {
  const double inf = std::numeric_limits<double>::infinity();
  ExpectAll({
      {"fixed digits", [](KQString* s) { FormatNumber(s, "%.3lf", 1.25); }, "1.250"},
      {"g drops zeros", [](KQString* s) { FormatNumber(s, "%.3lg", 2.5); }, "2.5"},
      {"g drops separator", [](KQString* s) { FormatNumber(s, "%lg", 3.0); }, "3"},
      {"g counts fraction digits", [](KQString* s) { FormatNumber(s, "%.5lg", 1234.567); }, "1234.567"},
      {"minus before zero", [](KQString* s) { FormatNumber(s, "%.lfdB", -0.4); }, "-0dB"},
      {"rounding carries", [](KQString* s) { FormatNumber(s, "%.0lf|%.1lf", 9.5, 99.96); }, "10|100.0"},
      {"below one", [](KQString* s) { FormatNumber(s, "%.6lf", 0.1); }, "0.100000"},
      {"long double", [](KQString* s) { FormatNumber(s, "%.2Lf", 2.5L); }, "2.50"},
      {"large", [](KQString* s) { FormatNumber(s, "%.0lf", 5e9); }, "5000000000"},
      {"sign flags", [](KQString* s) { FormatNumber(s, "%+.1lf|% .1lf|%+.1lf", 2.0, 2.0, -2.0); }, "+2.0| 2.0|-2.0"},
      {"f without l takes nothing", [](KQString* s) { FormatNumber(s, "%f|%g|%d", 9); }, "0.000000|0|9"},
      {"negative precision is 0", [](KQString* s) { FormatNumber(s, "%.*lf", -2, 2000.0); }, "2000"},
      {"star width and precision", [](KQString* s) { FormatNumber(s, "%*d|%.*lf", 5, 42, 2, 3.14159); }, "   42|3.14"},
      {"zero width is digits", [](KQString* s) { FormatNumber(s, "%02d|%05d", 7, -42); }, "07|-00042"},
      {"char and 64-bit", [](KQString* s) { FormatNumber(s, "%c%03ld", '+', int64_t{5}); }, "+005"},
      {"64-bit above 2^32", [](KQString* s) { FormatNumber(s, "%ld|%lX", int64_t{5000000000}, int64_t{0x1234567890}); },
       "5000000000|1234567890"},
      {"32-bit", [](KQString* s) { FormatNumber(s, "%d|%X|%hd", -42, 255, 3); }, "-42|FF|3"},
      {"texts", [](KQString* s) { FormatNumber(s, "%s|%s|%10s", "abc", static_cast<const char*>(nullptr), "x"); },
       "abc||x"},
      {"percent", [](KQString* s) { FormatNumber(s, "100%%"); }, "100%"},
      {"unknown takes nothing", [](KQString* s) { FormatNumber(s, "a%xb%d", 5); }, "ab5"},
      {"trailing percent", [](KQString* s) { FormatNumber(s, "ab%"); }, "ab"},
      {"cut inside a conversion", [](KQString* s) { FormatNumber(s, "ab%.5l"); }, "ab"},
      {"non-finite", [inf](KQString* s) { FormatNumber(s, "%lf|%lf|%.3lg", inf, -inf, std::nan("")); }, "inf|-inf|nan"},
  });
}

// In full the text would be "1." and 20000 zeros, 20002 characters. The conversion stops at 16383,
// and the extra 1 in the size is the "<" that was there before.
TEST(FormatNumber, OneConversionWritesAtMost16383Characters) {
  Text text;
  FormatNumber(text.get(), "%.20000lf", 1.0);
  EXPECT_EQ(text.str().size(), 1u + 16383u);
  EXPECT_EQ(text.str().substr(0, 6), "<1.000");
}

// A unit reaches up to and including 3000: 3000 stays in Hz, 3001 becomes 3.001kHz. The argument
// after the value asks for a plus sign, which zero does not get. The next one turns on fixed
// digits, and the last is the step as a power of ten: 7050000 in MHz with step 3 has 6 - 3 = 3
// digits, and 5000 in kHz with step -1 has 3 + 1 = 4.
TEST(FormatNumber, UnitsFollowTheirTables) {
  ExpectAll({
      {"Hz", [](KQString* s) { FormatFrequency(s, 2500, 0, 0, 0); }, "2500Hz"},
      {"Hz limit", [](KQString* s) { FormatFrequency(s, 3000, 0, 0, 0); }, "3000Hz"},
      {"kHz", [](KQString* s) { FormatFrequency(s, 3001, 0, 0, 0); }, "3.001kHz"},
      {"kHz fraction", [](KQString* s) { FormatFrequency(s, 1234567, 0, 0, 0); }, "1234.567kHz"},
      {"MHz", [](KQString* s) { FormatFrequency(s, 7050000, 0, 0, 0); }, "7.05MHz"},
      {"GHz limit", [](KQString* s) { FormatFrequency(s, 3e12, 0, 0, 0); }, "3000GHz"},
      {"THz", [](KQString* s) { FormatFrequency(s, 5e12, 0, 0, 0); }, "5THz"},
      {"negative", [](KQString* s) { FormatFrequency(s, -1000, 0, 0, 0); }, "-1000Hz"},
      {"plus", [](KQString* s) { FormatFrequency(s, 1000, 1, 0, 0); }, "+1000Hz"},
      {"plus zero", [](KQString* s) { FormatFrequency(s, 0, 1, 0, 0); }, "0Hz"},
      {"fixed 1 Hz", [](KQString* s) { FormatFrequency(s, 7050000, 0, 1, 0); }, "7.050000MHz"},
      {"fixed 1 kHz", [](KQString* s) { FormatFrequency(s, 7050000, 0, 1, 3); }, "7.050MHz"},
      {"fixed 10 kHz", [](KQString* s) { FormatFrequency(s, 7050000, 0, 1, 4); }, "7.05MHz"},
      {"fixed step too fine for Hz", [](KQString* s) { FormatFrequency(s, 5000, 0, 1, -1); }, "5.0000kHz"},
      {"fixed hundredths", [](KQString* s) { FormatFrequency(s, 12.5, 0, 1, -2); }, "12.50Hz"},
      {"fixed step beyond THz", [](KQString* s) { FormatFrequency(s, 5e12, 0, 1, 15); }, "5THz"},
      {"ns", [](KQString* s) { FormatTime(s, 0); }, "0ns"},
      {"ns fraction", [](KQString* s) { FormatTime(s, 1.5e-9); }, "1.5ns"},
      {"us", [](KQString* s) { FormatTime(s, 0.000025); }, "25us"},
      {"ms", [](KQString* s) { FormatTime(s, 0.25); }, "250ms"},
      {"negative ms", [](KQString* s) { FormatTime(s, -0.5); }, "-500ms"},
      {"s", [](KQString* s) { FormatTime(s, 12.0); }, "12s"},
  });
}

TEST(FormatNumber, CommaLocaleWritesCommas) {
  const LCID before = GetThreadLocale();
  // If the locale cannot be set, the test stops here, before the global separator has been
  // touched.
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)));
  DecimalSeparator = LocaleDecimalSeparator();
  EXPECT_EQ(DecimalSeparator, ',');
  ExpectAll({
      {"fixed", [](KQString* s) { FormatNumber(s, "%.3lf", 1.25); }, "1,250"},
      {"frequency", [](KQString* s) { FormatFrequency(s, 1234567, 0, 0, 0); }, "1234,567kHz"},
      {"time", [](KQString* s) { FormatTime(s, 0.0125); }, "12,5ms"},
  });
  // The locale goes back first, since the separator is then read again from it. The final check
  // holds only where the thread's starting locale uses a dot.
  SetThreadLocale(before);
  DecimalSeparator = LocaleDecimalSeparator();
  EXPECT_EQ(DecimalSeparator, '.');
}

// The result is a zero-based position or -1: "Signal " takes 0 to 6, so "Level" starts at 7. An
// empty search text is found at 0, except in an empty text.
TEST(FormatNumber, FindNoCase) {
  EXPECT_EQ(FindNoCase("Signal Level", "LEVEL"), 7);
  EXPECT_EQ(FindNoCase("abc", ""), 0);
  EXPECT_EQ(FindNoCase("", ""), -1);
  EXPECT_EQ(FindNoCase("abc", "abcd"), -1);
}

}  // namespace
