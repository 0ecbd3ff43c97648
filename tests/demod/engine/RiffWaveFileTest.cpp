// .wav files: the layout written, segment walking, the repairs made when a
// file is opened, seeking and reading, and files from outside that must be
// refused without harm.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KQ_RiffWaveFile.h"
#include "TempDir.h"
#include "WaveBytes.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;
using namespace wavebytes;

// The i >> 8 term matters because i * 7 alone repeats every 256 bytes; with it, data read from 256
// bytes too far along differs. The seed shifts the whole pattern by 31, so blocks from different
// segments can be told apart.
std::string Samples(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + seed * 31 + (i >> 8));
  return s;
}

// The segment without the 8-byte RIFF header: 38 bytes from "WAVE" to the data size field, then
// the data. Two such segments can therefore be joined inside one Riff().
std::string Pcm16Mono(const std::string& data) { return Segment(Fmt(1, 1, 16000, 2, 16), data); }

// The loop ends on the first Read that returns 0. Reads are cut to whole frames, so piece must
// hold at least one frame or the result is empty at once.
std::string ReadAll(KQ_RiffWaveFile& f, uint32_t piece = 1000) {
  std::string out, buf(piece, '\0');
  while (uint32_t got = f.Read(buf.data(), piece)) out += buf.substr(0, got);
  return out;
}

// Window sizes: 0 unbuffered, else write-behind with read-ahead.
class RiffWaveFileTest : public testing::TestWithParam<uint32_t> {
 protected:
  // The tests hold the file in an inner scope or reset the pointer before comparing bytes on disk,
  // because with write-behind the contents are only certain after the destructor has run.
  std::unique_ptr<KQ_RiffWaveFile> Open(int create = 0) {
    return std::make_unique<KQ_RiffWaveFile>(path.c_str(), create, GetParam());
  }
  // Must stay declared before path, whose initializer uses it.
  TempDir dir;
  std::string path = dir.file("rec.wav");
};

INSTANTIATE_TEST_SUITE_P(Window, RiffWaveFileTest, testing::Values(0u, 4096u));

// Checks the header byte by byte, then reopens the file. The expected sizes follow from 3200 data
// bytes: 4 + 26 + 8 + 3200 = 3238 for RIFF, and 8 more for the whole file.
TEST_P(RiffWaveFileTest, WrittenFileHasTheDocumentedLayout) {
  const std::string samples = Samples(3200);
  {
    auto f = Open(1);
    ASSERT_EQ(f->IsRiff, 1);
    ASSERT_EQ(f->StartPcmSegment(16000, 16, 1), 1);
    EXPECT_EQ(f->Write(samples.data(), 3), 0) << "not whole frames";
    ASSERT_EQ(f->Write(samples.data(), 1200), 1);
    ASSERT_EQ(f->Write(samples.data() + 1200, 2000), 1);
    // The sizes in the header lag behind the data until a flush or the close; the comparison below
    // shows that the destructor brought them up to date.
    EXPECT_EQ(f->SizePending, 1);
  }
  const std::string expected = "RIFF" + U32(3238) + "WAVE" + "fmt " + U32(18) + U16(1) + U16(1) + U32(16000) +
                               U32(32000) + U16(2) + U16(16) + U16(0) + "data" + U32(3200) + samples;
  ASSERT_EQ(expected.size(), 3246u);
  EXPECT_EQ(ReadFileBytes(path), expected);

  auto f = Open();
  EXPECT_EQ(f->SegmentKind, KQ_RiffWaveFile::kPcm);
  EXPECT_EQ(f->DataSize, 3200u);
  EXPECT_EQ(ReadAll(*f, 998), samples) << "reads come in whole frames";
  EXPECT_EQ(ReadFileBytes(path), expected) << "a clean file is left alone";
}

