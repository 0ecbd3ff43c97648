// The four list files: round trips, damaged and truncated records, missing
// and unwritable files, and the fallback files of the per-receiver lists.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "AutoStepList.h"
#include "ExclusionList.h"
#include "ListFileFixture.h"
#include "MemoryList.h"
#include "RangeList.h"

using namespace filestest;
using ovktest::ReadFileBytes;
using ovktest::WriteFileBytes;

namespace {

// Runs one set of tests over four kinds of list file. Each struct here adapts one kind: Make
// builds record i with values that differ by i, OwnFile names the file, and Load and Save call the
// list's own functions. The typed tests compare bytes, either of the file or of the loaded
// records, with images that FileOf builds from the same Make. The separate tests at the end cover
// file names, a range list that is gone, and auto-step files that mix two record sizes.
struct MemoryFile {
  using Record = TMemoryRecord;
  static Record Make(int i) {
    Record r;
    InitMemoryRecord(r);
    // Numbers are distinct and rise with i, so loading neither renumbers nor reorders the records
    // and the byte comparison holds.
    r.Number = 10 + i;
    r.Frequency = 3000000000LL + i;  // beyond 32 bits
    r.Groups = 0x8001u >> i;
    // Loading clears hotkeys outside 2 to 12, so this has to stay in that range; the highest i in
    // use, 7, gives 9.
    r.Hotkey = 2 + i;
    r.Flags = MEMORY_LOCKOUT | (3u << MEMORY_PRIORITY_SHIFT);
    r.Squelch = -100 - i;
    r.Mode = i;
    std::strcpy(r.Callsign, "DL1ABC");
    std::strcpy(r.Comment, "a comment");
    r.IFShift = -1500 + i;
    r.Bandwidth = 6000 + i;
    return r;
  }
  static std::string OwnFile(const ListFolders& f) { return f.program.file("K7memory.k7m"); }
  static void Load(const ListFolders& f, TList& list) {
    THotkeyInUse hotkeys{};
    LoadMemories(OwnFile(f), list, hotkeys);
  }
  static bool Save(const ListFolders& f, TList& list) { return SaveMemories(OwnFile(f), list); }
};

struct AutoStepFile {
  using Record = TAutoStepRecord;
  static Record Make(int i) {
    Record r;
    InitAutoStepRecord(r);
    r.Lower = 100000 * (i + 1);
    r.Upper = 3000000000LL + i;
    r.Step = 5000 + i;
    r.Mode = 4;
    r.Squelch = i == 0 ? -1 : -90;
    std::strcpy(r.Description, "broadcast");
    return r;
  }
  static std::string OwnFile(const ListFolders& f) { return f.names.AutoSteps(); }
  static std::string Fallback() { return AUTOSTEP_FALLBACK_FILE; }
  static void Load(const ListFolders& f, TList& list) { LoadAutoSteps(f.names, list); }
  static bool Save(const ListFolders& f, TList& list) { return SaveAutoSteps(f.names, list); }
};

struct ExclusionFile {
  using Record = TExclusionRecord;
  static Record Make(int i) {
    Record r;
    InitExclusionRecord(r);
    r.From = 1000000 * (i + 1);
    r.To = 3000000000LL + i;
    return r;
  }
  static std::string OwnFile(const ListFolders& f) { return f.names.Exclusions(); }
  static std::string Fallback() { return EXCLUSIONS_FALLBACK_FILE; }
  static void Load(const ListFolders& f, TList& list) { LoadExclusions(f.names, list); }
  static bool Save(const ListFolders& f, TList& list) { return SaveExclusions(f.names, list); }
};

struct RangeFile {
  using Record = TRangeRecord;
  static Record Make(int i) {
    Record r;
    InitRangeRecord(r);
    r.Lower = 500000 + i;
    r.Upper = 3000000000LL + i;
    r.Step = 9000;
    r.Mode = 1;
    r.Squelch = i == 0 ? RANGE_SQUELCH_NONE : -80;
    r.Flags = i == 1 ? RANGE_OFF : 0;
    std::strcpy(r.Description, "medium wave");
    return r;
  }
  // Ranges() is a bare name without a folder, so the file lands in the current folder, which
  // ListFolders has set to its own.
  static std::string OwnFile(const ListFolders& f) { return f.current.file(f.names.Ranges()); }
  static std::string Fallback() { return RANGES_FALLBACK_FILE; }
  static void Load(const ListFolders& f, TList& list) { LoadRanges(f.names, list); }
  // The ranges dialog hands its list over: saving frees it.
  static bool Save(const ListFolders& f, TList& list) {
    // SaveRanges frees the list it is given, so it gets a copy of every record; the caller's list
    // still owns the originals and frees them itself.
    auto* handed = new TList;
    for (int i = 0; i < list.Count(); ++i) handed->Add(new Record(*RecordAt<Record>(list, i)));
    const bool written = SaveRanges(f.names, handed);
    EXPECT_EQ(handed, nullptr);
    return written;
  }
};

// Gives the bytes of a file with count records starting at record from, sum words included:
// FileOf<File>(1, 2) is the third record alone.
template <class File>
std::string FileOf(int count, int from = 0) {
  std::string bytes;
  for (int i = from; i < from + count; ++i) bytes += WithSums(File::Make(i));
  return bytes;
}

template <class File>
class RecordFileTest : public ::testing::Test {
 protected:
  using Record = typename File::Record;
  ListFolders folders;
  OwnedList<Record> loaded;

