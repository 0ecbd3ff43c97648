// The random-access file with and without its worker: write-behind,
// read-ahead, positions, truncation and what the file holds afterwards.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ExclusionScope.h"
#include "KQ_AsyncFile.h"
#include "TempDir.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;

std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17) >> 3);
  return s;
}

std::string ReadN(KQ_AsyncFile& f, uint32_t n) {
  std::string s(n, '\0');
  s.resize(f.Read(s.data(), n));
  return s;
}

uint32_t WriteS(KQ_AsyncFile& f, const std::string& s) { return f.Write(s.data(), uint32_t(s.size())); }

// Window sizes: 0 unbuffered, else the worker's window.
class AsyncFileTest : public testing::TestWithParam<uint32_t> {
 protected:
  TempDir dir;
  std::string path = dir.file("data.bin");
};

INSTANTIATE_TEST_SUITE_P(Windows, AsyncFileTest, testing::Values(0u, 64u, 4096u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return "window" + std::to_string(i.param); });

TEST_P(AsyncFileTest, OpeningMissingAndExistingFiles) {
  {
    KQ_AsyncFile f(dir.file("a\\b\\missing.bin").c_str(), 0, GetParam());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.IsBuffered());
    char byte = 'x';
    EXPECT_EQ(f.Write(&byte, 1), 0u);
    EXPECT_EQ(f.Read(&byte, 1), 0u);
    EXPECT_EQ(f.SetReadPosition(0, 0), 0);
    EXPECT_EQ(f.SetWritePosition(0, 0), 0);
    EXPECT_EQ(f.Truncate(), 0);
  }
  EXPECT_EQ(GetFileAttributesA(dir.file("a").c_str()), INVALID_FILE_ATTRIBUTES);
  {
    KQ_AsyncFile f(dir.file("a\\b\\missing.bin").c_str(), 1, GetParam());
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.IsBuffered(), GetParam() > 0);
    EXPECT_EQ(f.Existed, 0);
    EXPECT_EQ(f.FileSize, 0u);
  }
  EXPECT_EQ(ReadFileBytes(dir.file("a\\b\\missing.bin")), "");
  ASSERT_TRUE(WriteFileBytes(path, "12345"));
  KQ_AsyncFile f(path.c_str(), 1, GetParam());
  EXPECT_EQ(f.Existed, 1);
  EXPECT_EQ(f.FileSize, 5u);
  EXPECT_EQ(ReadN(f, 10), "12345");
  EXPECT_EQ(ReadN(f, 10), "");  // only at the end of the file
}

TEST_P(AsyncFileTest, WritesAreReadBackAtOnce) {
  KQ_AsyncFile f(path.c_str(), 1, GetParam());
  EXPECT_EQ(f.Write("x", 0), 0u);
  EXPECT_EQ(f.FileSize, 0u);
  EXPECT_TRUE(f.QueueOldest == nullptr);

  const std::string first = Pattern(300);
  EXPECT_EQ(WriteS(f, first), 300u);
  EXPECT_EQ(f.WritePosition, 300u);
  EXPECT_EQ(f.FileSize, 300u);
  EXPECT_EQ(ReadN(f, 40), first.substr(0, 40));

  // Bytes the window already holds are replaced by a later write.
  f.SetWritePosition(10, 0);
  EXPECT_EQ(WriteS(f, "NEW"), 3u);
  f.SetReadPosition(0, 0);
  std::string want = first;
  want.replace(10, 3, "NEW");
  EXPECT_EQ(ReadN(f, 30), want.substr(0, 30));
  EXPECT_EQ(ReadN(f, 270), want.substr(30));
}