// Writes four segments one after another through one open file, then walks them with NextSegment.
// The 999-byte segment makes the next one start at an odd offset, 5083, so this also pins down
// that no padding byte is put in between.
TEST_P(RiffWaveFileTest, SegmentsOfEveryKindAreWalkedAndReadBack) {
  struct Seg {
    int kind;
    uint32_t rate, bits, channels, tag, align;
    std::string data;
  };
  const Seg segs[] = {{KQ_RiffWaveFile::kPcm, 48000, 16, 2, 1, 4, Samples(4000, 1)},
                      {KQ_RiffWaveFile::kALaw, 8000, 8, 1, 6, 1, Samples(999, 2)},
                      {KQ_RiffWaveFile::kULaw, 16000, 8, 2, 7, 2, Samples(1000, 3)},
                      {KQ_RiffWaveFile::kPcm, 11025, 8, 1, 1, 1, Samples(5, 4)}};
  {
    auto f = Open(1);
    for (const Seg& s : segs) {
      // Only the PCM start takes a sample size; the 8 bits expected of the two other kinds must
      // come from the class itself.
      const int started = s.kind == KQ_RiffWaveFile::kALaw   ? f->StartALawSegment(s.rate, s.channels)
                          : s.kind == KQ_RiffWaveFile::kULaw ? f->StartULawSegment(s.rate, s.channels)
                                                             : f->StartPcmSegment(s.rate, s.bits, s.channels);
      ASSERT_EQ(started, 1);
      ASSERT_EQ(f->Write(s.data.data(), uint32_t(s.data.size())), 1);
    }
  }
  const std::string file = ReadFileBytes(path);
  // 8 bytes of RIFF header once, then 38 bytes of headers for each of the four segments: 6164
  // bytes in all, so the RIFF size covers every segment and not just the first.
  ASSERT_EQ(file.size(), 8 + 4 * 38 + 4000 + 999 + 1000 + 5u);
  EXPECT_EQ(file.substr(4, 4), U32(uint32_t(file.size() - 8)));

  auto f = Open();
  // Runs along with the walk: 8, 4046, 5083, 6121. A segment base points at its "WAVE", which is
  // why the first one is 8 and not 0.
  uint64_t base = 8;
  for (const Seg& s : segs) {
    SCOPED_TRACE(s.tag);
    ASSERT_EQ(f->SegmentKind, s.kind);
    EXPECT_EQ(f->SegmentBase, base) << "each segment starts right after the data before it";
    EXPECT_EQ(file.substr(size_t(base), 4), "WAVE");
    EXPECT_EQ(f->SampleRate, s.rate);
    EXPECT_EQ(f->Channels, s.channels);
    EXPECT_EQ(f->BitsPerSample, s.bits);
    EXPECT_EQ(f->Format.wFormatTag, s.tag);
    EXPECT_EQ(f->Format.nBlockAlign, s.align);
    EXPECT_EQ(f->Format.nAvgBytesPerSec, s.rate * s.align);
    EXPECT_EQ(ReadAll(*f), s.data.substr(0, s.data.size() - s.data.size() % s.align));
    base += 38 + s.data.size();
    f->NextSegment();
  }
  EXPECT_EQ(f->SegmentKind, 0) << "past the last segment";
  EXPECT_EQ(f->Read(&base, 1), 0u);
}