  // Loading adds to the list and does not clear it, so a test that loads repeatedly has to free
  // the records in between.
  std::string Load() {
    File::Load(folders, loaded.list);
    return RecordBytes<Record>(loaded.list);
  }
};

using AllFiles = ::testing::Types<MemoryFile, AutoStepFile, ExclusionFile, RangeFile>;
// Each test below runs once for every type in the list, with that type as TypeParam. The fixture
// is a template, so its members need this-> to be found.
TYPED_TEST_SUITE(RecordFileTest, AllFiles);

TYPED_TEST(RecordFileTest, SavedRecordsComeBackWithTheirSumWords) {
  OwnedList<typename TestFixture::Record> saved;
  for (int i = 0; i < 3; ++i) saved.list.Add(new typename TestFixture::Record(TypeParam::Make(i)));
  ASSERT_TRUE(TypeParam::Save(this->folders, saved.list));

  // The records from Make carry no sums of their own, so this match shows that saving stores them.
  EXPECT_EQ(ReadFileBytes(TypeParam::OwnFile(this->folders)), FileOf<TypeParam>(3));
  EXPECT_EQ(this->Load(), FileOf<TypeParam>(3));
}

TYPED_TEST(RecordFileTest, AnyChangedByteDropsExactlyThatRecord) {
  const std::string good = FileOf<TypeParam>(3);
  const size_t size = sizeof(typename TestFixture::Record);
  const std::string kept = FileOf<TypeParam>(1) + FileOf<TypeParam>(1, 2);
  // Every byte of the middle record has its turn, the sum words included, so damage to a sum
  // counts like damage to the data.
  for (size_t at = size; at < 2 * size; ++at) {
    std::string damaged = good;
    damaged[at] ^= 0x10;
    ASSERT_TRUE(WriteFileBytes(TypeParam::OwnFile(this->folders), damaged));
    // Without this the two records kept in the round before would still be in the list.
    FreeRecords<typename TestFixture::Record>(this->loaded.list);
    ASSERT_EQ(this->Load(), kept) << "byte " << at - size << " of the middle record";
  }
}

TYPED_TEST(RecordFileTest, ShortLastRecordIsDropped) {
  const std::string two = FileOf<TypeParam>(2);
  // With one byte missing the second record is incomplete, while the first is still whole.
  ASSERT_TRUE(WriteFileBytes(TypeParam::OwnFile(this->folders), two.substr(0, two.size() - 1)));
  // A memory file is taken only whole (any file can be named as one).
  const bool wholeOnly = std::is_same_v<TypeParam, MemoryFile>;
  EXPECT_EQ(this->Load(), wholeOnly ? std::string() : FileOf<TypeParam>(1));
}

TYPED_TEST(RecordFileTest, MissingFileLeavesTheListAsItWas) {
  this->loaded.list.Add(new typename TestFixture::Record(TypeParam::Make(7)));
  EXPECT_EQ(this->Load(), RecordBytes<typename TestFixture::Record>(this->loaded.list));
  EXPECT_EQ(this->loaded.Count(), 1);
}

TYPED_TEST(RecordFileTest, FileThatCannotBeCreatedIsSkipped) {
  // A folder that already has the file's name makes creating the file fail.
  ASSERT_TRUE(CreateDirectoryA(TypeParam::OwnFile(this->folders).c_str(), nullptr));
  OwnedList<typename TestFixture::Record> list;
  list.list.Add(new typename TestFixture::Record(TypeParam::Make(0)));
  EXPECT_FALSE(TypeParam::Save(this->folders, list.list));
  // A failed save must leave the caller's record in the list.
  EXPECT_EQ(list.Count(), 1);
}

// The per-receiver lists fall back to a file in the current folder that is
// read but never written.
template <class File>
class FallbackFileTest : public RecordFileTest<File> {};

using ReceiverFiles = ::testing::Types<AutoStepFile, ExclusionFile, RangeFile>;
// The memory file is left out, as its adapter has no Fallback.
TYPED_TEST_SUITE(FallbackFileTest, ReceiverFiles);

TYPED_TEST(FallbackFileTest, FallbackIsReadButTheReceiversOwnFileIsWritten) {
  const std::string fallback = this->folders.current.file(TypeParam::Fallback());
  ASSERT_TRUE(WriteFileBytes(fallback, FileOf<TypeParam>(2)));
  EXPECT_EQ(this->Load(), FileOf<TypeParam>(2));

  this->loaded.list.Add(new typename TestFixture::Record(TypeParam::Make(2)));
  ASSERT_TRUE(TypeParam::Save(this->folders, this->loaded.list));
  // All three records go to the receiver's own file, and the fallback keeps its two, which the
  // next line checks.
  EXPECT_EQ(ReadFileBytes(TypeParam::OwnFile(this->folders)), FileOf<TypeParam>(3));
  EXPECT_EQ(ReadFileBytes(fallback), FileOf<TypeParam>(2));
}

TYPED_TEST(FallbackFileTest, ReceiversOwnFileWinsOverTheFallback) {
  ASSERT_TRUE(WriteFileBytes(this->folders.current.file(TypeParam::Fallback()), FileOf<TypeParam>(2)));
  // Record 4 is not among the fallback's records 0 and 1, so the result shows which file was read
  // and that the two were not merged.
  ASSERT_TRUE(WriteFileBytes(TypeParam::OwnFile(this->folders), FileOf<TypeParam>(1, 4)));
  EXPECT_EQ(this->Load(), FileOf<TypeParam>(1, 4));
}

TEST(ListFileNamesTest, DemoReceiverFilesAreNamedDemo) {
  // Windows allows no asterisk in a file name, so the demo serial cannot be used as it is.
  EXPECT_EQ(ListFileSerial("**DEMO**", true), "demo");
  EXPECT_EQ(ListFileSerial("00012345", false), "00012345");
  const TListFileNames names{"C:\\prog\\", "demo"};
  EXPECT_EQ(names.AutoSteps(), "C:\\prog\\demo.k7s");
  EXPECT_EQ(names.Exclusions(), "C:\\prog\\demo.k7e");
  EXPECT_EQ(names.Ranges(), "demo.k7r");
}

TEST(RangeFileTest, SavingAListThatIsGoneDoesNothing) {
  ListFolders folders;
  TList* gone = nullptr;
  // SaveRanges sets the caller's pointer to null, as the range adapter checks, so a second call
  // with the same variable arrives here.
  EXPECT_FALSE(SaveRanges(folders.names, gone));
  EXPECT_EQ(GetFileAttributesA(folders.names.Ranges().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Older auto-step files hold 72-byte records: one dropped word in front of
// the description.
std::string OldAutoStep(int i) {
  const TAutoStepRecord r = AutoStepFile::Make(i);
  char old[72] = {};
  // Both layouts share the first 32 bytes. In the old one the extra word follows at 32, the
  // description at 36 and the sum at 68, against 32 and 64 for the last two in the new one.
  std::memcpy(old, &r, 32);
  // A non-zero pattern, so that a loader taking this word as the start of the description would
  // give a visible difference.
  const uint32_t dropped = 0xA5A5A5A5u;
  std::memcpy(old + 32, &dropped, 4);
  std::memcpy(old + 36, r.Description, 32);
  StoreRecordSum(old, sizeof old, 68);
  return std::string(old, sizeof old);
}

std::string NewAutoStep(int i) { return WithSums(AutoStepFile::Make(i)); }

TEST(AutoStepFileTest, DamagedRecordsInMixedFilesCostOnlyThemselves) {
  struct Case {
    const char* layout;  // N a 68-byte record, O an old 72-byte one, lower case damaged
  };
  // The record sizes differ, so the loader has to find the next start after damage on its own. In
  // "NoNO" the damaged record begins at byte 68 and the next good one at 140, not at 136 as
  // 68-byte steps would have it.
  for (const Case c : {Case{"NNNN"}, Case{"NnNN"}, Case{"NnnN"}, Case{"OOOO"}, Case{"oOOO"}, Case{"OooO"}, Case{"NOON"},
                       Case{"NoNO"}, Case{"OnNO"}, Case{"NNNo"}}) {
    // New folders for every case, so no file of an earlier layout is left to be read.
    ListFolders folders;
    std::string file, expected;
    for (int i = 0; c.layout[i]; ++i) {
      const char kind = c.layout[i];
      std::string record = kind == 'N' || kind == 'n' ? NewAutoStep(i) : OldAutoStep(i);
      // Changed after the sum was stored, so the sum no longer fits. Byte 40 is the ninth byte of
      // the description in a new record and the fifth in an old one.
      if (kind == 'n' || kind == 'o') record[40] ^= 1;  // in the description
      else expected += NewAutoStep(i);
      file += record;
    }
    ASSERT_TRUE(WriteFileBytes(folders.names.AutoSteps(), file));
    OwnedList<TAutoStepRecord> loaded;
    LoadAutoSteps(folders.names, loaded.list);
    // Old records come back as 68-byte ones with the description moved in
    // front (their sum words are the old ones until the next save).
    for (int i = 0; i < loaded.Count(); ++i) StoreRecordSum(&loaded[i], sizeof(TAutoStepRecord), 64);
    EXPECT_EQ(RecordBytes<TAutoStepRecord>(loaded.list), expected) << c.layout;
  }
}

}  // namespace
