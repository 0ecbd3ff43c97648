// .owf recordings: block sizes, the layout of blocks and header, the texts,
// markers, reading across blocks, and files from outside that must be
// refused without harm.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "KQ_OwfFile.h"
#include "TempDir.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;

constexpr uint32_t kDay = 739000;  // some day in this century
// Block size for the settings Record uses, the same as the first case of
// FollowsRateFormatListsAndSeconds. Offsets in the tests build on it: block n starts at 256 + n *
// kBlock.
constexpr uint32_t kBlock = 36160;

// Copies the bytes instead of casting the pointer, so any offset works whatever its alignment.
// There is no bounds check: at + 4 must lie within the string.
uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
void PutU32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// The i >> 9 term shifts the 256-byte pattern by one every 512 bytes, so data taken from the wrong
// place does not match by simple repetition.
std::string Samples(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 13 + (i >> 9));
  return s;
}

class OwfFileTest : public testing::TestWithParam<uint32_t> {
 protected:
  std::unique_ptr<KQ_OwfFile> Open(int create = 0) {
    return std::make_unique<KQ_OwfFile>(path.c_str(), create, GetParam());
  }
  // 16,000 Hz mono 16-bit, lists 0..2, 1 s per block: bytes appended in
  // pieces of 500, a refused piece answered by writing the block.
  void Record(const std::string& samples, int* refusals = nullptr) {
    auto f = Open(1);
    ASSERT_EQ(f->StartRecording(16000, 16, 1, 7, 1, 0, "name", "description"), 1);
    // 72 pieces of 500 bytes make 36,000 and fit this budget. The 73rd would need 36,500 and is
    // refused, so a full block holds 36,000 sample bytes.
    ASSERT_EQ(f->BlockBudget.load(), 36112);
    for (size_t at = 0; at < samples.size(); at += 500) {
      // 16,000 Hz mono 16-bit is 32 bytes per millisecond, so the piece at byte 36,000 is stamped
      // 1,125 ms after the first.
      const uint32_t ms = 43200000 + uint32_t(at / 32);
      if (!f->AppendSamples(samples.data() + at, 500, kDay, ms)) {
        if (refusals) ++*refusals;
        ASSERT_EQ(f->WriteBlock(), 1);
        ASSERT_EQ(f->AppendSamples(samples.data() + at, 500, kDay, ms), 1);
      }
    }
  }
  TempDir dir;
  // Must stay declared after dir, because its initializer calls dir.file().
  std::string path = dir.file("rec.owf");
};

// Each TEST_P runs once per value, which Open passes as the constructor's third argument. 8192 is
// smaller than one 36,160-byte block.
INSTANTIATE_TEST_SUITE_P(Window, OwfFileTest, testing::Values(0u, 8192u));

TEST(OwfBlockSize, FollowsRateFormatListsAndSeconds) {
  struct Case {
    uint32_t rate, bits, channels, mask, seconds, expected;
  } const cases[] = {
      {16000, 16, 1, 7, 1, 36160},  {48000, 16, 1, 0, 1, 108032},
      {8000, 8, 1, 0x7F, 2, 18432}, {16000, 16, 2, 0, 1, 72000},
      {44100, 16, 2, 1, 1, 198592}, {1, 8, 1, 0, 1, 64},
      {192000, 16, 8, 0, 60, 0},    {0xFFFFFFFF, 16, 0xFFFF, 0, 0xFFFFFFFF, 0},
  };
  // Expected sizes are multiples of 64, and 0 means refused. The 192,000 Hz case asks for
  // 184,320,000 bytes, which fits in 32 bits, so a size limit has to refuse it; the last case
  // overflows 32 bits.
  for (const Case& c : cases)
    EXPECT_EQ(KQ_OwfFile::BlockSizeFor(c.rate, c.bits, c.channels, c.mask, c.seconds), c.expected)
        << c.rate << " Hz " << c.channels << " ch " << c.seconds << " s";
}

