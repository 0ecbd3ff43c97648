// The keyed-record file: reading, in-place rewrite, growth with the entries
// behind moving forward, damaged entries, creation and a file held by another
// writer.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "KeyedRecordFile.h"
#include "TempDir.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;

std::string Int32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string Entry(const std::string& key, const std::string& data) { return key + Int32(int32_t(data.size())) + data; }

std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7);
  return s;
}

class KeyedRecordFileTest : public testing::Test {
 protected:
  std::string Write(const std::string& key, const std::string& data) {
    EXPECT_EQ(WriteKeyedRecord(path.c_str(), data.data(), int32_t(data.size()), key.data(), int32_t(key.size())), 1);
    return ReadFileBytes(path);
  }
  // The stored data for key, read into n bytes that start as 'd'.
  std::string Read(const std::string& key, size_t n, int32_t* result = nullptr) {
    std::string out(n, 'd');
    const int32_t r = ReadKeyedRecord(path.c_str(), out.data(), int32_t(n), key.data(), int32_t(key.size()));
    if (result) *result = r;
    return out;
  }

  TempDir dir;
  std::string path = dir.file("K751Demod_Config.dat");
  const std::string a = Entry("AAAA", Bytes(4712, 1)), b = Entry("BBBB", Bytes(4712, 2)),
                    c = Entry("CCCC", Bytes(4712, 3));
};

TEST_F(KeyedRecordFileTest, ReadsTheFirstEntryWithTheKey) {
  // Entries of other data lengths are skipped by their length.
  ASSERT_TRUE(WriteFileBytes(path, Entry("XXXX", "123") + Entry("BBBB", "first") + Entry("BBBB", "second")));
  int32_t result = 0;
  EXPECT_EQ(Read("BBBB", 8, &result), "firstddd");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Read("BBBB", 3), "fir");
  EXPECT_EQ(Read("ZZZZ", 4, &result), "dddd");
  EXPECT_EQ(result, 1);  // opened, not found
}

TEST_F(KeyedRecordFileTest, EqualLengthRewritesOnlyTheDataBytes) {
  ASSERT_TRUE(WriteFileBytes(path, a + b + c));
  const std::string fresh = Bytes(4712, 9);
  const std::string after = Write("BBBB", fresh);
  EXPECT_EQ(after.size(), 3 * 4720u);
  EXPECT_EQ(after, a + Entry("BBBB", fresh) + c);
}

TEST_F(KeyedRecordFileTest, ALengthChangeMovesTheFollowersForward) {
  const std::string old = Entry("BBBB", Bytes(4000, 5));
  ASSERT_TRUE(WriteFileBytes(path, a + old + c));
  const std::string fresh = Bytes(4712, 9);
  EXPECT_EQ(Write("BBBB", fresh), a + c + Entry("BBBB", fresh));
  // Shrinking cuts the bytes the shorter entry leaves over.
  EXPECT_EQ(Write("AAAA", "tiny"), c + Entry("BBBB", fresh) + Entry("AAAA", "tiny"));
}

// Nothing behind a damaged entry can be read: the writer puts its entry in
// the damaged one's place and cuts the file there, so that no later read
// takes the damaged head with the new bytes behind it as an entry.
TEST_F(KeyedRecordFileTest, DamagedLengthsEndTheSearchAndTheWriteReplacesThem) {
  struct Row {
    const char* name;
    int32_t length;
  };
  const Row rows[] = {{"negative", -1}, {"past the end", 5000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string damaged = a + "BBBB" + Int32(r.length) + Bytes(100, 4) + c;
    ASSERT_TRUE(WriteFileBytes(path, damaged));
    EXPECT_EQ(Read("CCCC", 4), "dddd");
    EXPECT_EQ(Write("CCCC", "new"), a + Entry("CCCC", "new"));
    EXPECT_EQ(Read("CCCC", 3), "new");
  }
}

TEST_F(KeyedRecordFileTest, ACutShortEntryLeavesTheFileAsItWas) {
  const std::string cut[] = {a + "BB", a + "BBBB" + Int32(4712).substr(0, 2)};
  for (const std::string& content : cut) {
    ASSERT_TRUE(WriteFileBytes(path, content));
    EXPECT_EQ(WriteKeyedRecord(path.c_str(), "data", 4, "CCCC", 4), 0);
    EXPECT_EQ(ReadFileBytes(path), content);
  }
}

TEST_F(KeyedRecordFileTest, AMissingFileIsCreatedWithItsFolders) {
  const std::string deep = dir.file("x\\y\\K751Demod_Config.dat");
  char out[4] = {'d', 'd', 'd', 'd'};
  EXPECT_EQ(ReadKeyedRecord(deep.c_str(), out, 4, "AAAA", 4), 0);
  EXPECT_EQ(GetFileAttributesA(dir.file("x").c_str()), INVALID_FILE_ATTRIBUTES);  // reading creates nothing
  EXPECT_EQ(WriteKeyedRecord(deep.c_str(), "data", 4, "AAAA", 4), 1);
  EXPECT_EQ(ReadFileBytes(deep), Entry("AAAA", "data"));
}

TEST_F(KeyedRecordFileTest, NamedRecordNameDefaultsToItsFirstText) {
  std::string named(160, '\0');
  std::memset(named.data(), 'n', 128);  // a first text without its terminator
  ASSERT_TRUE(WriteFileBytes(path, Entry("KEY1", named)));
  char record[160];
  EXPECT_EQ(ReadNamedRecord(record, path.c_str(), "KEY1", 4), 1);
  EXPECT_EQ(std::string(record + 128), std::string(31, 'n'));
  EXPECT_EQ(ReadNamedRecord(record, dir.file("none.dat").c_str(), "KEY1", 4), 0);
}

// Another process holding the file without sharing writes.
HANDLE HoldFile(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(KeyedRecordFileTest, AWriterWaitsForAHeldFileAWhile) {
  ASSERT_TRUE(WriteFileBytes(path, a));
  HANDLE held = HoldFile(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const DWORD start = GetTickCount();
  EXPECT_EQ(WriteKeyedRecord(path.c_str(), "data", 4, "BBBB", 4), 0);
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, DWORD(kKeyedFileOpenTries - 1) * 10 * 9 / 10);
  // A writer that never gives up: the retries' pauses take about a second,
  // a few on a loaded machine; the bound is over ten times that.
  EXPECT_LT(waited, 60000u);

  // Released while the writer retries: the write goes through.
  std::thread release([held] {
    Sleep(100);
    CloseHandle(held);
  });
  EXPECT_EQ(WriteKeyedRecord(path.c_str(), "data", 4, "BBBB", 4), 1);
  release.join();
  EXPECT_EQ(ReadFileBytes(path), a + Entry("BBBB", "data"));
}

}  // namespace
