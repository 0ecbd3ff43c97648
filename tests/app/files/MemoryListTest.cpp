// The memory file's two layouts, renumbering and hotkeys; search and sort of
// the memory and exclusion lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ExclusionList.h"
#include "ListFileFixture.h"
#include "MemoryList.h"
#include "StalledPipe.h"

using namespace filestest;
using ovktest::ReadFileBytes;
using ovktest::WriteFileBytes;

namespace {

TMemoryRecord Channel(int number, int32_t hotkey = 0) {
  TMemoryRecord r;
  InitMemoryRecord(r);
  r.Number = number;
  r.Frequency = 7000000 + number;
  r.Hotkey = hotkey;
  r.Mode = 5;
  std::strcpy(r.Comment, "net");
  return r;
}

std::string Records(const std::vector<TMemoryRecord>& records) {
  std::string bytes;
  for (const TMemoryRecord& r : records) bytes += WithSums(r);
  return bytes;
}

// A record of the older files: 84 bytes, the sum word over the 20 words
// in front of it.
std::string OldRecord(const TMemoryRecord& r) {
  char old[84];
  std::memcpy(old, &r, sizeof old);
  StoreRecordSum(old, sizeof old, 80);
  return std::string(old, sizeof old);
}

class MemoryFileTest : public ::testing::Test {
 protected:
  ovktest::TempDir dir;
  std::string file = dir.file("K7memory.k7m");
  OwnedList<TMemoryRecord> loaded;
  THotkeyInUse hotkeys{};

  void Load(const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    LoadMemories(file, loaded.list, hotkeys);
  }
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (int i = 0; i < loaded.Count(); ++i) numbers.push_back(loaded[i].Number);
    return numbers;
  }
};

TEST_F(MemoryFileTest, OldRecordsLoadWholeAndAreSavedInTheNewLayout) {
  TMemoryRecord a = Channel(1), b = Channel(2);
  a.IFShift = 700;  // beyond the old record: never read
  std::strcpy(b.Callsign, "PA0XYZ");
  Load(OldRecord(a) + OldRecord(b));

  ASSERT_EQ(loaded.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded[i].IFShift, 0);
    EXPECT_EQ(loaded[i].Bandwidth, 10000);
    EXPECT_EQ(std::memcmp(&loaded[i], i == 0 ? &a : &b, 80), 0);
  }
  ASSERT_TRUE(SaveMemories(file, loaded.list));
  EXPECT_EQ(ReadFileBytes(file).size(), 2 * sizeof(TMemoryRecord));
}

TEST_F(MemoryFileTest, RecordThatPassesBothLayoutsIsTakenOnce) {
  // With IF shift + bandwidth = 0 a record's sum also fits the old rule.
  // The layouts meet again at byte 1932, the 22nd new record.
  std::vector<TMemoryRecord> records;
  for (int n = 1; n <= 24; ++n) {
    records.push_back(Channel(n));
    records.back().IFShift = n % 2 ? -3000 : 0;
    records.back().Bandwidth = n % 2 ? 3000 : 0;
  }
  Load(Records(records));
  EXPECT_EQ(RecordBytes<TMemoryRecord>(loaded.list), Records(records));
}

TEST_F(MemoryFileTest, OnlyDuplicatesAreRenumberedToNumbersTheFileLeavesFreeAndTheListIsSorted) {
  // Every number the file holds stays with its first channel; the second 5
  // and the second 9999 take the first numbers that no channel holds, and
  // the list comes out sorted, as the recall and the memory walk search it.
  Load(Records({Channel(5), Channel(5), Channel(6), Channel(9999), Channel(9999), Channel(7), Channel(1)}));
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 5, 6, 7, 9999}));
  // The frequencies show which record got which number.
  std::vector<int64_t> frequencies;
  for (int i = 0; i < loaded.Count(); ++i) frequencies.push_back(loaded[i].Frequency);
  EXPECT_EQ(frequencies, (std::vector<int64_t>{7000001, 7000005, 7009999, 7000005, 7000006, 7000007, 7009999}));
  for (int i = 0; i < loaded.Count(); ++i) EXPECT_EQ(IndexOfMemory(loaded.list, loaded[i].Number), i);
}

TEST_F(MemoryFileTest, LoadingIntoAListKeepsItsNumbersUnique) {
  loaded.list.Add(new TMemoryRecord(Channel(3)));
  Load(Records({Channel(3), Channel(4), Channel(1)}));
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(loaded[1].Frequency, 7000003) << "the file's 3 gives way to the list's";
}

