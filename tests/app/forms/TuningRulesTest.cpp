// The tuning rules of the main window, case by case.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BandList.h"
#include "ListRecords.h"
#include "MemoryList.h"
#include "TuningRules.h"

namespace {

using namespace tuning;

// A list that frees what it holds.
template <class T>
struct Records {
  // Items are untyped pointers, so the destructor can only cast them back to T. Whatever goes into
  // the list must therefore be a T made with new, as Add does.
  TList List;
  ~Records() {
    for (int i = 0; i < List.Count(); ++i) delete static_cast<T*>(List[i]);
  }
  // Stores a heap copy and returns a reference to that copy, so a caller can still change a field
  // after adding, as the hotkey test does.
  T& Add(T Record) {
    auto* r = new T(Record);
    List.Add(r);
    return *r;
  }
};

// State 0 means no modifier. Alt gives a tenth of the plain step, Shift ten times and Ctrl a
// hundred times, so mode 1 with its 500 goes to 50, 5000 and 50000.
TEST(TuningRules, KnobStepByModeAndModifier) {
  struct Case {
    int Mode;
    TShiftState State;
    int Step;
  } cases[] = {
      // clang-format off
      {5, 0, 10},          {5, ssAlt, 1},      {5, ssCtrl, 1000},  {5, ssShift, 100},
      {1, 0, 500},         {1, ssAlt, 50},     {1, ssCtrl, 50000}, {1, ssShift, 5000},
      {12, 0, 500},        {2, 0, 500},        {8, 0, 500},        {10, 0, 500},
      {11, 0, 500},        {0, 0, 10},         {4, 0, 10},         {13, 0, 10},
      // Shift wins over Ctrl, Ctrl over Alt.
      {5, ssShift | ssCtrl | ssAlt, 100}, {5, ssCtrl | ssAlt, 1000}, {1, ssCtrl | ssAlt, 50000},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " state " << c.State);
    EXPECT_EQ(KnobStep(c.Mode, 7000000, true, c.State), 7000000 + c.Step);
    EXPECT_EQ(KnobStep(c.Mode, 7000000, false, c.State), 7000000 - c.Step);
  }
}

// A step between two entries moves to the neighbour on the asked side: 1500 goes up to 2500 or
// down to 1000. Large counts stop at the ends, 1 and 100000. A step above the table is not pulled
// down by an upward move: 500000 stays, and only a downward move brings it to 100000.
TEST(TuningRules, StepSizeWalksTheTable) {
  struct Case {
    int Step, Count, Expected;
  } cases[] = {
      {1500, 1, 2500},      {1500, -1, 1000}, {100000, 1, 100000}, {1, -1, 1},         {500000, 1, 500000},
      {500000, -1, 100000}, {1000, 1, 2500},  {1000, -1, 500},     {1000, 3, 5000},    {1000, 50, 100000},
      {1000, -50, 1},       {3, 1, 5},        {3, -1, 1},          {99999, 1, 100000}, {50000, 2, 100000},
  };
  for (const Case& c : cases) EXPECT_EQ(StepSizeMove(c.Step, c.Count), c.Expected) << c.Step << " by " << c.Count;
}

TEST(TuningRules, StepsLeaveTheExclusions) {
  Records<TExclusionRecord> ex;
  // Shares the edge 100100000 with the next range, so going up from 100050000 reaches that edge,
  // is inside again and ends at 100200000.
  ex.Add({100000000, 100100000, 0});
  // Entered again by a range that lies earlier in the list.
  ex.Add({100100000, 100200000, 0});
  ex.Add({99000000, 99500000, 0});
  struct Case {
    int64_t F;
    bool Up;
    int64_t Expected;
  } cases[] = {
      {100050000, true, 100200000},  {100000000, true, 100200000},  {100200000, true, 100200000},
      {100050000, false, 100000000}, {100100000, false, 100000000}, {100000000, false, 100000000},
      {99200000, false, 99000000},   {99200000, true, 99500000},    {98000000, true, 98000000},
  };
  // A start on the near edge counts as inside: up from 100000000 still crosses both ranges. A
  // frequency outside every range, such as 98000000, comes back unchanged.
  for (const Case& c : cases) EXPECT_EQ(SkipExclusions(c.F, c.Up, ex.List), c.Expected) << c.F << " up " << c.Up;

  // The later range is entered only after the earlier one was left: the
  // passes go on until none moves.
  Records<TExclusionRecord> chain;
  // Listed highest first, so on the way up each pass can leave just one range: 150 goes to 200,
  // then 300, then 400.
  chain.Add({300, 400, 0});
  chain.Add({200, 300, 0});
  chain.Add({100, 200, 0});
  EXPECT_EQ(SkipExclusions(150, true, chain.List), 400);
  EXPECT_EQ(SkipExclusions(350, false, chain.List), 100);
}

