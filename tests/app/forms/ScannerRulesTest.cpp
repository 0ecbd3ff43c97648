// The scanner's rules on their own: the signal test of one spectrum block
// and the walk over the scan ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ListFileFixture.h"
#include "ListRecords.h"
#include "ScannerRules.h"

namespace {

using namespace scanner;

// 10500 Hz over 701 bins: 15 Hz a bin, so the channel's Hz divide evenly.
constexpr uint32_t kBw = 10500;
constexpr int kCount = 701;
constexpr int kLSB = 4, kUSB = 5, kAM = 1;

TEST(ScannerRules, DetectSignalByModeShiftOffsetAndEdge) {
  const struct Case {
    const char* What;
    int Mode, Bandwidth, IFShift, Offset, Direction;
    int CarrierBin;  // -1 none
    int Result;
  } cases[] = {
      // USB 5250..8250 Hz from the low edge: bins 350..550.
      {"usb carrier", kUSB, 3000, 0, 0, 1, 450, kSignal},
      {"usb quiet", kUSB, 3000, 0, 0, 1, -1, kNothing},
      {"usb carrier below", kUSB, 3000, 0, 0, 1, 349, kNothing},
      {"usb carrier at top bin", kUSB, 3000, 0, 0, 1, 550, kSignal},
      // LSB 2250..5250: bins 150..350.
      {"lsb carrier", kLSB, 3000, 0, 0, 1, 200, kSignal},
      {"lsb misses usb", kLSB, 3000, 0, 0, 1, 450, kNothing},
      // AM centred: 2250..8250.
      {"am wide", kAM, 6000, 0, 0, -1, 160, kSignal},
      // The IF shift moves the channel: USB 6250..9250, bins 416..616.
      {"shifted misses", kUSB, 3000, 1000, 0, 1, 400, kNothing},
      {"shifted finds", kUSB, 3000, 1000, 0, 1, 600, kSignal},
      // Lower edge: -750..2250, bins -50..150; only scanning down asks to retune.
      {"low cut down", kUSB, 3000, 0, -6000, -1, -1, kCutLow},
      {"low cut up", kUSB, 3000, 0, -6000, 1, -1, kNothing},
      {"low cut visible part", kUSB, 3000, 0, -6000, -1, 100, kSignal},
      // Upper edge: 8250..11250, bins 550..750; only scanning up asks to retune.
      {"high cut up", kUSB, 3000, 0, 3000, 1, -1, kCutHigh},
      // Scanning down, a channel cut at the top is judged on what shows.
      {"high cut down", kUSB, 3000, 0, 3000, -1, -1, kNothing},
      {"high cut down visible part", kUSB, 3000, 0, 3000, -1, 650, kSignal},
      // Wholly outside.
      {"above", kUSB, 3000, 0, 6000, 1, 450, kOutside},
      {"below", kUSB, 3000, 0, -9000, -1, 450, kOutside},
      // Less than a bin below the edge still counts as inside (bin 0).
      {"a hair below", kUSB, 3000, 0, -8260, 1, 0, kSignal},
  };
  for (const Case& c : cases) {
    std::vector<float> v(kCount, 1e-10f);
    if (c.CarrierBin >= 0) v[c.CarrierBin] = 1e-1f;
    const TChannel channel{c.Mode, c.Bandwidth, c.IFShift, c.Direction, 70, -100};
    double level = 0;
    EXPECT_EQ(DetectSignal(
                  v.data(), kCount, kBw, c.Offset, channel, [](double x) { return x; }, level),
              c.Result)
        << c.What;
    if (c.Result == kSignal) {
      EXPECT_NEAR(level, -80, 1e-3) << c.What;
    }
  }
}

TEST(ScannerRules, DetectSignalLevelAgainstTheSquelch) {
  std::vector<float> v(kCount, 1e-3f);
  const TChannel channel{kUSB, 3000, 0, 1, 70, -90};
  double seen = 0, level = 0;
  // The correction gets the peak in dB less the gain.
  auto exactly = [&](double Result) {
    return [&seen, Result](double x) {
      seen = x;
      return Result;
    };
  };
  EXPECT_EQ(DetectSignal(v.data(), kCount, kBw, 0, channel, exactly(-90.0), level), kSignal);
  EXPECT_NEAR(seen, -100, 1e-4);
  EXPECT_EQ(level, -90.0);
  EXPECT_EQ(DetectSignal(v.data(), kCount, kBw, 0, channel, exactly(-90.001), level), kNothing);
  // A block of no width or no values holds no channel; outside, the level
  // is the floor's (1e-11), not a signal left over.
  auto identity = [](double x) { return x; };
  EXPECT_EQ(DetectSignal(v.data(), kCount, 0, 0, channel, identity, level), kOutside);
  EXPECT_NEAR(level, -110 - 70, 1e-6);
  EXPECT_EQ(DetectSignal(v.data(), 0, kBw, 0, channel, identity, level), kOutside);
  EXPECT_EQ(DetectSignal(v.data(), kCount, kBw, 20000, channel, identity, level = 0), kOutside);
  EXPECT_NEAR(level, -110 - 70, 1e-6);
  // A quiet block reads from the floor of 1e-11.
  std::vector<float> zeros(kCount, 0.0f);
  EXPECT_EQ(DetectSignal(zeros.data(), kCount, kBw, 0, channel, exactly(-200), level), kNothing);
  EXPECT_NEAR(seen, -110 - 70, 1e-6);
}

// A range scan stepped until it ends or Max frequencies came; the ranges
// it entered, by description, in Entered.
struct Walker {
  filestest::OwnedList<TRangeRecord> Ranges;
  filestest::OwnedList<TExclusionRecord> Exclusions;
  TRangeWalk Walk;
  std::string Entered;
  bool UseExclusions = true;
  int64_t Fmin = 9000, Fmax = 30000000;

