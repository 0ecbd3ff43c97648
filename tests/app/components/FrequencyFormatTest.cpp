/*
 * Checks the text side of a frequency field without a window: choosing a unit, writing the edit
 * and paint texts, splitting off small digits, reading typed text back and filtering keys. Most
 * tests are tables of inputs and expected results that a loop feeds through the functions. The
 * first one chains them: the chosen unit goes into both texts, and the paint text goes into the
 * split. Texts depend on the global DecimalSeparator, so tests that write or read a separator
 * first create a SeparatorScope, which puts the old character back at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "FrequencyFormat.h"
#include "vcl/FormatSettings.h"

namespace {

// The two ends are not mirror images: the magnitude of the minimum is one larger than the maximum,
// so negating kMin64 in an int64_t overflows. The rows at both ends cover this.
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// Sets the locale's decimal separator for one test.
class SeparatorScope {
 public:
  // The member initializer reads the old separator before the body overwrites it.
  explicit SeparatorScope(char separator) : saved_(DecimalSeparator) { DecimalSeparator = separator; }
  // Runs on an early return from a failed ASSERT as well, so later tests do not inherit the
  // separator.
  ~SeparatorScope() { DecimalSeparator = saved_; }

 private:
  char saved_;
};

TEST(FrequencyFormatTest, TextsUnitsAndSmallDigits) {
  SeparatorScope dot('.');
  struct Case {
    int64_t value;
    // fuUndef asks for the automatic unit; another value is kept as it is.
    TFrequencyUnit showUnit;
    // fixed is the resolution of the texts, small the place below which digits are split off.
    TFixedPoint fixed, small;
    TFrequencyUnit unit;
    const char* edit;
    const char* paint;
    const char* big;
    const char* smallDigits;
  };
  // The resolution sets the least number of decimals in the edit text but the exact number in the
  // paint text. At 10 Hz in kHz that is two decimals: 1234567 is edited as 1234.567 and painted as
  // 1234.57, while 1234000 gives 1234.00 in both.
  const Case cases[] = {
      // The automatic unit with HzLimit 2000.
      {1999, fuUndef, fpNone, fpNone, fuHz, "1999", "1999", "1999", ""},
      {2000, fuUndef, fpNone, fpNone, fukHz, "2", "2", "2", ""},
      {1999999, fuUndef, fpNone, fpNone, fukHz, "1999.999", "1999.999", "1999.999", ""},
      {2000000, fuUndef, fpNone, fpNone, fuMHz, "2", "2", "2", ""},
      {2000000000, fuUndef, fpNone, fpNone, fuGHz, "2", "2", "2", ""},
      {-2500, fuUndef, fpNone, fpNone, fukHz, "-2.5", "-2.5", "-2.5", ""},
      // The general format keeps its exponent texts.
      {1, fuGHz, fpNone, fpNone, fuGHz, "1E-9", "1E-9", "1E-9", ""},
      // Edited to the hertz, painted at the resolution, small digits split off.
      {7050123, fuMHz, fp1Hz, fp1kHz, fuMHz, "7.050123", "7.050123", "7.050", "123"},
      {1234567, fukHz, fp10Hz, fpNone, fukHz, "1234.567", "1234.57", "1234.57", ""},
      {1234567, fukHz, fp1kHz, fpNone, fukHz, "1234.567", "1235", "1235", ""},
      {1234000, fukHz, fp1kHz, fpNone, fukHz, "1234", "1234", "1234", ""},
      {1234000, fukHz, fp10Hz, fpNone, fukHz, "1234.00", "1234.00", "1234.00", ""},
      // A tie in decimal rounds up even where the double lies just below it.
      {14200050, fuMHz, fp100Hz, fpNone, fuMHz, "14.20005", "14.2001", "14.2001", ""},
      {-14200050, fuMHz, fp100Hz, fpNone, fuMHz, "-14.20005", "-14.2001", "-14.2001", ""},
      {-4, fukHz, fp10Hz, fpNone, fukHz, "-0.004", "0.00", "0.00", ""},
      // Hz is truncated toward zero to the resolution.
      {12345, fuHz, fp100Hz, fpNone, fuHz, "12345", "12300", "12300", ""},
      {-12345, fuHz, fp1kHz, fpNone, fuHz, "-12345", "-12000", "-12000", ""},
      {7050123, fuHz, fp1Hz, fp1kHz, fuHz, "7050123", "7050123", "7050", "123"},
      // Fewer characters than small digits: everything is small.
      {5, fuHz, fp1Hz, fp1kHz, fuHz, "5", "5", "", "5"},
      // No split without a fixed point, with a fine small point, or when
      // the small point is not coarser.
      {7050123, fuMHz, fpNone, fp1kHz, fuMHz, "7.050123", "7.050123", "7.050123", ""},
      {7050123, fuMHz, fp1Hz, fp1Hz, fuMHz, "7.050123", "7.050123", "7.050123", ""},
      {7050123, fuMHz, fp100Hz, fp10Hz, fuMHz, "7.050123", "7.0501", "7.0501", ""},
      // The ends of the 64-bit range.
      {kMax64, fuGHz, fp1Hz, fpNone, fuGHz, "9223372036.854775807", "9223372036.854775807", "9223372036.854775807", ""},
      {kMin64, fuGHz, fp1Hz, fpNone, fuGHz, "-9223372036.854775808", "-9223372036.854775808", "-9223372036.854775808",
       ""},
      {kMin64, fuUndef, fp1kHz, fpNone, fuGHz, "-9223372036.854775808", "-9223372036.854776", "-9223372036.854776", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " unit " << c.showUnit << " fp " << c.fixed << "/" << c.small);
    // The automatic unit moves up when the magnitude reaches the limit in the current unit: 1999
    // stays in Hz, 2000 becomes 2 kHz, and 2000000, which is 2000 kHz, becomes 2 MHz.
    const TFrequencyUnit unit = ChooseFrequencyUnit(c.value, c.showUnit, 2000);
    EXPECT_EQ(unit, c.unit);
    EXPECT_EQ(FrequencyEditText(c.value, unit, c.fixed), c.edit);
    const AnsiString paint = FrequencyPaintText(c.value, unit, c.fixed);
    EXPECT_EQ(paint, c.paint);
    // The split counts characters from the end of the painted text. From 1 Hz to 1 kHz are three
    // digits, so 7.050123 becomes 7.050 and 123. Joined again, the two parts give the painted
    // text.
    const TFrequencyDigits digits = SplitSmallDigits(paint, c.fixed, c.small);
    EXPECT_EQ(digits.Big, c.big);
    EXPECT_EQ(digits.Small, c.smallDigits);
  }
}

TEST(FrequencyFormatTest, UnitLimitsAndSuffixes) {
  struct Case {
    int64_t value, hzLimit;
    TFrequencyUnit unit;
  };
  // With a limit of 1 each unit ends at its first whole step: 1 Hz is already kHz, 1000 Hz MHz and
  // 1000000 Hz GHz. With a limit of kMax64 the kHz limit would be kMax64 times 1000, which does
  // not fit in 64 bits; the expected kHz shows that this product must not wrap around.
  const Case cases[] = {
      {0, 1, fuHz},        {1, 1, fukHz},           {-999, 1, fukHz},        {1000, 1, fuMHz},
      {1000000, 1, fuGHz}, {kMax64, kMax64, fukHz}, {kMin64, kMax64, fukHz}, {kMax64 - 1, kMax64, fuHz},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseFrequencyUnit(c.value, fuUndef, c.hzLimit), c.unit) << c.value;
  // Each suffix is four characters long, padded with blanks, so the length of a text does not
  // depend on its unit.
  EXPECT_EQ(FrequencyUnitSuffix(fuHz), " Hz ");
  EXPECT_EQ(FrequencyUnitSuffix(fukHz), " kHz");
  EXPECT_EQ(FrequencyUnitSuffix(fuMHz), " MHz");
  EXPECT_EQ(FrequencyUnitSuffix(fuGHz), " GHz");
  EXPECT_EQ(FrequencyUnitSuffix(fuUndef), "    ");
  EXPECT_EQ(StepUnitDown(fuGHz), fuMHz);
  EXPECT_EQ(StepUnitDown(fukHz), fuHz);
  // Hertz is the lowest unit, so stepping down stops there.
  EXPECT_EQ(StepUnitDown(fuHz), fuHz);
}

TEST(FrequencyFormatTest, ThePatternsPrintTheLocaleSeparator) {
  SeparatorScope comma(',');
  EXPECT_EQ(FrequencyEditText(7050123, fuMHz, fp1Hz), "7,050123");
  EXPECT_EQ(FrequencyPaintText(7050123, fuMHz, fp1kHz), "7,050");
  EXPECT_EQ(FrequencyEditText(2500, fukHz, fpNone), "2,5");
  int64_t hz = 0;
  ASSERT_TRUE(ParseFrequency("14,2", fuMHz, hz));
  EXPECT_EQ(hz, 14200000);
  // Only the current separator is read: with a comma set, a point makes the text no number.
  EXPECT_FALSE(ParseFrequency("14.2", fuMHz, hz));
}

TEST(FrequencyFormatTest, ReadingATypedNumber) {
  SeparatorScope dot('.');
  struct Case {
    const char* text;
    TFrequencyUnit unit;
    bool number;
    int64_t hz;
  };
  // As a double, kMax64 rounds up to 2^63, one past the range, and converting that to int64_t is
  // undefined. A limit check therefore has to come before the conversion. Text too large even for
  // a double, such as 1e999, counts as no number instead of saturating.
  const Case cases[] = {
      {"14.2", fuMHz, true, 14200000},
      {"2000", fuMHz, true, 2000000000},
      {"14.2", fukHz, true, 14200},
      {"14.2", fuUndef, true, 14},  // the undefined unit reads hertz
      {"-7.05", fuMHz, true, -7050000},
      {"0.5", fuHz, true, 0},  // halves to even
      {"1.5", fuHz, true, 2},
      {"2.5", fuHz, true, 2},
      {"1E-9", fuGHz, true, 1},
      // Out of range saturates before the conversion.
      {"99999999999", fuGHz, true, kMax64},
      {"-99999999999", fuGHz, true, kMin64},
      {"9223372036.854775807", fuGHz, true, kMax64},
      // Not numbers.
      {"", fukHz, false, 0},
      {"---", fukHz, false, 0},
      {"1e999", fuHz, false, 0},
      {"abc", fuHz, false, 0},
      {"1.2.3", fuHz, false, 0},
  };
  for (const Case& c : cases) {
    // A marker that no row expects as a result: if it is still there after a failed read, the
    // function left the output alone.
    int64_t hz = 12345;
    EXPECT_EQ(ParseFrequency(c.text, c.unit, hz), c.number) << c.text;
    EXPECT_EQ(hz, c.number ? c.hz : 12345) << c.text;
  }
}

TEST(FrequencyFormatTest, KeyFilter) {
  SeparatorScope dot('.');
  struct Case {
    char key;
    const char* text;
    bool readOnly;
    // The character that goes on to the field; 0 means the key is swallowed.
    char passed;
    TFrequencyUnit unit;
  };
  // A separator or minus sign passes only while the text has none yet, and either separator key
  // gives the locale's character. The minus is not tied to the start: it passes after 12. Unit
  // letters work in both cases, are swallowed and report their unit instead.
  const Case cases[] = {
      // clang-format off
      {'5', "1", false, '5', fuUndef},     {'\b', "1", false, '\b', fuUndef},
      {',', "1", false, '.', fuUndef},     {'.', "1", false, '.', fuUndef},
      {'.', "1.2", false, 0, fuUndef},     {',', "1.2", false, 0, fuUndef},
      {'-', "12", false, '-', fuUndef},    {'-', "-12", false, 0, fuUndef},
      {'k', "14.2", false, 0, fukHz},      {'K', "14.2", false, 0, fukHz},
      {'m', "", false, 0, fuMHz},          {'G', "", false, 0, fuGHz},
      {'h', "", false, 0, fuHz},           {'x', "", false, 0, fuUndef},
      {'\r', "", false, 0, fuUndef},       {'\x1b', "", false, 0, fuUndef},
      // Ctrl+C, Ctrl+V and Ctrl+X arrive as characters and are dropped too.
      {'\x03', "1", false, 0, fuUndef},    {'\x16', "1", false, 0, fuUndef},
      {'\x18', "1", false, 0, fuUndef},
      // Read-only: no unit letters, no separator translation.
      {'k', "1", true, 0, fuUndef},        {',', "1", true, 0, fuUndef},
      {'7', "1", true, '7', fuUndef},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Starts as a real unit, so a row that expects fuUndef proves that the filter resets it.
    TFrequencyUnit unit = fuGHz;
    EXPECT_EQ(FilterFrequencyKey(c.key, c.text, c.readOnly, unit), c.passed) << int(c.key) << " " << c.text;
    EXPECT_EQ(unit, c.unit) << int(c.key);
  }
}

TEST(FrequencyFormatTest, Freq2str) {
  SeparatorScope dot('.');
  struct Case {
    int64_t hz;
    const char* text;
  };
  // The unit changes at 1500 of the smaller one, in either sign: 1499 stays in Hz and 1500 becomes
  // 1.5 kHz. One blank precedes the unit and none follows it.
  const Case cases[] = {
      // clang-format off
      {0, "0 Hz"},          {1499, "1499 Hz"},           {-1499, "-1499 Hz"},
      {1500, "1.5 kHz"},    {1499999, "1499.999 kHz"},   {1500000, "1.5 MHz"},
      {14200000, "14.2 MHz"}, {1499999999, "1499.999999 MHz"}, {2000000000, "2 GHz"},
      {-1500000000, "-1.5 GHz"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(Freq2str(c.hz), c.text) << c.hz;
}

}  // namespace
