/*
 * Checks how a plot is written to a file and read back, down to single bytes. A file is a header
 * of 79 bytes, then a record of 92 bytes for each line, then the samples of the lines as 4-byte
 * floats. The first test builds these bytes by hand, and the later ones reuse the same sizes and
 * offsets to edit a good file or compare two. The rest covers round trips, what the loader and the
 * saver refuse, and what a refused call must leave untouched: the plot in memory, the old file and
 * the folder.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TmyFreqGraph.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;

// Appends the raw bytes of the value without padding. The type named at the call sets the width of
// the field, so it is spelled out each time.
template <class T>
void Put(std::string& Out, T Value) {
  Out.append(reinterpret_cast<const char*>(&Value), sizeof(T));
}

// Overwrites in place and never lengthens the string, so At plus the size of T has to stay within
// it. Copying bytes also suits the unaligned offsets of the header, such as 19.
template <class T>
void Poke(std::string& Bytes, size_t At, T Value) {
  std::memcpy(&Bytes[At], &Value, sizeof(T));
}

// Fills a text field of fixed width with zeros: "dBm" in 32 bytes is three characters and 29
// zeros. A text of Size characters or more would end up without a terminator.
std::string Padded(const char* Text, size_t Size) {
  std::string s(Text);
  s.resize(Size, '\0');
  return s;
}

// Lists whatever the folder holds, so a leftover temporary shows up under any name. A folder that
// cannot be listed gives an empty result.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((Folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0)
      names.push_back(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

class FreqGraphFileTest : public ::testing::Test {
 protected:
  // The plot has no owner, so the unique_ptr alone deletes it. It starts with the default range.
  std::unique_ptr<TmyFreqGraph> NewGraph() { return std::make_unique<TmyFreqGraph>(nullptr); }

  // Range 1000..1300 Hz in steps of 100: three steps, four samples a line.
  std::unique_ptr<TmyFreqGraph> SmallGraph() {
    auto g = NewGraph();
    // EXPECT, because ASSERT does not compile in a function that returns a value.
    EXPECT_TRUE(g->SetRange(1000, 1300, 100));
    return g;
  }

  TempDir dir;
  // The caller's 32 bytes that travel in the file header. Each byte differs, from 0xA0 to 0xBF, so
  // a shifted or shortened copy is noticed.
  uint8_t block[32];
  void SetUp() override {
    for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  }
};

TEST_F(FreqGraphFileTest, SavedFileMatchesTheLayoutByteForByte) {
  auto g = SmallGraph();
  ASSERT_EQ(g->AddGraphLine("Sweep", "dBm", 0x00123456, true), 0);
  for (double v : {10.0, 20.0, 30.0, 40.0}) g->AddSample(0, v, false);
  g->ClearGraphLine(0);  // the samples stay behind the length
  // These two overwrite slots 0 and 1 and bring the length to 2, while slots 2 and 3 keep 30 and
  // 40.
  g->AddSample(0, 1.5, false);
  g->AddSample(0, 2.5, false);
  g->SetLinePos(0, 3);  // within 0 .. capacity + 1, as the reader wants it
  const std::string file = dir.file("one.kss");
  ASSERT_TRUE(g->SaveToFile(file, block));

  // The length is given because the magic contains zeros: 17 characters and two NULs. Without it
  // the string would end after the 17th.
  std::string expect("K7 Spectrum scope\0\0", 19);
  Put<int32_t>(expect, 1);
  Put<int64_t>(expect, 1000);
  Put<int64_t>(expect, 1300);
  Put<int64_t>(expect, 100);
  expect.append(reinterpret_cast<const char*>(block), 32);
  Put<int32_t>(expect, 0x00123456);  // colour
  Put<int32_t>(expect, 1);           // alternative scale
  Put<int32_t>(expect, 3);           // capacity
  Put<int32_t>(expect, 2);           // length
  Put<int32_t>(expect, 3);           // position word
  expect += Padded("Sweep", 32) + Padded("dBm", 32);
  Put<int32_t>(expect, 0);  // no pointer in a file
  // The shown flag as one byte and three bytes of padding, which bring the record to 92.
  expect += std::string("\1\0\0\0", 4);
  // All capacity + 1 slots are written, including the two beyond the length.
  for (float v : {1.5f, 2.5f, 30.0f, 40.0f}) Put<float>(expect, v);
  // Checks the hand-built bytes first: 187 in all, so that a mismatch below points to the saved
  // file.
  ASSERT_EQ(expect.size(), 79u + 92u + 16u);
  EXPECT_EQ(ReadFileBytes(file), expect);
}

TEST_F(FreqGraphFileTest, FourLinesComeBackWithTheRangeAndTheBlock) {
  auto g = NewGraph();
  ASSERT_TRUE(g->SetRange(100000000, 110000000, 1000000));  // capacity 10
  // The lengths cover a full line, an empty one, a part and a single sample. The last name has 31
  // characters, the most that a 32-byte field holds with its terminator.
  struct Spec {
    const char* name;
    const char* text;
    TColor color;
    bool alt;
    int length;
    bool shown;
  } specs[] = {{"A", "x", 0x0000FF, false, 11, true},
               {"Second line", "", 0x00FF00, true, 0, true},
               {"", "dBuV", 0xFF0000, false, 5, false},
               {"0123456789012345678901234567890", "t", 0x808080, true, 1, true}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(g->AddGraphLine(specs[i].name, specs[i].text, specs[i].color, specs[i].alt), i);
    for (int k = 0; k <= 10; ++k) g->AddSample(i, -100 + i * 10 + k, false);  // fill every slot
    g->ClearGraphLine(i);
    for (int k = 0; k < specs[i].length; ++k) g->AddSample(i, -50 - k, false);
    // Gives positions 8 to 11, the last being capacity + 1, the highest value that the loader
    // takes.
    g->SetLinePos(i, 8 + i);
    g->SetShowLine(i, specs[i].shown);
  }
  g->SetZoom(4);
  const std::string file = dir.file("four.kss");
  ASSERT_TRUE(g->SaveToFile(file, block));
  // Each line takes 11 floats however short its length is: 79 + 368 + 176 = 623 bytes.
  EXPECT_EQ(ReadFileBytes(file).size(), 79u + 4 * 92u + 4 * 11 * 4u);

  // The target already has another range and a line of its own, so the checks show that loading
  // replaces them instead of adding to them.
  auto h = SmallGraph();
  h->AddGraphLine("old", "", clRed, false);
  uint8_t back[32] = {};
  ASSERT_TRUE(h->LoadFromFile(file, back));
  EXPECT_EQ(std::memcmp(back, block, 32), 0);
  EXPECT_EQ(h->Start(), 100000000);
  EXPECT_EQ(h->Stop(), 110000000);
  EXPECT_EQ(h->Step(), 1000000);
  // The zoom of 4 set before saving does not come back: a loaded plot starts at 1.
  EXPECT_EQ(h->Zoom(), 1);
  ASSERT_EQ(h->GetLinesCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TmyGraphLine* a = g->GetLine(i);
    const TmyGraphLine* b = h->GetLine(i);
    EXPECT_EQ(b->Color, a->Color) << i;
    EXPECT_EQ(b->Alt, a->Alt) << i;
    EXPECT_EQ(b->Capacity, 10) << i;
    EXPECT_EQ(b->Length, specs[i].length) << i;
    EXPECT_EQ(b->Pos, 8 + i) << i;
    EXPECT_STREQ(b->Name, specs[i].name) << i;
    EXPECT_STREQ(b->Text, specs[i].text) << i;
    // Loaded lines start hidden, whatever flag the file holds.
    EXPECT_FALSE(h->GetShowLine(i)) << i;
    // Compares all 11 slots, so the values left behind the length have to survive as well.
    EXPECT_EQ(std::memcmp(a->Samples, b->Samples, 11 * sizeof(float)), 0) << i;
  }
  // The loaded plot saves again under the same name, byte for byte the same
  // apart from the shown flags.
  const std::string before = ReadFileBytes(file);
  ASSERT_TRUE(h->SaveToFile(file, back));
  std::string after = ReadFileBytes(file);
  ASSERT_EQ(after.size(), before.size());
  // The flag lies 88 bytes into a record, after five integers, two text fields and the pointer.
  // For the first line that is byte 167. Copying the old flags over removes the one difference
  // that is expected.
  for (int i = 0; i < 4; ++i) after[79 + 92 * i + 88] = before[79 + 92 * i + 88];
  EXPECT_EQ(after, before);
}

TEST_F(FreqGraphFileTest, AnEmptyPlotIsAHeaderOnly) {
  auto g = SmallGraph();
  const std::string file = dir.file("empty.kss");
  ASSERT_TRUE(g->SaveToFile(file, block));
  EXPECT_EQ(ReadFileBytes(file).size(), 79u);
  auto h = NewGraph();
  h->AddGraphLine("old", "", clRed, false);
  // A null block pointer is allowed when the caller does not want the 32 bytes.
  ASSERT_TRUE(h->LoadFromFile(file, nullptr));
  EXPECT_EQ(h->GetLinesCount(), 0);
  EXPECT_EQ(h->Start(), 1000);
  EXPECT_EQ(h->Stop(), 1300);
  EXPECT_EQ(h->Step(), 100);
}

// A good two-line file over 1000..1300 step 100, then one change per case.
TEST_F(FreqGraphFileTest, BrokenFilesAreRefusedWithThePlotUntouched) {
  auto src = SmallGraph();
  src->AddGraphLine("one", "a", clLime, false);
  src->AddGraphLine("two", "b", clAqua, true);
  // Four samples fill each line to capacity + 1, so the file is 79 + 184 + 32 = 295 bytes long.
  for (int k = 0; k < 4; ++k) src->AddSample(0, -60, false), src->AddSample(1, 60, false);
  const std::string good = dir.file("good.kss");
  ASSERT_TRUE(src->SaveToFile(good, block));
  const std::string bytes = ReadFileBytes(good);
  // Where the two line records start. In the header the count is at 19, start at 23, stop at 31
  // and step at 39. Within a record the capacity is at 8, the length at 12, the position at 16 and
  // the name at 20, with the text 32 bytes after it.
  const size_t rec0 = 79, rec1 = 79 + 92;

  // The capacity of each record has to agree with the range, here (1300 - 1000) / 100 = 3, and the
  // file size has to fit the records exactly. That is why a count of 1 fails although the first
  // record is good, and why one byte too many fails as well.
  struct Case {
    const char* what;
    // A std::function, because some of the edits capture the record offsets.
    std::function<void(std::string&)> edit;
    bool accepted;
    size_t nameLength = 3;  // of the first line, when accepted
  } cases[] = {
      {"unchanged", [](std::string&) {}, true},
      {"last magic byte is not compared", [](std::string& b) { b[18] = 'x'; }, true},
      {"unterminated name and text are cut at 31", [=](std::string& b) { std::memset(&b[rec0 + 20], 'N', 64); }, true,
       31},
      {"first magic character", [](std::string& b) { b[0] = 'k'; }, false},
      {"first NUL of the magic", [](std::string& b) { b[17] = 'x'; }, false},
      {"count 11", [](std::string& b) { Poke<int32_t>(b, 19, 11); }, false},
      {"count -1", [](std::string& b) { Poke<int32_t>(b, 19, -1); }, false},
      {"count 3 without the third line", [](std::string& b) { Poke<int32_t>(b, 19, 3); }, false},
      {"count 1 with two lines behind", [](std::string& b) { Poke<int32_t>(b, 19, 1); }, false},
      {"step 0", [](std::string& b) { Poke<int64_t>(b, 39, 0); }, false},
      {"end below start", [](std::string& b) { Poke<int64_t>(b, 31, 900); }, false},
      {"one step only", [](std::string& b) { Poke<int64_t>(b, 31, 1100); }, false},
      {"range overflows", [](std::string& b) { Poke<int64_t>(b, 23, INT64_MIN), Poke<int64_t>(b, 31, INT64_MAX); },
       false},
      {"length above capacity + 1", [=](std::string& b) { Poke<int32_t>(b, rec1 + 12, 5); }, false},
      {"negative length", [=](std::string& b) { Poke<int32_t>(b, rec0 + 12, -1); }, false},
      {"huge capacity", [=](std::string& b) { Poke<int32_t>(b, rec0 + 8, INT32_MAX); }, false},
      {"capacity 0", [=](std::string& b) { Poke<int32_t>(b, rec0 + 8, 0); }, false},
      {"capacity off the range", [=](std::string& b) { Poke<int32_t>(b, rec1 + 8, 2); }, false},
      {"position at capacity + 1", [=](std::string& b) { Poke<int32_t>(b, rec0 + 16, 4); }, true},
      {"position past capacity + 1", [=](std::string& b) { Poke<int32_t>(b, rec1 + 16, 5); }, false},
      {"position far past the samples", [=](std::string& b) { Poke<int32_t>(b, rec0 + 16, 1500000); }, false},
      {"negative position", [=](std::string& b) { Poke<int32_t>(b, rec0 + 16, -1); }, false},
      {"one sample short", [](std::string& b) { b.resize(b.size() - 4); }, false},
      {"header cut", [](std::string& b) { b.resize(50); }, false},
      {"records cut", [](std::string& b) { b.resize(79 + 100); }, false},
      {"trailing byte", [](std::string& b) { b.push_back('\0'); }, false},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy, so the changes do not add up.
    std::string b = bytes;
    c.edit(b);
    const std::string file = dir.file("case.kss");
    ASSERT_TRUE(WriteFileBytes(file, b));
    auto g = NewGraph();
    // Range, line, sample and zoom all differ from those in the file, so a load that stopped
    // halfway would show.
    ASSERT_TRUE(g->SetRange(5000, 9000, 1000));
    g->AddGraphLine("mine", "", clRed, false);
    g->AddSample(0, -77, false);
    g->SetZoom(2);
    // The same address after a refusal shows that the line's buffer was not replaced.
    const float* samples = g->GetLine(0)->Samples;
    uint8_t back[32];
    // 0x55 does not occur in block, so any byte copied from it can be told from an untouched one.
    std::memset(back, 0x55, sizeof back);
    const bool ok = g->LoadFromFile(file, back);
    EXPECT_EQ(ok, c.accepted) << c.what;
    if (ok) {
      EXPECT_EQ(g->GetLinesCount(), 2) << c.what;
      EXPECT_EQ(std::strlen(g->GetLine(0)->Name), c.nameLength) << c.what;
      EXPECT_LE(std::strlen(g->GetLine(0)->Text), 31u) << c.what;
      EXPECT_EQ(std::memcmp(back, block, 32), 0) << c.what;
      continue;
    }
    EXPECT_EQ(g->Start(), 5000) << c.what;
    EXPECT_EQ(g->Stop(), 9000) << c.what;
    EXPECT_EQ(g->Step(), 1000) << c.what;
    EXPECT_EQ(g->Zoom(), 2) << c.what;
    ASSERT_EQ(g->GetLinesCount(), 1) << c.what;
    EXPECT_EQ(g->GetLine(0)->Samples, samples) << c.what;
    EXPECT_EQ(g->GetLineLen(0), 1) << c.what;
    EXPECT_TRUE(g->GetShowLine(0)) << c.what;
    EXPECT_EQ(back[0], 0x55) << c.what;
  }
  auto g = NewGraph();
  EXPECT_FALSE(g->LoadFromFile(dir.file("missing.kss"), block));
}

// The plot lets a caller make what the file cannot hold: such a plot is not
// saved (a file that would not load again), and no file appears.
TEST_F(FreqGraphFileTest, WhatTheReaderRefusesIsNeverWritten) {
  struct Case {
    const char* what;
    std::function<void(TmyFreqGraph&)> make;
    // Expected both as the result of SaveToFile and as the existence of the file. A step of 15 MHz
    // fits only once into the 20 MHz of the default range, and the loader refuses a single step.
    bool saved;
  } cases[] = {
      {"the default range", [](TmyFreqGraph&) {}, true},
      {"one step: SetStep 15 MHz over 88..108 MHz", [](TmyFreqGraph& g) { g.SetStep(15000000); }, false},
      {"one step with a line", [](TmyFreqGraph& g) { g.SetStep(15000000), g.AddGraphLine("l", "", clRed, false); },
       false},
      {"start above the stop", [](TmyFreqGraph& g) { g.SetStart(120000000); }, false},
      {"ten lines",
       [](TmyFreqGraph& g) {
         for (int i = 0; i < 10; ++i) g.AddGraphLine("l", "", clRed, false);
       },
       true},
      {"eleven lines",
       [](TmyFreqGraph& g) {
         for (int i = 0; i < 11; ++i) g.AddGraphLine("l", "", clRed, false);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = NewGraph();
    c.make(*g);
    const std::string file = dir.file("plot.kss");
    // Removes the file of the case before, so the existence check speaks for this save alone.
    DeleteFileA(file.c_str());
    EXPECT_EQ(g->SaveToFile(file, block), c.saved);
    EXPECT_EQ(GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES, c.saved);
    if (c.saved) {
      EXPECT_TRUE(NewGraph()->LoadFromFile(file, nullptr)) << "what is saved loads again";
    }
    EXPECT_EQ(FilesIn(dir.path()).size(), c.saved ? 1u : 0u) << "no temporary left";
  }
}

TEST_F(FreqGraphFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  auto g = SmallGraph();
  g->AddGraphLine("one", "", clLime, false);
  EXPECT_FALSE(g->SaveToFile(dir.file("no such folder\\x.kss"), block));

  // A target held open without sharing cannot be replaced.
  const std::string file = dir.file("old.kss");
  ASSERT_TRUE(WriteFileBytes(file, "old content"));
  // Share mode 0 keeps others from opening or replacing the file until the handle is closed.
  HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(g->SaveToFile(file, block));
  // Closed before the content is read, since the handle would block that too.
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(file), "old content");
  // The failed replacement must also have removed whatever it had written beside the target.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"old.kss"});

  // Once free, the same save replaces it.
  ASSERT_TRUE(g->SaveToFile(file, block));
  const std::string saved = ReadFileBytes(file);
  ASSERT_EQ(saved.size(), 79u + 92u + 16u);
  // The samples start at 171, behind the header and the only record. No sample was added, yet all
  // four slots are in the file.
  EXPECT_EQ(saved.substr(79 + 92), std::string(16, '\0'));  // slots never filled are written as zeros
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"old.kss"});
}

}  // namespace