  void Range(int64_t Lower, int64_t Upper, int64_t Step, const char* Name, uint32_t Flags = 0) {
    TRangeRecord r;
    InitRangeRecord(r);
    r.Lower = Lower;
    r.Upper = Upper;
    r.Step = Step;
    r.Flags = Flags;
    std::strcpy(r.Description, Name);
    Ranges.list.Add(new TRangeRecord(r));
  }
  void Exclude(int64_t From, int64_t To) { Exclusions.list.Add(new TExclusionRecord{From, To, 0}); }
  std::vector<int64_t> Run(int Dir, int Max) {
    std::vector<int64_t> out;
    while (static_cast<int>(out.size()) < Max) {
      const int64_t f = NextRangeFrequency(Walk, &Ranges.list, Dir, UseExclusions ? &Exclusions.list : nullptr, Fmin,
                                           Fmax, [this](const TRangeRecord& R) { Entered += R.Description; });
      if (f == 0) break;
      out.push_back(f);
    }
    return out;
  }
};

using Freqs = std::vector<int64_t>;

TEST(ScannerRules, RangeWalkStepsOverExclusionsByDirection) {
  // Up skips lower <= p < upper, down lower < p <= upper; one range repeats.
  const struct Case {
    int Dir;
    bool Exclusions;
    Freqs Expected;
  } cases[] = {
      {1, true, {7000000, 7030000, 7040000, 7050000, 7000000, 7030000}},
      {-1, true, {7050000, 7040000, 7010000, 7000000, 7050000, 7040000}},
      {1, false, {7000000, 7010000, 7020000, 7030000, 7040000, 7050000}},
  };
  for (const Case& c : cases) {
    Walker w;
    w.Range(7000000, 7050000, 10000, "A");
    w.Exclude(7010000, 7030000);
    w.UseExclusions = c.Exclusions;
    EXPECT_EQ(w.Run(c.Dir, 6), c.Expected) << c.Dir << " " << c.Exclusions;
    // Entered again on each round.
    EXPECT_EQ(w.Entered, c.Exclusions ? "AA" : "A");
  }
}

TEST(ScannerRules, RangeWalkEndsWhenNothingIsLeft) {
  {
    Walker w;  // no ranges at all
    EXPECT_TRUE(w.Run(1, 5).empty());
    EXPECT_EQ(NextRangeFrequency(w.Walk, nullptr, 1, nullptr, 0, 1, [](const TRangeRecord&) {}), 0);
  }
  {
    // Every range off, or with a step that never leaves it: at once.
    Walker w;
    w.Range(7000000, 7100000, 10000, "A", RANGE_OFF);
    w.Range(8000000, 8100000, 0, "B");
    w.Range(9000000, 9100000, -5, "C");
    EXPECT_TRUE(w.Run(1, 5).empty());
    EXPECT_EQ(w.Entered, "");
  }
  {
    // Every frequency excluded: each range is tried once, then the end.
    Walker w;
    w.Range(7000000, 7050000, 10000, "A");
    w.Range(8000000, 8050000, 10000, "B");
    w.Exclude(7000000, 7060000);
    w.Exclude(8000000, 8060000);
    EXPECT_TRUE(w.Run(1, 5).empty());
    EXPECT_EQ(w.Entered, "ABA");  // the third entry finds every range tried
    EXPECT_EQ(w.Walk.Switches, 0);
    // Once a range has given frequencies, its end is no failed try: a single
    // range goes round and round.
    Walker one;
    one.Range(7000000, 7010000, 10000, "A");
    EXPECT_EQ(one.Run(1, 5), (Freqs{7000000, 7010000, 7000000, 7010000, 7000000}));
  }
}

TEST(ScannerRules, RangeWalkPassesOverWhatTheReceiverCannotTune) {
  const struct Case {
    int Dir;
    int StartIndex;
    Freqs Expected;
    const char* Entered;
  } cases[] = {
      // Off, step 0, beyond Fmax: passed over; the range across Fmin starts
      // at its first step inside and, going down, ends there.
      {1, 0, {10000, 20000, 30000, 7000000, 7010000}, "CDE"},
      {-1, 4, {7010000, 7000000, 30000, 20000, 10000}, "ED"},
  };
  for (const Case& c : cases) {
    Walker w;
    w.Range(7000000, 7100000, 10000, "A", RANGE_OFF);
    w.Range(8000000, 8100000, 0, "B");
    w.Range(31000000, 32000000, 10000, "C");
    w.Range(0, 30000, 10000, "D");
    w.Range(7000000, 7010000, 10000, "E");
    w.Walk.Index = c.StartIndex;
    EXPECT_EQ(w.Run(c.Dir, 5), c.Expected) << c.Dir;
    EXPECT_EQ(w.Entered.substr(0, std::strlen(c.Entered)), c.Entered) << c.Dir;
  }
  // Down from "none" (-1) starts at the last range.
  Walker w;
  w.Range(7000000, 7010000, 10000, "A");
  w.Range(8000000, 8010000, 10000, "B");
  w.Walk.Index = -1;
  EXPECT_EQ(w.Run(-1, 3), (Freqs{8010000, 8000000, 7010000}));
  EXPECT_EQ(w.Entered, "BA");
}

}  // namespace