TEST_P(AsyncFileTest, PositionsStayWithinTheFile) {
  ASSERT_TRUE(WriteFileBytes(path, Pattern(100)));
  KQ_AsyncFile f(path.c_str(), 0, GetParam());
  struct Row {
    int64_t offset;
    int origin;
    uint64_t want;
  };
  const Row reads[] = {{-10, 0, 0},  {40, 0, 40},   {5, 1, 45},          {-50, 1, 0},       {0, 2, 100},
                       {-30, 2, 70}, {500, 0, 100}, {INT64_MAX, 1, 100}, {INT64_MIN, 2, 0}, {20, 7, 20}};
  for (const Row& r : reads) {
    EXPECT_EQ(f.SetReadPosition(r.offset, r.origin), 1);
    EXPECT_EQ(f.ReadPosition, r.want) << r.offset << " from " << r.origin;
  }
  EXPECT_EQ(f.SetWritePosition(0, 2), 1);
  EXPECT_EQ(f.WritePosition, 100u);
  // The end includes bytes still queued.
  EXPECT_EQ(WriteS(f, Pattern(50)), 50u);
  EXPECT_EQ(f.SetWritePosition(1000, 0), 1);
  EXPECT_EQ(f.WritePosition, 150u);
  EXPECT_EQ(f.SetReadPosition(-1, 2), 1);
  EXPECT_EQ(f.ReadPosition, 149u);
}

TEST_P(AsyncFileTest, TruncatePullsTheReaderBack) {
  const std::string content = Pattern(200);
  ASSERT_TRUE(WriteFileBytes(path, content));
  KQ_AsyncFile f(path.c_str(), 0, GetParam());
  EXPECT_EQ(ReadN(f, 60), content.substr(0, 60));  // the window now holds the first bytes
  f.SetWritePosition(50, 0);
  EXPECT_EQ(f.Truncate(), 1);
  EXPECT_EQ(f.FileSize, 50u);
  EXPECT_EQ(f.ReadPosition, 50u);
  EXPECT_EQ(ReadN(f, 10), "");
  f.SetReadPosition(40, 0);
  EXPECT_EQ(ReadN(f, 60), content.substr(40, 10));
  // Growing again after the cut does not bring back the old bytes.
  f.SetWritePosition(0, 2);
  EXPECT_EQ(WriteS(f, "tail"), 4u);
  f.SetReadPosition(48, 0);
  EXPECT_EQ(ReadN(f, 20), content.substr(48, 2) + "tail");
  EXPECT_LE(f.WindowFill, f.WindowSize);
}

TEST_P(AsyncFileTest, DestroyingWritesEveryQueuedByte) {
  std::string want;
  {
    KQ_AsyncFile f(path.c_str(), 1, GetParam());
    // Holding the handle's lock keeps the worker from writing meanwhile.
    KQThreadExclusion_Enter(&f.FileLock);
    for (int i = 0; i < 200; ++i) {
      const std::string chunk = Pattern(100 + i, unsigned(i));
      EXPECT_EQ(WriteS(f, chunk), chunk.size());
      want += chunk;
    }
    EXPECT_EQ(f.QueueOldest != nullptr, f.IsBuffered());
    KQThreadExclusion_Leave(&f.FileLock);
  }
  EXPECT_EQ(ReadFileBytes(path), want);
}

// Random writes, reads, seeks and cuts against a plain copy of the file,
// while the worker slides and tops up its window behind the reader.
TEST_P(AsyncFileTest, MatchesAPlainCopyUnderMixedUse) {
  std::srand(38);
  std::string model = Pattern(3000);
  ASSERT_TRUE(WriteFileBytes(path, model));
  {
    KQ_AsyncFile f(path.c_str(), 0, GetParam());
    uint64_t reader = 0, writer = 0;
    for (int step = 0; step < 3000; ++step) {
      const int op = std::rand() % 10;
      if (op < 4) {
        const uint32_t n = 1 + std::rand() % 90;
        const std::string got = ReadN(f, n);
        const std::string want = reader < model.size() ? model.substr(reader, n) : "";
        ASSERT_EQ(got, want) << "step " << step << " read " << n << " at " << reader;
        reader += got.size();
      } else if (op < 7) {
        const std::string bytes = Pattern(1 + std::rand() % 70, unsigned(step));
        ASSERT_EQ(WriteS(f, bytes), bytes.size());
        if (writer + bytes.size() > model.size()) model.resize(writer + bytes.size());
        model.replace(writer, bytes.size(), bytes);
        writer += bytes.size();
      } else if (op < 8) {
        reader = std::rand() % (model.size() + 1);
        f.SetReadPosition(int64_t(reader), 0);
      } else if (op < 9) {
        writer = std::rand() % (model.size() + 1);
        f.SetWritePosition(int64_t(writer), 0);
      } else if (std::rand() % 4 == 0) {
        ASSERT_EQ(f.Truncate(), 1);
        model.resize(writer);
        reader = std::min<uint64_t>(reader, writer);
      }
      ASSERT_EQ(f.FileSize, model.size()) << "step " << step;
      ASSERT_EQ(f.ReadPosition, reader);
    }
  }
  EXPECT_EQ(ReadFileBytes(path), model);
}