TEST(TuningRules, AutoStepTakesTheLastMatchingEntry) {
  Records<TAutoStepRecord> steps;
  auto add = [&](int64_t lo, int64_t hi, int64_t step, int mode, int squelch) {
    TAutoStepRecord r;
    InitAutoStepRecord(r);
    r.Lower = lo;
    r.Upper = hi;
    r.Step = step;
    r.Mode = mode;
    r.Squelch = squelch;
    steps.Add(r);
  };
  // This wide entry encloses the two after it, so 120000000 and 145000000 match twice and the
  // later entry decides.
  add(100000000, 200000000, 25000, 2, -100);
  add(118000000, 137000000, 8330, 1, -131);  // keeps the squelch
  add(144000000, 146000000, 12500, 3, -1);   // the entry dialog's "none" keeps it too
  // Comes back whole where no entry matches, and supplies the squelch where the entry keeps it:
  // 120000000 gives step 8330 and mode 1 but still -90.
  const TAutoStep current{1000, 5, -90};
  struct Case {
    int64_t F;
    TAutoStep Expected;
  } cases[] = {
      {99999999, current},          {100000000, {25000, 2, -100}}, {150000000, {25000, 2, -100}},
      {120000000, {8330, 1, -90}},  {137000000, {25000, 2, -100}}, {200000000, current},
      {145000000, {12500, 3, -90}},
  };
  // Lower belongs to the range and Upper does not: 100000000 gets 25000, 200000000 gets the
  // current values, and 137000000 has left the narrow entry and falls back to the wide one.
  for (const Case& c : cases) {
    const TAutoStep got = AutoStepAt(steps.List, c.F, current);
    EXPECT_EQ(got.Step, c.Expected.Step) << c.F;
    EXPECT_EQ(got.Mode, c.Expected.Mode) << c.F;
    EXPECT_EQ(got.Squelch, c.Expected.Squelch) << c.F;
  }
}

TMemoryRecord Channel(int Number, int64_t F, const char* Callsign = "", const char* Comment = "") {
  TMemoryRecord m;
  InitMemoryRecord(m);
  m.Number = Number;
  m.Frequency = F;
  // At most size minus one characters are copied, so the last byte of each text stays as
  // InitMemoryRecord left it.
  strncpy(m.Callsign, Callsign, sizeof m.Callsign - 1);
  strncpy(m.Comment, Comment, sizeof m.Comment - 1);
  return m;
}

// The text is the trimmed callsign, or the trimmed comment if that is blank, or else the band's
// name. The number comes from the memory even when the text does not: 7150000 gives "40 m" with 4.
// Number 0 means no memory, and a band includes its upper edge, 1700000.
TEST(TuningRules, LabelComesFromTheBandAndTheLastMemoryOnTheFrequency) {
  Records<TBandRecord> bands;
  bands.Add({500000, 1700000, "Medium wave"});
  bands.Add({7000000, 7200000, "40 m"});
  Records<TMemoryRecord> mem;
  mem.Add(Channel(3, 7100000, "  ", " first "));
  mem.Add(Channel(9, 7100000, " DL1AB ", "second"));
  mem.Add(Channel(4, 7150000, "", "  "));
  mem.Add(Channel(5, 1000000, "", "Local"));
  struct Case {
    int64_t F;
    const char* Text;
    int Number;
  } cases[] = {
      {7100000, "DL1AB", 9}, {7150000, "40 m", 4}, {7000000, "40 m", 0},
      {1000000, "Local", 5}, {3000000, "", 0},     {1700000, "Medium wave", 0},
  };
  for (const Case& c : cases) {
    const TTunedLabel l = LabelAt(bands.List, mem.List, c.F);
    EXPECT_EQ(l.Text, c.Text) << c.F;
    EXPECT_EQ(l.Number, c.Number) << c.F;
  }
  // With the order reversed the other channel wins.
  Records<TMemoryRecord> reversed;
  reversed.Add(Channel(9, 7100000, "DL1AB"));
  reversed.Add(Channel(3, 7100000, "", "first"));
  EXPECT_EQ(LabelAt(bands.List, reversed.List, 7100000).Text, "first");
}

