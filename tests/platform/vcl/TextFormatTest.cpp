/*
 * Checks the number, date, path and random-number helpers against fixed expected results. The
 * formatting and parsing functions read global separators and AM/PM texts, so the fixture stores
 * those globals, sets known values before a test body runs and puts the old ones back afterwards.
 * A test may therefore change a separator midway without affecting the next one. The path and
 * random-number tests do not depend on these settings and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/DateUtils.h"
#include "vcl/SysUtils.h"

namespace {

// Number and date settings as a test sets them; the user's come back after.
class TextFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decimal_ = DecimalSeparator;
    thousand_ = ThousandSeparator;
    date_ = DateSeparator;
    time_ = TimeSeparator;
    am_ = TimeAMString;
    pm_ = TimePMString;
    DecimalSeparator = '.';
    ThousandSeparator = ',';
    DateSeparator = '/';
    TimeSeparator = ':';
    TimeAMString = "AM";
    TimePMString = "PM";
  }
  void TearDown() override {
    DecimalSeparator = decimal_;
    ThousandSeparator = thousand_;
    DateSeparator = date_;
    TimeSeparator = time_;
    TimeAMString = am_;
    TimePMString = pm_;
  }
  char decimal_, thousand_, date_, time_;
  AnsiString am_, pm_;
};

// Semicolons split a pattern into sections for positive, negative and zero values. With
// "0.0;(0.0)", -2.0 takes the second section and gives "(2.0)": the section supplies its own sign,
// so no minus is added.
TEST_F(TextFormatTest, FormatFloatPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"0", 108.4, "108"},
      {"0.", 108.4, "108"},    // no digit after the point: no point
      {"0.0", 14.25, "14.3"},  // 14.25 is exact: half away from zero
      {"0.0", -14.25, "-14.3"},
      {"0.0", 0.15, "0.1"},  // the double is 0.1499999...
      {"0", 2.5, "3"},
      {"0", -0.4, "0"},  // no minus on a zero
      {"0.###", 7.1, "7.1"},
      {"0.###", 7.0, "7"},
      {"0.###", 1.23456, "1.235"},
      {"0.######", 145.0001, "145.0001"},
      {"0.000000", 145.0001, "145.000100"},
      {"0.00#", 0.1, "0.10"},
      {"###", 0.0, ""},  // optional digits only: zero is empty
      {"###", 47.0, "47"},
      {"00", 5.0, "05"},
      {"#,##0", 1234567.0, "1,234,567"},
      {"0.0 \"dB\"", -3.04, "-3.0 dB"},
      {"0.0;(0.0)", -2.0, "(2.0)"},
      {"0.0;-0.0;\"zero\"", 0.0, "zero"},
      {"0.00", 0.125, "0.13"},  // exact half
      {"0.00", 1.005, "1.00"},  // the double is 1.00499999...
      {"0.0", 9.96, "10.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  // The point in a pattern is only a placeholder for DecimalSeparator. The patterns below keep
  // their '.', yet 7.05 under "0.000" must come out as "7,050".
  DecimalSeparator = ',';
  EXPECT_EQ(FormatFloat("0.000", 7.05), "7,050");
  EXPECT_EQ(FormatFloat("0.", 7.05), "7");
}

TEST_F(TextFormatTest, StrToFloatFollowsTheDecimalSeparator) {
  struct Case {
    char separator;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {'.', "14.25", true, 14.25}, {'.', " -0.5 ", true, -0.5}, {'.', "1e3", true, 1000.0}, {'.', "14,25", false, 0},
      {'.', "", false, 0},         {'.', "1.2.3", false, 0},    {'.', "abc", false, 0},     {'.', "INF", false, 0},
      {',', "14,25", true, 14.25}, {',', "14.25", false, 0},    {',', "-3", true, -3.0},
  };
  for (const auto& c : cases) {
    // The separator has to be in place before the parse. "14,25" is refused under '.' and read as
    // 14.25 under ','; the other character is not accepted as an alternative.
    DecimalSeparator = c.separator;
    double v = 0;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.separator << " " << c.text;
    // A refused text has no value to compare, so the 0 in those rows is a filler.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // StrToFloat reports by exception the same mismatch for which TryStrToFloat returns false.
  DecimalSeparator = ',';
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
  EXPECT_EQ(FloatToStr(StrToFloat("1,5")), "1,5");
}

TEST_F(TextFormatTest, IntToHexPadsAndKeepsLongerValues) {
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is a minimum width: five digits stay five, and nothing is cut off to fit
  // 2.
  EXPECT_EQ(IntToHex(0x12345, 2), "12345");
  EXPECT_EQ(IntToHex(0, 1), "0");
  EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");  // a 32-bit value stays 32 bits
  // The argument's type decides the width of a negative value: -1 as an int gives 8 digits, -1LL
  // gives 16 although only 8 are asked for.
  EXPECT_EQ(IntToHex(-1LL, 8), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(static_cast<DWORD>(0x80000000u), 8), "80000000");
}

TEST_F(TextFormatTest, FormatDateTimePieces) {
  // Sunday 7 March 2004, 15:04:09.250
  const TDateTime t = EncodeDate(2004, 3, 7) + EncodeTime(15, 4, 9, 250);
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"d/m/yy", "7/3/04"},
      {"dd.mm.yyyy", "07.03.2004"},
      {"ddd dddd", "Sun Sunday"},
      {"mmm mmmm", "Mar March"},
      {"h:n:s", "15:4:9"},
      {"hh:nn:ss", "15:04:09"},
      {"hh:mm", "15:04"},  // m after an hour is the minute
      {"h:nn am/pm", "3:04 pm"},
      {"h:nn AM/PM", "3:04 PM"},
      {"hh a/p", "03 p"},
      {"h ampm", "3 PM"},
      {"zzz", "250"},
      {"yyyy'y'", "2004y"},
      {"\"at\" hh", "at 15"},
  };
  // One moment serves all the rows, so each expected text can be checked against the same date and
  // time.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.text) << c.pattern;
  // '/' and ':' in a pattern stand for the separators set here, so the slashes turn into '-' and
  // the colon into '.'.
  DateSeparator = '-';
  TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", t), "2004-03-07 15.04");
  // The twelve-hour clock has no hour 0: half past midnight is shown as 12 am.
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
  // Days are numbered from Sunday as 1.
  EXPECT_EQ(DayOfWeek(t), 1);
  int y, m, d;
  DecodeDate(EncodeDate(2000, 2, 29), y, m, d);
  // Packs the three parts into one number, so a single check covers them: 2000 * 10000 + 2 * 100 +
  // 29 = 20000229.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
  // 2001 is not a leap year, so the day is refused rather than carried over into March.
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
}

TEST_F(TextFormatTest, NowIsTheClock) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  // A TDateTime counts in days, so 2.0 / 86400 allows two seconds between the two readings of the
  // clock.
  EXPECT_NEAR(Now(), SystemTimeToDateTime(st), 2.0 / 86400);
  GetSystemTime(&st);
  EXPECT_NEAR(NowUTC(), SystemTimeToDateTime(st), 2.0 / 86400);
}

TEST(Paths, SplitNamesAndCommandLine) {
  EXPECT_EQ(ExtractFilePath("C:\\Program\\ovk751.cal"), "C:\\Program\\");
  EXPECT_EQ(ExtractFileName("C:\\Program\\ovk751.cal"), "ovk751.cal");
  // A drive's colon ends the path part just as a backslash does.
  EXPECT_EQ(ExtractFileName("C:ovk.ini"), "ovk.ini");
  EXPECT_EQ(ExtractFilePath("bands.csv"), "");
  EXPECT_EQ(ExtractFileExt("a.b\\scope.kss"), ".kss");
  // The dot belongs to the folder "a.b", so it must not be taken for the start of an extension.
  EXPECT_EQ(ExtractFileExt("a.b\\scope"), "");
  EXPECT_EQ(ChangeFileExt("dir.x\\list.k7m", ".bak"), "dir.x\\list.bak");
  EXPECT_FALSE(FileExists("C:\\no\\such\\file.txt"));
  EXPECT_TRUE(FileExists(ParamStr(0)));
  // The arguments the runtime found on this program's command line.
  EXPECT_EQ(ParamCount(), __argc - 1);
  if (__argc > 1) {
    EXPECT_EQ(ParamStr(ParamCount()), __argv[__argc - 1]);
  }
  // An index past the last argument gives an empty text, not an error.
  EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}

TEST(RandomNumbers, StayInRangeAndRepeatFromASeed) {
  RandSeed = 42;
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) {
    const int v = Random(10);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
    first.push_back(v);
  }
  // Setting the same seed again must replay the sequence, so the 50 numbers kept above are
  // expected in the same order.
  RandSeed = 42;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(10), first[static_cast<size_t>(i)]);
  const double r = Random();
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

}  // namespace
