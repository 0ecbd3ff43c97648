// The band list: parsing "bands.csv" lines and finding bands.
#include <gtest/gtest.h>

#include "BandList.h"
#include "ListFileFixture.h"
#include "vcl/FormatSettings.h"

using namespace filestest;
using ovktest::WriteFileBytes;

namespace {

// Writes small CSV texts into a fresh temporary folder, has LoadBands fill a list from them, and
// checks the limits, the names and the index FindBand answers. Load and Find share the fixture's
// one list, so a test loads first and searches afterwards. The list starts empty for each test and
// frees its records when the fixture goes.
class BandListTest : public ::testing::Test {
 protected:
  ovktest::TempDir dir;
  OwnedList<TBandRecord> bands;

  void Load(const std::string& text) {
    const std::string file = dir.file("bands.csv");
    ASSERT_TRUE(WriteFileBytes(file, text));
    LoadBands(file, bands.list);
  }
  // The last index is Count() - 1, so an empty list is searched from 0 to -1 and has to answer -1.
  int Find(int64_t f) const { return FindBand(bands.list, f, 0, bands.Count() - 1); }
};

TEST_F(BandListTest, LinesGiveBandsInFileOrder) {
  struct Case {
    const char* line;
    int64_t lower, upper;
    const char* name;
  };
  // Limits stand in MHz in the file and in Hz in the record, so 0.5 becomes 500000.
  const Case cases[] = {
      {"0.5,1.6,\"Medium wave\"", 500000, 1600000, "Medium wave"},
      {"1.001,1.003,odd", 1001000, 1003000, "odd"},  // 1.001 x 1e6 lies a hair below in binary
      {"0.0000005,1e-6,tiny", 0, 1, "tiny"},         // 0.5 Hz is cut to 0
      {"x,2,Not a number", 0, 0, "Not a number"},    // both limits 0
      {"1,2", 1000000, 2000000, ""},                 // no name
      {"3,4,\"", 3000000, 4000000, "\""},            // a one-character name stays
      {"5,6,\"\"", 5000000, 6000000, ""},
      {"8,9,a,b\"", 8000000, 9000000, "a,b"},  // the rest of the line
      {"1e13,2,too big", 0, 0, "too big"},     // beyond 64 bits of Hz
  };
  std::string text = "lower,upper,name\r\n";
  for (const Case& c : cases) text += std::string(c.line) + "\r\n";
  Load(text);

  ASSERT_EQ(bands.Count(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < bands.Count(); ++i) {
    EXPECT_EQ(bands[i].Lower, cases[i].lower) << cases[i].line;
    EXPECT_EQ(bands[i].Upper, cases[i].upper) << cases[i].line;
    EXPECT_EQ(bands[i].Name, cases[i].name) << cases[i].line;
  }
}

TEST_F(BandListTest, LinesWithoutABandAreLeftOut) {
  // A line gives a band once something follows its first comma: ",," does, while "," and "ends in
  // a comma," do not.
  Load("header\n\n,\nno comma here\nends in a comma,\n,,\n1,2,kept\n");
  ASSERT_EQ(bands.Count(), 2);
  EXPECT_EQ(bands[0].Name, "");  // ",,": empty limits and name
  EXPECT_EQ(bands[0].Upper, 0);
  EXPECT_EQ(bands[1].Name, "kept");
}

TEST_F(BandListTest, NumbersUseAPointWhateverTheLocale) {
  DecimalSeparator = ',';
  Load("h\n1.5,2.5,x\n");
  EXPECT_EQ(DecimalSeparator, ',');
  // The separator is global, so it is put back before the ASSERT below, which could end the test
  // early.
  DecimalSeparator = '.';
  ASSERT_EQ(bands.Count(), 1);
  EXPECT_EQ(bands[0].Lower, 1500000);
}

TEST_F(BandListTest, HeaderOnlyOrNoFileGivesNoBands) {
  Load("lower,upper,name");
  EXPECT_EQ(bands.Count(), 0);
  LoadBands(dir.file("missing.csv"), bands.list);
  EXPECT_EQ(bands.Count(), 0);
  EXPECT_EQ(Find(1000000), -1);
}

TEST_F(BandListTest, FindBandIncludesBothLimits) {
  Load("h\n0.5,1.6,MW\n1.8,2,160m\n3.5,3.8,80m\n7,7.3,40m\n14,14.35,20m\n");
  struct Case {
    int64_t f;
    int band;
  };
  for (const Case c :
       {Case{499999, -1}, Case{500000, 0}, Case{1600000, 0}, Case{1600001, -1}, Case{1800000, 1}, Case{2000000, 1},
        Case{3650000, 2}, Case{7300000, 3}, Case{14350000, 4}, Case{14350001, -1}, Case{-1, -1}, Case{0, -1}})
    EXPECT_EQ(Find(c.f), c.band) << c.f;
  // The band at 7 MHz has index 3, just outside 0 to 2.
  EXPECT_EQ(FindBand(bands.list, 7000000, 0, 2), -1);  // only the given range
  EXPECT_EQ(FindBand(bands.list, 7000000, 3, 3), 3);
}

TEST_F(BandListTest, FindBandComparesUnsigned) {
  // Negative limits sort above every positive one.
  Load("h\n1,2,low\n-2,-1,negative\n");
  // Both negative limits wrap to huge unsigned values in the same order, so -1500000 still lies
  // between -2000000 and -1000000.
  EXPECT_EQ(Find(-1500000), 1);
  EXPECT_EQ(Find(1500000), 0);
  EXPECT_EQ(Find(-3000000), -1);
}

}  // namespace