class BufferedFileTest : public testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("data.bin");
};

TEST_F(BufferedFileTest, AReadAtTheWindowEndRefillsIt) {
  const std::string content = Pattern(1000);
  ASSERT_TRUE(WriteFileBytes(path, content));
  KQ_AsyncFile f(path.c_str(), 0, 256);
  ASSERT_TRUE(f.IsBuffered());
  EXPECT_EQ(ReadN(f, 100), content.substr(0, 100));
  {
    ExclusionScope window(&f.WindowLock);
    f.SetReadPosition(int64_t(f.WindowBase + f.WindowFill), 0);
  }
  const uint64_t at = f.ReadPosition;
  EXPECT_EQ(ReadN(f, 50), content.substr(at, 50));
  f.SetReadPosition(-20, 2);
  EXPECT_EQ(ReadN(f, 50), content.substr(980));
  EXPECT_EQ(ReadN(f, 50), "");
}

TEST_F(BufferedFileTest, AReadLargerThanTheWindowBypassesIt) {
  const std::string content = Pattern(1000);
  ASSERT_TRUE(WriteFileBytes(path, content));
  KQ_AsyncFile f(path.c_str(), 0, 256);
  EXPECT_EQ(ReadN(f, 10), content.substr(0, 10));
  // Holding the handle's lock (the reads here re-enter it) keeps the worker
  // from topping the emptied window up again before it is looked at.
  ExclusionScope file(&f.FileLock);
  EXPECT_EQ(ReadN(f, 300), content.substr(10, 300));
  ExclusionScope window(&f.WindowLock);
  EXPECT_EQ(f.WindowFill, 0u);
}

// Requests are kept for reuse: a write larger than each free request fills
// them newest-freed first and puts only the rest into one new request.
TEST_F(BufferedFileTest, ALargeWriteReusesTheFreeRequests) {
  KQ_AsyncFile f(path.c_str(), 1, 64);
  char sync;
  const std::string content = Pattern(90);
  WriteS(f, content.substr(0, 10));
  f.Read(&sync, 1);  // a read waits until the queue is written
  WriteS(f, content.substr(10, 30));
  f.Read(&sync, 1);
  WriteS(f, content.substr(40, 50));
  f.Read(&sync, 1);

  struct Seen {
    uint32_t capacity;
    uint64_t offset;
  };
  std::vector<Seen> free;
  {
    ExclusionScope lock(&f.FreeLock);
    for (WriteRequest* r = f.FreeList; r; r = r->older) free.push_back({r->capacity, r->offset});
  }
  // The 30-byte write took the 10-byte request and a new one of 20; the
  // 50-byte write took that 20 first, then the 10, then a new 20.
  ASSERT_EQ(free.size(), 3u);
  EXPECT_EQ(free[0].capacity, 20u);
  EXPECT_EQ(free[0].offset, 70u);
  EXPECT_EQ(free[1].capacity, 10u);
  EXPECT_EQ(free[1].offset, 60u);
  EXPECT_EQ(free[2].capacity, 20u);
  EXPECT_EQ(free[2].offset, 40u);
  f.SetReadPosition(0, 0);
  EXPECT_EQ(ReadN(f, 90), content);
}

// A queued write that fails is not lost silently: the next write says so.
TEST_F(BufferedFileTest, AFailedQueuedWriteStopsFurtherWrites) {
  KQ_AsyncFile f(path.c_str(), 1, 64);
  {
    ExclusionScope lock(&f.FileLock);
    HANDLE readOnly =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    CloseHandle(f.File);
    f.File = readOnly;
  }
  EXPECT_EQ(WriteS(f, "lost"), 4u);
  char sync;
  f.Read(&sync, 1);
  EXPECT_EQ(WriteS(f, "next"), 0u);
}

}  // namespace