// Many channels with one number load about as fast as as many distinct
// ones: the free numbers are found in one walk, not from 1 for each.
TEST_F(MemoryFileTest, DuplicateNumbersLoadInLinearTime) {
  constexpr int kChannels = 60000;
  auto timed = [&](bool duplicates) {
    std::vector<TMemoryRecord> records;
    for (int i = 1; i <= kChannels; ++i) records.push_back(Channel(duplicates ? 1 : i));
    FreeRecords<TMemoryRecord>(loaded.list);
    const auto start = std::chrono::steady_clock::now();
    Load(Records(records));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double distinct = timed(false), duplicate = timed(true);
  ASSERT_EQ(loaded.Count(), kChannels);
  EXPECT_EQ(loaded[kChannels - 1].Number, kChannels);
  // Both loads take about the same time (a tenth of a second); the bound is
  // ten times the distinct load, while the walk from 1 for each duplicate
  // takes about thirty times as long.
  EXPECT_LT(duplicate, 10 * distinct) << "distinct: " << distinct << " s";
}

TEST_F(MemoryFileTest, HowTheFileWasReadIsAnswered) {
  EXPECT_EQ(LoadMemories(dir.file("none.k7m"), loaded.list, hotkeys), TDiskRead::Missing);
  ASSERT_TRUE(WriteFileBytes(file, Records({Channel(1), Channel(2)})));
  {
    // Another program holds the file open: it exists but cannot be read.
    const HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LoadMemories(file, loaded.list, hotkeys), TDiskRead::Unreadable);
    CloseHandle(held);
  }
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_EQ(LoadMemories(file, loaded.list, hotkeys), TDiskRead::Read);
  EXPECT_EQ(loaded.Count(), 2);
}

// Any file can be named as the memory file (the Open dialog, a plug-in, the
// settings). One that is not whole records of one layout, or holds no channel,
// is some other program's: it leaves the list as it was and is answered as
// unreadable, so that nothing writes the channels over it.
TEST_F(MemoryFileTest, AFileThatIsNotWholeChannelsIsNotAMemoryFile) {
  const std::string two = Records({Channel(1), Channel(2)});
  const std::string old = OldRecord(Channel(1)) + OldRecord(Channel(2));
  std::string calibration;
  for (int i = 0; calibration.size() < 536; ++i) calibration += "[Cal]\r\nPoint" + std::to_string(i) + "=-73.5\r\n";
  calibration.resize(536);
  const struct {
    const char* What;
    std::string Bytes;
    TDiskRead Answer;
    std::vector<int> Numbers;  // the list afterwards; it held channel 9
  } cases[] = {
      {"some other program's file", calibration, TDiskRead::Unreadable, {9}},
      {"a record cut short", two.substr(0, two.size() - 1), TDiskRead::Unreadable, {9}},
      {"a byte behind the records", two + "x", TDiskRead::Unreadable, {9}},
      {"old records cut short", old.substr(0, old.size() - 4), TDiskRead::Unreadable, {9}},
      {"whole records of no channel", std::string(2 * sizeof(TMemoryRecord), 'x'), TDiskRead::Unreadable, {9}},
      {"one old record and a new one", OldRecord(Channel(1)) + Records({Channel(2)}), TDiskRead::Unreadable, {9}},
      {"new records", two, TDiskRead::Read, {1, 2, 9}},
      {"old records", old, TDiskRead::Read, {1, 2, 9}},
      {"an empty file", "", TDiskRead::Read, {9}},
  };
  for (const auto& c : cases) {
    FreeRecords<TMemoryRecord>(loaded.list);
    loaded.list.Add(new TMemoryRecord(Channel(9, 4)));
    hotkeys.fill(false);
    ASSERT_TRUE(WriteFileBytes(file, c.Bytes));
    EXPECT_EQ(LoadMemories(file, loaded.list, hotkeys), c.Answer) << c.What;
    EXPECT_EQ(Numbers(), c.Numbers) << c.What;
    EXPECT_TRUE(hotkeys[4]) << c.What;
    EXPECT_EQ(CanOpenMemoryFile(file), c.Answer == TDiskRead::Read) << c.What;
  }
  EXPECT_TRUE(CanOpenMemoryFile(dir.file("none.k7m"))) << "a new file";
}

