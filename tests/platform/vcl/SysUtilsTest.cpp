/*
 * Checks the conversions between numbers and text and the helpers for trimming and case. Most
 * checks run over tables of input and expected result. The decimal separator is a global that
 * FloatToStr reads, so the fixture sets it to a point before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include "vcl/SysUtils.h"

namespace {

// Keeps the user's number settings of a test apart from the others.
class SysUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DecimalSeparator;
    DecimalSeparator = '.';
  }
  void TearDown() override { DecimalSeparator = saved_; }
  char saved_ = '.';
};

TEST_F(SysUtilsTest, FloatToStrGeneralFormat) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {100.0, "100"},
      {1234.5678, "1234.5678"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {-1.25e20, "-1.25E20"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
  };
  // Up to 15 significant digits are kept, so 2/3 ends in a rounded 7. The exponent form starts at
  // 1E15 for large values and below 0.00001 for small ones.
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
  DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(-0.5), "-0,5");
  EXPECT_EQ(FloatToStr(2.5e-9), "2,5E-9");
}

TEST_F(SysUtilsTest, IntegersInAndOut) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(1234567890123LL), "1234567890123");
  int v = 0;
  // Hex input may fill all 32 bits, so $FFFFFFFF reads as -1, while the decimal 2147483648 is one
  // past INT_MAX and fails.
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      // clang-format off
      {"12", true, 12},         {" -7 ", true, -7},       {"+3", true, 3},
      {"$FF", true, 255},       {"0x10", true, 16},       {"$FFFFFFFF", true, -1},
      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN}, {"2147483648", false, 0},
      {"", false, 0},           {"12a", false, 0},        {"-", false, 0},
      {"1 2", false, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    // The value is compared on success alone; the 0 in the failing rows is a filler.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // The same bad text throws from StrToInt and gives the caller's default from StrToIntDef.
  EXPECT_THROW(StrToInt("abc"), EConvertError);
  EXPECT_EQ(StrToIntDef("abc", 9), 9);
}

TEST_F(SysUtilsTest, TrimAndCase) {
  // Control characters such as \x01 are trimmed along with blanks, tabs and line ends.
  EXPECT_EQ(Trim(" \t\x01 name \r\n"), "name");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(LowerCase("K751 Demod"), "k751 demod");
  EXPECT_EQ(UpperCase("k751"), "K751");
  EXPECT_TRUE(SameText("QLX", "qlx"));
}

}  // namespace