TEST(TuningRules, HotkeyFindsTheLastChannel) {
  Records<TMemoryRecord> mem;
  for (auto [n, key] : {std::pair{1, 5}, {2, 0}, {3, 5}, {4, 12}}) mem.Add(Channel(n, n * 1000)).Hotkey = key;
  // The result is an index into the list, not a channel number: channels 1 and 3 both have key 5,
  // and the later one sits at index 2. No match gives -1.
  EXPECT_EQ(HotkeyMemory(mem.List, 5), 2);
  EXPECT_EQ(HotkeyMemory(mem.List, 12), 3);
  EXPECT_EQ(HotkeyMemory(mem.List, 2), -1);
}

TEST(TuningRules, MemoryStepsWrapAndSkipDuringAMemoryScan) {
  // Usable entries by index, for a list of five.
  auto step = [](int start, int dir, bool skipping, std::vector<bool> usable) {
    // An element of vector<bool> is a proxy object, so the cast makes the lambda return a plain
    // bool.
    return StepMemory(static_cast<int>(usable.size()), start, dir, skipping, [&](int i) { return bool(usable[i]); });
  };
  const std::vector<bool> all(5, true), none(5, false), third{false, false, true, false, false};
  struct Case {
    int Start, Dir;
    bool Skipping;
    std::vector<bool> Usable;
    int Index;
    bool Stop;
  } cases[] = {
      {2, 1, false, none, 3, false},  {4, 1, false, none, 0, false},
      {0, -1, false, none, 4, false}, {-1, 1, false, none, 0, false},
      {-1, -1, false, all, 4, false},  // from no memory: first / last
      {0, 1, true, third, 2, false},  {4, -1, true, third, 2, false},
      {2, 1, true, third, 2, true},  // round to the start: stop there
      {1, -1, true, none, 1, true},   {-1, 1, true, none, -1, true},
      {-1, -1, true, none, -1, true}, {-1, -1, true, third, 2, false},
  };
  // Without skipping, the usable flags play no part and the index just wraps. With skipping, 4
  // going down passes 3 and settles on 2, while a full round that finds no other entry returns the
  // start and asks for a stop, even from -1.
  for (const Case& c : cases) {
    const TMemoryStep s = step(c.Start, c.Dir, c.Skipping, c.Usable);
    EXPECT_EQ(s.Index, c.Index) << "from " << c.Start << " dir " << c.Dir << " skipping " << c.Skipping;
    EXPECT_EQ(s.StopScan, c.Stop) << "from " << c.Start << " dir " << c.Dir << " skipping " << c.Skipping;
  }
  // An empty list has no index to offer, so the result is -1.
  EXPECT_EQ(StepMemory(0, -1, 1, true, [](int) { return true; }).Index, -1);
}

TEST(TuningRules, ScannableMemories) {
  TMemoryRecord m = Channel(1, 1000);
  // Group n is bit 16 - n, so group 3 is bit 13 and the mask with bit 15 below stands for group 1,
  // which this channel is not in.
  m.Groups = 1u << (16 - 3);  // group 3
  EXPECT_TRUE(MemoryScannable(m, false, 0));
  EXPECT_TRUE(MemoryScannable(m, true, 1u << 13));
  EXPECT_FALSE(MemoryScannable(m, true, 1u << 15));
  m.Flags |= MEMORY_LOCKOUT;
  // The lockout rules a channel out even when no group selection applies.
  EXPECT_FALSE(MemoryScannable(m, false, 0));
}

TEST(TuningRules, DigitButtonsFollowTheDecimalPoint) {
  // 100 kHz, 10 kHz and 1 kHz move by the point's room; the others stay.
  for (int power = 0; power <= 8; ++power) {
    // The flag moves the point from behind the 1 kHz digit to before the 100 kHz digit. Powers 5
    // to 3 then have it on their left and shift by 10, while powers 2 to 0 have one point before
    // them either way.
    const int shift = DigitButtonLeft(power, true) - DigitButtonLeft(power, false);
    EXPECT_EQ(shift, power >= 3 && power <= 5 ? 10 : 0) << power;
  }
  EXPECT_EQ(DigitButtonLeft(8, false), 9);
  EXPECT_EQ(DigitButtonLeft(2, false) - DigitButtonLeft(3, false), 30);
}

}  // namespace