// A name that opens a device (MemoryFile=COM1) reads as a file that cannot
// be read, at once; reading it would wait forever.
TEST_F(MemoryFileTest, ANameThatIsNoDiskFileIsNotRead) {
  ovktest::StalledPipe device;
  ASSERT_TRUE(device.Open());
  TDiskRead read = TDiskRead::Read;
  EXPECT_TRUE(device.ReturnsWithin(3000, [&] { read = LoadMemories(device.Name(), loaded.list, hotkeys); }));
  EXPECT_EQ(read, TDiskRead::Unreadable);
  EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(MemoryFileTest, HotkeysOutsideF2ToF12BecomeNone) {
  hotkeys.fill(true);
  Load(Records({Channel(1, 0), Channel(2, 1), Channel(3, 13), Channel(4, 12), Channel(5, 2), Channel(6, -1)}));
  std::vector<int> keys;
  for (int i = 0; i < loaded.Count(); ++i) keys.push_back(loaded[i].Hotkey);
  EXPECT_EQ(keys, (std::vector<int>{0, 0, 0, 12, 2, 0}));
  for (int h = 0; h <= 12; ++h) EXPECT_EQ(hotkeys[h], h == 2 || h == 12) << h;
}

TEST_F(MemoryFileTest, EmptyFileGivesAnEmptyListAndClearHotkeys) {
  hotkeys.fill(true);
  Load("");
  EXPECT_EQ(loaded.Count(), 0);
  for (bool used : hotkeys) EXPECT_FALSE(used);
}

TEST_F(MemoryFileTest, TextsWithoutTerminatorAreCutAtTheirField) {
  TMemoryRecord r = Channel(1);
  std::memset(r.Callsign, 'C', sizeof r.Callsign);
  std::memset(r.Comment, 'M', sizeof r.Comment);
  Load(WithSums(r));
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(std::strlen(loaded[0].Callsign), 11u);
  EXPECT_EQ(std::strlen(loaded[0].Comment), 31u);
}

TEST(MemoryListTest, FindMemoryTakesTheFirstMatchInAnyOrder) {
  OwnedList<TMemoryRecord> list;
  for (int n : {9, 4, 7, 4}) list.list.Add(new TMemoryRecord(Channel(n)));
  EXPECT_EQ(FindMemory(list.list, 4), 1);
  EXPECT_EQ(FindMemory(list.list, 9), 0);
  EXPECT_EQ(FindMemory(list.list, 5), -1);
}

TEST(MemoryListTest, IndexOfMemorySearchesTheSortedList) {
  OwnedList<TMemoryRecord> list;
  EXPECT_EQ(IndexOfMemory(list.list, 1), -1);
  const std::vector<int> numbers = {1, 4, 7, 9, 12, 30};
  for (int n : numbers) {
    list.list.Add(new TMemoryRecord(Channel(n)));
    // Every number of every list length is found where it is.
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(IndexOfMemory(list.list, numbers[i]), i);
    for (int missing : {0, 2, 5, 8, 10, 13, 31}) EXPECT_EQ(IndexOfMemory(list.list, missing), -1) << missing;
  }
  EXPECT_EQ(IndexOfMemory(list.list, 9, 0, 2), -1);  // outside first..last
  EXPECT_EQ(IndexOfMemory(list.list, 9, 3, 3), 3);
}

TEST(MemoryListTest, SortKeepsTheOrderOfEqualNumbers) {
  OwnedList<TMemoryRecord> list;
  for (int n : {3, 1, 3, 2, 1}) {
    list.list.Add(new TMemoryRecord(Channel(n)));
    list[list.Count() - 1].Frequency = list.Count();  // position in the file
  }
  SortMemories(list.list);
  std::vector<std::pair<int, int64_t>> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back({list[i].Number, list[i].Frequency});
  EXPECT_EQ(order, (std::vector<std::pair<int, int64_t>>{{1, 2}, {1, 5}, {2, 4}, {3, 1}, {3, 3}}));
}

TEST(ExclusionListTest, SortComparesFromFrequenciesUnsigned) {
  OwnedList<TExclusionRecord> list;
  for (int64_t from : {5000000LL, -1LL, 1000000LL, 3000000000LL, 1000000LL}) {
    auto* r = new TExclusionRecord;
    InitExclusionRecord(*r);
    r->From = from;
    r->To = list.Count();  // position before sorting
    list.list.Add(r);
  }
  SortExclusions(list.list);
  std::vector<std::pair<int64_t, int64_t>> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back({list[i].From, list[i].To});
  EXPECT_EQ(order, (std::vector<std::pair<int64_t, int64_t>>{
                       {1000000, 2}, {1000000, 4}, {5000000, 0}, {3000000000LL, 3}, {-1, 1}}));
}

}  // namespace