// Each case is opened and closed once without a write, so any change on disk comes from opening
// alone. The data size is taken from what the file really holds, not from its fields.
TEST_P(RiffWaveFileTest, OpeningRepairsWrongSizes) {
  const std::string data = Samples(600);
  struct Case {
    const char* name;
    std::string file;
    uint32_t dataSize;
    std::string repaired;
  };
  const std::string good = Riff(Pcm16Mono(data));
  std::string longSize = good;
  // Offset 42 is the data size field: 8 bytes of RIFF header plus 34 of the segment's 38.
  longSize.replace(42, 4, U32(0xFFFFFFF0));
  std::string wrongRiff = good;
  wrongRiff.replace(4, 4, U32(0));
  // The literal ends at its zero byte, so a single byte of the four-byte size field gets into the
  // string and the file stops at 43 bytes. The repair completes the field with a size of 0.
  const std::string cutField = Riff("WAVE" + Fmt(1, 1, 16000, 2, 16) + "da" + "ta" + "\x10\x00");
  const Case cases[] = {
      {"data size past the end", longSize, 600, good},
      {"RIFF size of a crashed recording", wrongRiff, 600, good},
      {"size field cut off", cutField, 0, "RIFF" + U32(38) + "WAVE" + Fmt(1, 1, 16000, 2, 16) + "data" + U32(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    {
      auto f = Open();
      EXPECT_EQ(f->SegmentKind, KQ_RiffWaveFile::kPcm);
      EXPECT_EQ(f->DataSize, c.dataSize);
      EXPECT_EQ(f->SizePending, 0);
      EXPECT_EQ(ReadAll(*f), data.substr(0, c.dataSize));
    }
    std::string expected = c.repaired;
    // For this case the RIFF size expected is that of the cut file, 43 - 8 = 35, in place of the
    // 38 in the row.
    if (c.file == cutField) expected.replace(4, 4, U32(uint32_t(cutField.size() - 8)));
    EXPECT_EQ(ReadFileBytes(path), expected);
    DeleteFileA(path.c_str());
  }
}

// A 14-byte format has no bits field, so the sample size has to follow from the block align: 4
// bytes over 2 channels gives 16 bits, 1 byte over 1 channel gives 8. Chunks before "data" are
// stepped over and counted with their 8-byte headers: 8 + 26 = 34 for LIST, and 12 more for "fact"
// make 46.
TEST_P(RiffWaveFileTest, FormatVariantsFromOtherWriters) {
  const std::string data = Samples(64);
  struct Case {
    const char* name;
    std::string segment;
    int kind;
    uint32_t bits, skipped;
  };
  const std::string list = "LIST" + U32(26) + std::string(26, 'x');
  const Case cases[] = {
      {"14-byte PCM", Segment(Fmt(1, 2, 8000, 4, 0, 14), data), KQ_RiffWaveFile::kPcm, 16, 0},
      {"16-byte PCM", Segment(Fmt(1, 1, 8000, 1, 8, 16), data), KQ_RiffWaveFile::kPcm, 8, 0},
      {"14-byte A-law", Segment(Fmt(6, 1, 8000, 1, 0, 14), data), KQ_RiffWaveFile::kALaw, 8, 0},
      {"LIST before data", Segment(Fmt(1, 1, 16000, 2, 16), data, list), KQ_RiffWaveFile::kPcm, 16, 34},
      {"two chunks before data", Segment(Fmt(7, 1, 8000, 1, 8), data, list + "fact" + U32(4) + U32(64)),
       KQ_RiffWaveFile::kULaw, 8, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(path, Riff(c.segment)));
    auto f = Open();
    EXPECT_EQ(f->SegmentKind, c.kind);
    EXPECT_EQ(f->BitsPerSample, c.bits);
    EXPECT_EQ(f->SkippedBytes, c.skipped);
    EXPECT_EQ(ReadAll(*f), data);
  }
}

// Seek is relative to the current position. The offset is first cut toward zero to whole frames,
// then the result is held between 0 and the data size: with 4-byte frames -6 becomes -4, so 400
// goes to 396 and not 392, and 1800 + 1000 stops at 2000.
TEST_P(RiffWaveFileTest, SeekKeepsWholeFramesWithinTheData) {
  struct Case {
    uint16_t channels;
    uint32_t start;
    int32_t offset;
    uint32_t expected;
  };
  const Case cases[] = {
      {1, 400, -1000, 0}, {1, 1800, 1000, 2000}, {2, 400, -6, 396},  {2, 400, 7, 404},
      {1, 400, -3, 398},  {2, 0, -4, 0},         {1, 2000, 0, 2000},
  };
  const std::string data = Samples(2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.start << " + " << c.offset);
    ASSERT_TRUE(WriteFileBytes(path, Riff(Segment(Fmt(1, c.channels, 8000, 2 * c.channels, 16), data))));
    auto f = Open();
    // A freshly opened file stands at 0, so this relative seek lands on start itself, which has to
    // be a multiple of the frame size.
    f->Seek(int32_t(c.start));
    ASSERT_EQ(f->DataPosition, c.start);
    f->Seek(c.offset);
    EXPECT_EQ(f->DataPosition, c.expected);
    EXPECT_EQ(ReadAll(*f), data.substr(c.expected));
  }
}

// With 4-byte frames 990 is cut to 988 and the next seek reaches 992, leaving 8 of the 1000 bytes.
// Reading at the end gives 0 and does not move the position, so going back 8 finds the last two
// frames again.
TEST_P(RiffWaveFileTest, ReadNearTheEndGivesWholeFramesLeft) {
  ASSERT_TRUE(WriteFileBytes(path, Riff(Segment(Fmt(1, 2, 8000, 4, 16), Samples(1000)))));
  auto f = Open();
  f->Seek(990);
  EXPECT_EQ(f->DataPosition, 988u);
  f->Seek(4);
  char buf[64];
  EXPECT_EQ(f->Read(buf, 64), 8u);
  EXPECT_EQ(f->Read(buf, 64), 0u);
  f->Seek(-8);
  EXPECT_EQ(f->Read(buf, 7), 4u) << "cut to whole frames";
}

TEST_P(RiffWaveFileTest, RewritingDataAndFlushingWhileOpen) {
  auto f = Open(1);
  ASSERT_EQ(f->StartULawSegment(8000, 1), 1);
  const std::string first = Samples(300, 1), second = Samples(100, 2);
  ASSERT_EQ(f->Write(first.data(), 300), 1);
  f->Flush();
  std::string file;
  // With write-behind the flushed bytes are not looked for on disk while the file is open; only
  // SizePending is checked in both modes.
  if (!f->IsBuffered()) {
    file = ReadFileBytes(path);
    EXPECT_EQ(file.substr(4, 4), U32(38 + 300)) << "RIFF size";
    EXPECT_EQ(file.substr(42, 4), U32(300)) << "data size";
  }
  EXPECT_EQ(f->SizePending, 0);

  // Starts the data over within the same segment: the 100 bytes appended next replace the 300, and
  // the data size ends as 100 instead of 400.
  f->ResetData();
  ASSERT_EQ(f->Append(second.data(), 100), 1);
  // From 100 back to 50, so the 20 bytes replace positions 50 to 69 and the data size stays at
  // 100.
  f->Seek(-50);
  ASSERT_EQ(f->Write(first.data(), 20), 1) << "overwrites inside the data";
  f.reset();
  file = ReadFileBytes(path);
  EXPECT_EQ(file.substr(42, 4), U32(100));
  EXPECT_EQ(file.substr(46, 100), second.substr(0, 50) + first.substr(0, 20) + second.substr(70));
}

// The second segment's header begins right behind the first one's data, at 8 + 138 = 146, so a
// write that went past the first data size would destroy it. Only the last segment has room to
// grow.
TEST_P(RiffWaveFileTest, AnEarlierSegmentDoesNotGrowIntoTheNextOne) {
  const std::string one = Samples(100, 1), two = Samples(100, 2);
  ASSERT_TRUE(WriteFileBytes(path, Riff(Pcm16Mono(one) + Pcm16Mono(two))));
  const std::string before = ReadFileBytes(path);
  {
    auto f = Open();
    f->Seek(98);
    EXPECT_EQ(f->Write(two.data(), 2), 1) << "within its data";
    EXPECT_EQ(f->Write(two.data(), 2), 0) << "past its data";
    EXPECT_EQ(f->Write(two.data(), 0), 1);
    ASSERT_EQ(f->NextSegment(), 1);
    EXPECT_EQ(ReadAll(*f), two);
    EXPECT_EQ(f->Append(one.data(), 4), 1) << "the last segment grows at the end of the file";
  }
  const std::string after = ReadFileBytes(path);
  EXPECT_EQ(after.size(), before.size() + 4);
  // Compares the second segment without its four new bytes. Offsets here count from its "WAVE", so
  // the data size field is at 42 - 8 = 34, and its new value 104 is the only difference allowed.
  EXPECT_EQ(after.substr(8 + 138, 138), before.substr(8 + 138, 138).replace(42 - 8, 4, U32(104)));
}

TEST_P(RiffWaveFileTest, DataNeverPassesTheLimit) {
  auto f = Open(1);
  ASSERT_EQ(f->StartPcmSegment(8000, 8, 1), 1);
  // Setting the fields by hand brings the segment to 2 bytes below the limit without writing that
  // much data; a 4-byte write would then cross it and must be refused whole.
  f->DataSize = f->DataPosition = KQ_RiffWaveFile::kDataLimit - 2;
  const char bytes[4] = {};
  EXPECT_EQ(f->Write(bytes, 4), 0);
  EXPECT_EQ(f->FileSize, 46u) << "nothing written";
  // Back to the true state of the empty segment before the destructor runs, so that the invented
  // size is not carried into closing the file.
  f->DataSize = f->DataPosition = 0;
  f->SizePending = 0;
}

// Files from outside: every one is refused as a segment, and nothing that
// reads, writes, seeks or walks it divides by a zero field or runs away.
TEST_P(RiffWaveFileTest, CorruptFilesAreRefused) {
  const std::string data = Samples(40);
  const std::string good = Riff(Pcm16Mono(data));
  struct Case {
    const char* name;
    std::string file;
    int isRiff;
  };
  // isRiff depends only on the first 8 bytes, so most rows have 1 and are refused later, as a
  // segment. The short 14-byte align leaves 2 * 8 / 4 = 4 bits per sample, which is no whole byte,
  // and a size of 0xFFFFFFFF added to a 32-bit offset would wrap and lead backwards.
  std::vector<Case> cases = {
      {"empty", "", 0},
      {"not RIFF", "RIFX" + good.substr(4), 0},
      {"zero channels", Riff(Segment(Fmt(1, 0, 8000, 2, 16), data)), 1},
      {"zero block align", Riff(Segment(Fmt(1, 1, 8000, 0, 16), data)), 1},
      {"zero block align, 14 bytes", Riff(Segment(Fmt(1, 1, 8000, 0, 0, 14), data)), 1},
      {"short 14-byte align", Riff(Segment(Fmt(1, 4, 8000, 2, 0, 14), data)), 1},
      {"zero bits", Riff(Segment(Fmt(1, 1, 8000, 2, 0), data)), 1},
      {"zero rate", Riff(Segment(Fmt(1, 1, 0, 2, 16), data)), 1},
      {"A-law zero channels", Riff(Segment(Fmt(6, 0, 8000, 1, 8), data)), 1},
      {"40-byte format", Riff(Segment(Fmt(0xFFFE, 1, 8000, 2, 16, 40), data)), 1},
      {"12-byte format", Riff(Segment(Fmt(1, 1, 8000, 2, 16, 12), data)), 1},
      {"huge format size", Riff("WAVEfmt " + U32(0xFFFFFFFF) + data), 1},
      {"float tag", Riff(Segment(Fmt(3, 1, 8000, 4, 32), data)), 1},
      {"no data chunk", Riff("WAVE" + Fmt(1, 1, 8000, 2, 16) + "LIST" + U32(4) + "abcd"), 1},
      {"huge chunk size", Riff(Segment(Fmt(1, 1, 8000, 2, 16), data, "JUNK" + U32(0xFFFFFFFF))), 1},
      {"wrong segment id", Riff("WAVX" + Pcm16Mono(data).substr(4)), 1},
  };
  // The cuts fall inside each part in turn: after "RIFF", after its size, then within "WAVE", "fmt
  // ", the format size, the format body and the "data" id. A cut within the data size field is
  // absent because opening repairs that one.
  for (size_t cut : {4u, 8u, 11u, 15u, 19u, 30u, 40u})
    cases.push_back({"truncated", good.substr(0, cut), cut >= 8 ? 1 : 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " (" << c.file.size() << " bytes)");
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    {
      auto f = Open();
      // A refused file still opens; the refusal shows as SegmentKind 0, and each call below must
      // cope with that state, where the format fields give no frame size to divide by.
      ASSERT_TRUE(f->IsOpen());
      EXPECT_EQ(f->IsRiff, c.isRiff);
      EXPECT_EQ(f->SegmentKind, 0);
      char buf[16];
      EXPECT_EQ(f->Read(buf, sizeof buf), 0u);
      EXPECT_EQ(f->Write(buf, 4), 0);
      f->Seek(-4);
      f->Seek(8);
      EXPECT_EQ(f->DataPosition, 0u);
      EXPECT_EQ(f->NextSegment(), 0);
    }
    DeleteFileA(path.c_str());
  }
}

}  // namespace