TEST_P(OwfFileTest, RecordingGivesTheBlocksAndHeaderItsLayoutImplies) {
  const std::string samples = Samples(80000);
  int refusals = 0;
  Record(samples, &refusals);
  EXPECT_EQ(refusals, 2) << "the 73rd piece of each full block";
  const std::string file = ReadFileBytes(path);
  // 80,000 bytes split into 36,000 + 36,000 + 8,000. Record writes only two blocks itself; the
  // third reaches the file when its KQ_OwfFile is destroyed, and takes up a full block too.
  ASSERT_EQ(file.size(), 256 + 3 * kBlock);
  // 18 characters, the 0x1A and the literal's own terminating zero make the 20 bytes.
  EXPECT_EQ(file.substr(0, 20), std::string("Orvantis Wave File\x1A", 20));
  const OwfHeader& h = *reinterpret_cast<const OwfHeader*>(file.data());
  EXPECT_EQ(h.BlockSize, kBlock);
  EXPECT_EQ(h.BlockCount, 3u);
  EXPECT_EQ(h.MarkerMask, 7u);
  EXPECT_EQ(h.TotalFrames, 40000u);
  EXPECT_EQ(h.FirstBlock, 0);
  EXPECT_EQ(h.LastBlock, 2);
  EXPECT_EQ(h.LengthSeconds, 2u) << "2.5 s recorded";
  EXPECT_EQ(h.SampleRate, 16000u);
  EXPECT_EQ(h.BitsPerSample, 16);
  EXPECT_EQ(h.Channels, 1);
  EXPECT_EQ(h.Format.wFormatTag, 1);
  EXPECT_EQ(h.Format.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(h.Format.nBlockAlign, 2);
  EXPECT_EQ(std::string(h.Texts, 17), std::string("name\0description\0", 17));

  struct Block {
    uint32_t ms, lengthMs, frames, bytes;
  } const blocks[] = {{43200000, 1125, 18000, 36000}, {43201125, 1125, 18000, 36000}, {43202250, 250, 4000, 8000}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const size_t at = 256 + n * kBlock;
    EXPECT_EQ(U32At(file, at), blocks[n].ms);
    EXPECT_EQ(U32At(file, at + 4), kDay);
    EXPECT_EQ(U32At(file, at + 8), blocks[n].lengthMs);
    EXPECT_EQ(U32At(file, at + 12), blocks[n].frames);
    EXPECT_EQ(U32At(file, at + 16), blocks[n].bytes);
    // Each list in the mask has a 4-byte count even when it is empty, so the samples start at 20 +
    // 3 * 4 = 32.
    EXPECT_EQ(file.substr(at + 20, 12), std::string(12, '\0')) << "three empty lists";
    EXPECT_EQ(file.substr(at + 32, blocks[n].bytes), samples.substr(n * 36000, blocks[n].bytes));
    const size_t tail = at + 32 + blocks[n].bytes;
    // The rest of a block is zero: 128 bytes in the full ones, 28,128 in the last.
    EXPECT_EQ(file.substr(tail, at + kBlock - tail), std::string(at + kBlock - tail, '\0'));
  }
}

TEST_P(OwfFileTest, ReadsCrossBlocksAndSeekBlockRestarts) {
  const std::string samples = Samples(80000);
  Record(samples);
  auto f = Open();
  ASSERT_EQ(f->HeaderValid, 1);
  std::string got(36100, '\0');
  ASSERT_EQ(f->ReadBytes(got.data(), 36100), 36100u) << "end of one block and start of the next";
  EXPECT_EQ(got, samples.substr(0, 36100));
  std::string rest(50000, '\0');
  ASSERT_EQ(f->ReadBytes(rest.data(), 50000), 80000u - 36100);
  EXPECT_EQ(rest.substr(0, 80000 - 36100), samples.substr(36100));
  EXPECT_EQ(f->ReadBytes(rest.data(), 10), 0u) << "at the end";

  // The reader stands at the end of the data here. Seeking sets it to the first sample of block 1,
  // which is byte 36,000 of the recording.
  f->SeekBlock(1);
  ASSERT_EQ(f->ReadBytes(got.data(), 10), 10u);
  EXPECT_EQ(got.substr(0, 10), samples.substr(36000, 10));
  EXPECT_EQ(f->StartRecording(16000, 16, 1, 0, 1, 0, "", ""), 0) << "the file has content";
}

TEST_P(OwfFileTest, MarkersGoToPresentListsAndAreReadBack) {
  const std::string samples = Samples(1000);
  const uint64_t before = (uint64_t(time(nullptr)));
  {
    auto f = Open(1);
    // Mask 5 selects lists 0 and 2. Null texts are accepted.
    ASSERT_EQ(f->StartRecording(16000, 16, 1, 5, 1, 9, nullptr, nullptr), 1);
    const int32_t budget = f->BlockBudget.load();
    ASSERT_EQ(f->AppendSamples(samples.data(), 1000, kDay, 1000), 1);
    f->AddMarker(0, 11);
    f->AddMarker(2, 22);
    f->AddMarker(0, 33);
    f->AddMarker(1, 44);  // not in the mask
    f->AddMarker(7, 55);  // no such list
    // Three markers were taken at 12 bytes each; the two refused ones cost no budget.
    EXPECT_EQ(f->BlockBudget.load(), budget - 1000 - 36);
  }
  const std::string file = ReadFileBytes(path);
  const size_t at = 256;
  EXPECT_EQ(U32At(file, at + 20), 2u);
  EXPECT_EQ(U32At(file, at + 24), 1u);
  // Only the two present lists have counts, so the block header is 20 + 2 * 4 = 28 bytes. The
  // records follow the samples list by list, not in the order added: 11 and 33 of list 0, then 22
  // of list 2, each with its value at byte 8 of the record.
  const size_t records = at + 28 + 1000;
  EXPECT_EQ(U32At(file, records + 8), 11u);
  EXPECT_EQ(U32At(file, records + 20), 33u);
  EXPECT_EQ(U32At(file, records + 32), 22u);
  EXPECT_EQ(file.substr(records + 36, 64), std::string(64, '\0'));

  auto f = Open();
  ASSERT_EQ(f->ReadBlock(), 1);
  ASSERT_EQ(f->MarkerLists[0].Count, 2u);
  ASSERT_EQ(f->MarkerLists[2].Count, 1u);
  // After reading, MarkerLists is indexed by list number, not by position among the counts stored
  // in the block.
  EXPECT_EQ(f->MarkerLists[1].Count, 0u);
  const OwfMarker& m = f->MarkerLists[2].Records[0];
  EXPECT_EQ(m.Value, 22u);
  // Turns the marker's day number and time of day into seconds since 1970, comparable with time().
  // Markers carry whole seconds, so one set in the same second as before still passes.
  const uint64_t t = uint64_t(m.Day - KQ_OwfFile::kDay1970) * 86400 + m.MsOfDay / 1000;
  EXPECT_GE(t, before);
  EXPECT_LE(t, before + 60);
  EXPECT_EQ(m.MsOfDay % 1000, 0u);
}

// Markers come from the user-interface thread while the block thread
// appends and writes: the samples must come back whole and every block must
// still read.
TEST_P(OwfFileTest, MarkersFromAnotherThreadLeaveBlocksIntact) {
  const std::string samples = Samples(80000);
  std::atomic<bool> stop{false};
  // Not atomic: the marker thread alone changes it, and the test reads it only after join().
  uint32_t added = 0;
  {
    auto f = Open(1);
    ASSERT_EQ(f->StartRecording(16000, 16, 1, 1, 1, 0, "", ""), 1);
    std::thread markers([&] {
      while (!stop.load()) {
        f->AddMarker(0, ++added);
        Sleep(0);
      }
    });
    for (size_t at = 0; at < samples.size(); at += 500) {
      // Markers use up the same budget, so the refusal can come before the 73rd piece and the
      // block boundaries differ from run to run.
      if (!f->AppendSamples(samples.data() + at, 500, kDay, 0)) {
        f->WriteBlock();
        EXPECT_EQ(f->AppendSamples(samples.data() + at, 500, kDay, 0), 1);
      }
    }
    stop = true;
    // The thread uses f by reference, so it must have ended before the scope destroys f.
    markers.join();
  }
  auto f = Open();
  std::string got(80000, '\0');
  ASSERT_EQ(f->ReadBytes(got.data(), 80000), 80000u);
  EXPECT_EQ(got, samples);
  f->SeekBlock(0);
  uint32_t last = 0, seen = 0;
  while (f->ReadBlock()) {
    // ReadBlock does not move on by itself; without this step the loop would read the same block
    // for ever.
    f->NextBlock++;
    for (uint32_t i = 0; i < f->MarkerLists[0].Count; ++i, ++seen) {
      // Values start at 1, so the first one passes against 0. The strict comparison across blocks
      // also catches a marker stored twice.
      EXPECT_GT(f->MarkerLists[0].Records[i].Value, last) << "markers keep their order";
      last = f->MarkerLists[0].Records[i].Value;
    }
  }
  EXPECT_LE(seen, added);
}

TEST_P(OwfFileTest, NameAndDescriptionFitTheHeader) {
  struct Case {
    size_t name, description;
    std::string expected;
  };
  const std::string n200(200, 'n'), d80(80, 'd');
  // The texts share the header's last 174 bytes, both terminators included. A name over 173 is cut
  // to 170 plus dots. A description gets what is left: after a name of 100, 72 characters fit
  // exactly (101 + 72 + 1), while 73 become 69 plus dots. After a name of 170 only 3 bytes remain,
  // too few for dots and a terminator, so it is left out.
  const Case cases[] = {
      {200, 10, std::string(170, 'n') + "...\0"},
      {174, 0, std::string(170, 'n') + "...\0"},
      {173, 10, std::string(173, 'n') + '\0'},
      {170, 10, std::string(170, 'n') + '\0' + std::string(3, '\0')},
      {100, 80, std::string(100, 'n') + '\0' + std::string(69, 'd') + "...\0" + '\0'},
      {100, 72, std::string(100, 'n') + '\0' + std::string(72, 'd') + '\0' + '\0'},
      {100, 73, std::string(100, 'n') + '\0' + std::string(69, 'd') + "...\0" + '\0'},
      {169, 4, std::string(169, 'n') + '\0' + "...\0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " + " << c.description);
    {
      auto f = Open(1);
      ASSERT_EQ(
          f->StartRecording(8000, 8, 1, 0, 1, 0, n200.substr(0, c.name).c_str(), d80.substr(0, c.description).c_str()),
          1);
    }
    std::string expected = c.expected;
    // Appending "...\0" as a C string stops at its zero, so the padding here supplies the missing
    // terminators.
    expected.resize(174, '\0');
    EXPECT_EQ(ReadFileBytes(path).substr(82), expected);
    // StartRecording refuses a file that has content, so the next case needs the path free.
    DeleteFileA(path.c_str());
  }
}

TEST_P(OwfFileTest, StartRecordingRefusesBadParameters) {
  struct Case {
    uint32_t rate, bits, channels, seconds;
  } const cases[] = {{0, 16, 1, 1}, {16000, 12, 1, 1}, {16000, 16, 0, 1}, {16000, 16, 1, 0}, {192000, 16, 8, 100}};
  auto f = Open(1);
  // The same object takes every case, so a refusal must leave it as if no recording had been
  // tried.
  for (const Case& c : cases) {
    EXPECT_EQ(f->StartRecording(c.rate, c.bits, c.channels, 0, c.seconds, 0, "", ""), 0);
    EXPECT_EQ(f->Existed, 0);
    EXPECT_EQ(f->AppendSamples("ab", 2, kDay, 0), 0);
  }
  EXPECT_EQ(f->FileSize, 0u) << "nothing written";
}

// Files from outside: a header that would size a buffer or place a block
// wrongly is refused, and a block whose counts or lengths do not fit in it
// ends the reading there.
TEST_P(OwfFileTest, CorruptFilesAreRefused) {
  std::string good;
  {
    Record(Samples(80000));
    good = ReadFileBytes(path);
  }
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = good;
    PutU32(s, at, v);
    return s;
  };
  struct Case {
    const char* name;
    std::string file;
    int headerValid;
    // Sample bytes a read of 100,000 delivers. A bad block 1 gives 36,000: reading stops there and
    // does not skip ahead to block 2.
    uint32_t readable;
  };
  const size_t block1 = 256 + kBlock;
  std::string wrongMagic = good;
  wrongMagic[0] = 'X';
  // Block 1 has 36,160 - 32 - 36,000 = 128 bytes free, so 10 markers (120 bytes) fit and 11 (132)
  // do not. Some values target 32-bit arithmetic: 0x40000000 markers of 12 bytes wrap to 0, and
  // 0xFFFFFFFF sample bytes plus the 32-byte header wrap to 31. 0xFFFFFFC0 is a multiple of 64, so
  // only its size can rule it out. The value at 72 zeroes the block align but keeps 16 bits per
  // sample in the upper half.
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"truncated header", good.substr(0, 200), 0, 0},
      {"wrong magic", wrongMagic, 0, 0},
      {"zero block size", patched(20, 0), 0, 0},
      {"block size not a multiple of 64", patched(20, 36100), 0, 0},
      {"huge block size", patched(20, 0xFFFFFFC0), 0, 0},
      {"zero rate", patched(52, 0), 0, 0},
      {"zero block align", patched(72, 0x00100000), 0, 0},
      {"first block below -1", patched(40, uint32_t(-7)), 0, 0},
      {"last block at the top of its range", patched(44, 0x7FFFFFFF), 0, 0},
      {"no block yet", patched(40, uint32_t(-1)), 1, 0},
      {"first block past the end", patched(40, 1000000), 1, 0},
      {"sample bytes past the block", patched(block1 + 16, kBlock), 1, 36000},
      {"sample bytes huge", patched(block1 + 16, 0xFFFFFFFF), 1, 36000},
      {"marker count huge", patched(block1 + 20, 0x40000000), 1, 36000},
      {"markers that just fit", patched(block1 + 24, 10), 1, 80000},
      {"markers past the block", patched(block1 + 24, 11), 1, 36000},
      {"cut inside a block's samples", good.substr(0, block1 + 1000), 1, 36000},
      {"cut inside a block header", good.substr(0, block1 + 10), 1, 36000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    auto f = Open();
    // Opening succeeds even when the header is refused; HeaderValid alone tells the two apart.
    ASSERT_TRUE(f->IsOpen());
    EXPECT_EQ(f->HeaderValid, c.headerValid);
    std::string buf(100000, '\0');
    EXPECT_EQ(f->ReadBytes(buf.data(), 100000), c.readable);
    f->SeekBlock(0xFFFFFFFF);
    EXPECT_EQ(f->ReadBytes(buf.data(), 100), 0u);
    // No result to check: the call only has to return, also when the header was refused.
    f->AddMarker(0, 1);
  }
}

}  // namespace
