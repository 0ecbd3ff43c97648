// The scanner of the main window over the simulated receiver, with the test
// plug-in docked as the demodulator: every block it sends is made from the
// frequency the receiver is tuned to at that moment, with carriers on the
// air; each start in a process of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Dialogs.h"
#include "ExclusionList.h"
#include "MemoryGroups.h"
#include "RangesForm.h"
#include "RecordFile.h"
#include "SpectrumBlocks.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdSpeedButton.h"
#include "k7sim.h"
#include "vcl/Application.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/SeamFakes.h"

namespace {

using namespace formtest;

constexpr int kAM = 1;
constexpr ScanState kOff = ScanState::Off, kPaused = ScanState::Paused, kListening = ScanState::Listening,
                    kScanning = ScanState::Scanning;

TRangeRecord* NewRange(int64_t Lower, int64_t Upper, int64_t Step, int Mode = kUSB, int Squelch = RANGE_SQUELCH_NONE,
                       uint32_t Flags = 0) {
  auto* r = new TRangeRecord;
  InitRangeRecord(*r);
  *r = {Lower, Upper, Step, Mode, Squelch, Flags, {}, 0};
  return r;
}

TMemoryRecord Channel(int Number, int64_t Frequency, uint32_t Flags = 0, uint32_t Groups = 0) {
  TMemoryRecord m;
  InitMemoryRecord(m);
  m.Number = Number;
  m.Frequency = Frequency;
  m.Mode = kUSB;
  m.Squelch = -100;
  m.Bandwidth = 3000;
  m.Flags = Flags;
  m.Groups = Groups;
  return m;
}

// The window ready to scan: squelch -100 dBm, Search with a step of 5 kHz,
// no exclusions, no plug-in notices logged yet.
struct Scanner : Window {
  std::vector<Carrier> Air;

  Scanner() {
    // Only this test's exclusions (an earlier child may have saved some).
    FreeExclusions(w().Exclusions);
    w().K7->SetSquelch(-100);
    w().myFrequencyEdit2->SetValue(5000);
    w().ScanSettings = {2000, 1, false, 0, false};
    demod.ClearLog();
  }
  // Tunes by hand; the plug-in's log starts after it.
  void Tune(int64_t F) {
    w().K7->SetFreq(F);
    demod.ClearLog();
  }
  // One block from the demodulator as tuned now.
  void Tick() {
    TK7formParts& f = w();
    std::vector<float> v = SpectrumAt(
        {f.K7->GetFreq(), static_cast<int>(f.K7->GetReceiverMode()), f.K7->GetBandwidth(), f.K7->GetIFshift()}, Air);
    Send(v, 15000);
  }
  // Blocks while the scan runs, at most Max.
  int Run(int Max = 200) {
    int n = 0;
    for (; n < Max && w().Scanner.State() == kScanning; ++n) Tick();
    return n;
  }
  // The frequencies the demodulator was told of, in order, each once.
  std::vector<int64_t> Tuned() const {
    std::vector<int64_t> out;
    for (const std::string& line : demod.Lines("notify ")) {
      std::istringstream in(line);
      std::string word, host, code;
      long long value = 0;
      in >> word >> host >> code >> value;
      if (code != "800") continue;
      if (out.empty() || out.back() != value) out.push_back(value);
    }
    return out;
  }
  // The notices 0x0D05 with the scanning resolution.
  int ScanResolutionNotices() const {
    int n = 0;
    for (const std::string& line : demod.Lines("notify ")) n += line.find(" d05 125 ") != std::string::npos;
    return n;
  }
  void Ranges(std::initializer_list<TRangeRecord*> List) {
    if (!RangesForm) {
      // Only this test's ranges.
      DeleteFileA(w().ListNames().Ranges().c_str());
      RangesForm = new TRangesForm(Application, w().ListNames());
      RangesForm->AfterConstruction();
    }
    for (TRangeRecord* r : List) RangesForm->Ranges()->Add(r);
    Press(w().qdSpeedButton21);
  }
  void Memories(std::initializer_list<TMemoryRecord> List) {
    for (const TMemoryRecord& m : List) w().Memories.Add(new TMemoryRecord(m));
    SortMemories(w().Memories);
    Press(w().qdSpeedButton3);
  }
  bool BothDirectionsUp() { return !w().qdSpeedButton19->Down() && !w().qdSpeedButton20->Down(); }
};

using Freqs = std::vector<int64_t>;

// ---- Search ----------------------------------------------------------------------

OVK_CHILD(search) {
  Scanner s;
  TK7formParts& w = s.w();
  const bool up = arg == "up";
  s.Tune(up ? 7000000 : 7200000);
  s.Air = {{7100000}};
  Press(up ? w.qdSpeedButton20 : w.qdSpeedButton19);
  EXPECT_EQ(w.Scanner.State(), kScanning);
  EXPECT_EQ(w.Scanner.ScanFrequency(), up ? 7005000 : 7195000);
  s.Run();
  EXPECT_EQ(w.Scanner.State(), kListening);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 7100000);
  EXPECT_EQ(w.K7->GetFreq(), 7100000);
  // Two frequencies a block: the receiver moves by 10 kHz only when the next
  // one has left the spectrum, then onto the signal.
  Freqs expect;
  for (int64_t f = 7005000; f < 7100000; f += 10000) expect.push_back(up ? f : 14200000 - f);
  expect.push_back(7100000);
  EXPECT_EQ(s.Tuned(), expect);
  return 0;
}

OVK_CHILD(search_edges) {
  Scanner s;
  TK7formParts& w = s.w();
  // Two carriers in one spectrum: the first above the start is found in the
  // same block, with no retune before it.
  w.K7->SetBandwidth(1000);
  w.myFrequencyEdit2->SetValue(2000);
  s.Tune(7000000);
  s.Air = {{7006000}, {7008000}};
  Press(w.qdSpeedButton20);
  s.Tick();
  EXPECT_EQ(w.Scanner.State(), kListening);
  EXPECT_EQ(s.Tuned(), (Freqs{7002000, 7006000}));
  Press(w.qdSpeedButton7);
  EXPECT_EQ(w.K7->GetFreq(), 7006000) << "the stop returns to the found frequency";

  // Up from 9.995 MHz by 10 kHz over the exclusion 10.000-10.100 MHz: 10.100
  // is the next frequency tested.
  w.K7->SetBandwidth(3000);
  w.myFrequencyEdit2->SetValue(10000);
  auto* e = new TExclusionRecord{10000000, 10100000, 0};
  w.Exclusions.Add(e);
  s.Tune(9995000);
  s.Air = {{10050000}, {10100000}};
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 10100000);
  s.Run();
  EXPECT_EQ(w.K7->GetFreq(), 10100000);
  Press(w.qdSpeedButton7);

  // At the receiver's highest frequency the search ends on the last one.
  s.Air.clear();
  s.Tune(29985000);
  Press(w.qdSpeedButton20);
  EXPECT_LT(s.Run(), 5);
  EXPECT_EQ(w.Scanner.State(), kOff);
  EXPECT_TRUE(s.BothDirectionsUp());
  EXPECT_EQ(w.K7->GetFreq(), 29995000);
  return 0;
}

// A channel wider than the spectrum's edge margin at the receiver's edge:
// the retune that would show it whole cannot move the receiver, so the
// channel is judged on its visible part and the search goes on to its end.
OVK_CHILD(search_cut_at_edge) {
  Scanner s;
  TK7formParts& w = s.w();
  const bool up = arg == "up";
  w.K7->SetReceiverMode(kAM);
  w.K7->SetBandwidth(15000);
  w.K7->SetIFshift(up ? 1000 : -1000);
  const TK7Facilities& f = w.K7->K7Facilities();
  s.Tune(up ? f.MaxFrequency - 15000 : f.MinFrequency + 15000);
  Press(up ? w.qdSpeedButton20 : w.qdSpeedButton19);
  EXPECT_LT(s.Run(300), 300);
  EXPECT_EQ(w.Scanner.State(), kOff);
  EXPECT_TRUE(s.BothDirectionsUp());
  return 0;
}

// ---- Range -----------------------------------------------------------------------

OVK_CHILD(range_ends) {
  Scanner s;
  TK7formParts& w = s.w();
  const std::string what = arg;
  if (what == "off") {
    s.Ranges({NewRange(7000000, 7100000, 10000, kUSB, -100, RANGE_OFF),
              NewRange(8000000, 8100000, 10000, kUSB, -100, RANGE_OFF)});
  } else {
    // Every frequency excluded: each range tried, then the end.
    s.Ranges({NewRange(7000000, 7050000, 10000), NewRange(8000000, 8050000, 10000)});
    w.Exclusions.Add(new TExclusionRecord{6990000, 7060000, 0});
    w.Exclusions.Add(new TExclusionRecord{7990000, 8060000, 0});
  }
  s.Tune(6000000);
  for (TqdSpeedButton* b : {w.qdSpeedButton20, w.qdSpeedButton19}) {
    Press(b);
    EXPECT_EQ(w.Scanner.State(), kOff) << what;
    EXPECT_TRUE(s.BothDirectionsUp());
    EXPECT_EQ(w.K7->GetFreq(), 6000000);
  }
  return 0;
}

// A start after an earlier range scan tries each range once, as a first
// start does: the earlier scan's count of range changes is gone.
OVK_CHILD(range_restart) {
  Scanner s;
  TK7formParts& w = s.w();
  s.Ranges({NewRange(7000000, 7050000, 10000, kAM), NewRange(8000000, 8050000, 10000, kLSB)});
  s.Tune(6000000);
  Press(w.qdSpeedButton20);
  s.Tick();
  EXPECT_EQ(w.Scanner.State(), kScanning);
  Press(w.qdSpeedButton7);
  w.Exclusions.Add(new TExclusionRecord{6990000, 7060000, 0});
  w.Exclusions.Add(new TExclusionRecord{7990000, 8060000, 0});
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.Scanner.State(), kOff);
  // The ranges were tried A, B, A: the last one entered was A.
  EXPECT_EQ(w.K7->GetReceiverMode(), kAM);
  return 0;
}

OVK_CHILD(range_exclusions) {
  Scanner s;
  TK7formParts& w = s.w();
  // Up skips lower <= p < upper, down lower < p <= upper; the exclusions
  // count only while their switch is on.
  s.Ranges({NewRange(7000000, 7050000, 10000)});
  w.Exclusions.Add(new TExclusionRecord{7010000, 7030000, 0});
  s.Tune(6000000);
  const struct {
    TqdSpeedButton* Button;
    bool Switch;
    Freqs Expected;
  } cases[] = {
      {w.qdSpeedButton20, true, {7000000, 7030000, 7040000, 7050000, 7000000}},
      {w.qdSpeedButton19, true, {7050000, 7040000, 7010000, 7000000, 7050000}},
      {w.qdSpeedButton20, false, {7000000, 7010000, 7020000, 7030000, 7040000}},
  };
  for (const auto& c : cases) {
    w.ExclusionsEnabled = c.Switch;
    s.demod.ClearLog();
    Press(c.Button);
    s.Run(4);
    EXPECT_EQ(s.Tuned(), c.Expected) << c.Switch;
    Press(w.qdSpeedButton7);
  }
  // A carrier in the exclusion is heard only with the switch off.
  s.Air = {{7020000}};
  w.ExclusionsEnabled = true;
  Press(w.qdSpeedButton20);
  s.Run(12);
  EXPECT_EQ(w.Scanner.State(), kScanning);
  Press(w.qdSpeedButton7);
  w.ExclusionsEnabled = false;
  Press(w.qdSpeedButton20);
  s.Run(12);
  EXPECT_EQ(w.Scanner.State(), kListening);
  EXPECT_EQ(w.K7->GetFreq(), 7020000);
  return 0;
}

OVK_CHILD(range_entering) {
  Scanner s;
  TK7formParts& w = s.w();
  // Passed over: a step of 0, a range beyond the receiver; the range's
  // mode and squelch reach the receiver; "none" keeps the squelch and a mode
  // the receiver has no number for keeps the mode.
  s.Ranges({NewRange(5000000, 5100000, 0, kAM, -60), NewRange(31000000, 32000000, 10000, kAM, -60),
            NewRange(7000000, 7010000, 10000, kAM, -90), NewRange(8000000, 8010000, 10000, 99)});
  s.Tune(6000000);
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 7000000);
  EXPECT_EQ(w.K7->GetReceiverMode(), kAM);
  EXPECT_EQ(w.K7->GetSquelch(), -90);
  s.Run(2);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 8000000);
  EXPECT_EQ(w.K7->GetReceiverMode(), kAM);
  EXPECT_EQ(w.K7->GetSquelch(), -90);
  Press(w.qdSpeedButton7);
  // Down starts at the last range's top.
  Press(w.qdSpeedButton19);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 8010000);
  return 0;
}

// ---- Memory ----------------------------------------------------------------------

OVK_CHILD(memory_empty) {
  Scanner s;
  TK7formParts& w = s.w();
  Press(w.qdSpeedButton3);
  s.Tune(7000000);
  for (TqdSpeedButton* b : {w.qdSpeedButton20, w.qdSpeedButton19}) {
    Press(b);
    EXPECT_EQ(w.Scanner.State(), kOff);
    EXPECT_TRUE(s.BothDirectionsUp());
  }
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  return 0;
}

OVK_CHILD(memory_walk) {
  Scanner s;
  TK7formParts& w = s.w();
  // 2 is locked out, 4 outside the selected group 2.
  const uint32_t g2 = MemoryGroupBit(2);
  s.Memories({Channel(1, 7000000, 0, g2), Channel(2, 7100000, MEMORY_LOCKOUT, g2), Channel(3, 7200000, 0, g2),
              Channel(4, 7300000, 0, MemoryGroupBit(1)), Channel(5, 7400000, 0, g2)});
  w.ScanSettings.EnableGroups = true;
  w.ScanSettings.MemGroups = static_cast<int>(g2);
  s.Tune(6500000);
  // From no memory: the first entry up, the last down; one channel a block.
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  for (int64_t f : {7200000, 7400000, 7000000}) {
    s.Tick();
    EXPECT_EQ(w.K7->GetFreq(), f);
    EXPECT_EQ(w.Scanner.ScanFrequency(), f);
  }
  Press(w.qdSpeedButton7);
  s.Tune(6500000);
  EXPECT_EQ(w.myIntEdit1->Value(), 0);
  Press(w.qdSpeedButton19);
  EXPECT_EQ(w.K7->GetFreq(), 7400000);
  s.Air = {{7000000}};
  s.Run(5);
  EXPECT_EQ(w.Scanner.State(), kListening);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  Press(w.qdSpeedButton7);
  // Every channel locked out: the walk stops on the one it started from.
  for (int i = 0; i < w.Memories.Count(); ++i) static_cast<TMemoryRecord*>(w.Memories[i])->Flags = MEMORY_LOCKOUT;
  w.myIntEdit1->SetValue(3);
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.Scanner.State(), kOff);
  EXPECT_EQ(w.myIntEdit1->Value(), 3);
  EXPECT_EQ(w.K7->GetFreq(), 7200000);
  return 0;
}

// A file whose second channel repeats the first one's number.
OVK_CHILD(memory_renumbered) {
  std::string bytes;
  for (TMemoryRecord m : {Channel(3, 7300000), Channel(3, 7100000), Channel(5, 7500000)}) {
    StoreRecordSum(&m, sizeof m, TMemoryRecord::SumOffset);
    bytes.append(reinterpret_cast<const char*>(&m), sizeof m);
  }
  ovktest::WriteFileBytes(rxtest::ExeDir() + "\\K7memory.k7m", bytes);
  Scanner s;
  TK7formParts& w = s.w();
  std::vector<int> numbers;
  for (int i = 0; i < w.Memories.Count(); ++i) numbers.push_back(static_cast<TMemoryRecord*>(w.Memories[i])->Number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 3, 5}));
  // Typing the new number recalls the channel; the scan visits it.
  w.myIntEdit1->SetValue(1);
  EXPECT_EQ(w.K7->GetFreq(), 7100000);
  Press(w.qdSpeedButton3);
  w.myIntEdit1->SetValue(5);
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.K7->GetFreq(), 7100000);
  EXPECT_EQ(w.myIntEdit1->Value(), 1);
  return 0;
}

// ---- Listening and resuming ------------------------------------------------------

// The scanner listening on a carrier at 7.010 MHz, found scanning up (or at
// 6.990 MHz scanning down) with the rule and delay given.
struct Listening : Scanner {
  vcltest::FakeTicks& ticks;
  Listening(vcltest::FakeTicks& Ticks, int Rule, int Delay, bool Up = true) : ticks(Ticks) {
    w().ScanSettings.ResumeRule = Rule;
    w().ScanSettings.DelayMs = Delay;
    Tune(7000000);
    Air = {{Up ? 7010000 : 6990000}};
    Press(Up ? w().qdSpeedButton20 : w().qdSpeedButton19);
    Run(5);
    EXPECT_EQ(w().Scanner.State(), kListening);
  }
  // Blocks every Step ms for Ms ms.
  void Wait(int Ms, int Step) {
    for (int t = 0; t < Ms; t += Step) {
      ticks.Advance(Step);
      Tick();
    }
  }
};

OVK_CHILD(resume_rules) {
  vcltest::FakeTicks ticks(100000);
  const int rule = std::stoi(arg.substr(0, 1));
  const bool quiet = arg.find('q') != std::string::npos;  // the carrier goes at once
  // A squelch that can never close: the defeat on, or the AGC off.
  const bool defeat = arg.find('d') != std::string::npos, agcOff = arg.find('a') != std::string::npos;
  Listening s(ticks, rule, 2000);
  TK7formParts& w = s.w();
  if (quiet) s.Air.clear();
  const int agc = w.K7->GetAGC();
  if (defeat) w.K7->SetSquelchDefeat(true);
  if (agcOff) w.K7->SetAGC(0);
  // The times (ms after the find) when the scan is expected to go on; a
  // squelch that cannot close puts every rule on the delay.
  const int resumeAt[4][2] = {{-1, 250}, {2000, 2000}, {2000, 250}, {-1, 2000}};
  const int at = defeat || agcOff ? 2000 : resumeAt[rule][quiet ? 1 : 0];
  int t = 0;
  while (t < 7000 && w.Scanner.State() == kListening) {
    ticks.Advance(250);
    t += 250;
    s.Tick();
  }
  // The next start reads the settings this close writes.
  w.K7->SetSquelchDefeat(false);
  w.K7->SetAGC(agc);
  if (at < 0) {
    EXPECT_EQ(w.Scanner.State(), kListening) << "rule " << rule << " keeps listening while the signal stays";
  } else {
    EXPECT_EQ(t, at) << "rule " << rule;
    EXPECT_EQ(w.Scanner.State(), kScanning);
    EXPECT_EQ(w.Scanner.ScanFrequency(), 7015000) << "the next frequency, not the found one";
    EXPECT_EQ(w.qdSpeedButton20->Caption(), "");
    EXPECT_EQ(w.qdSpeedButton20->Kind(), qdbkFastForward);
    EXPECT_TRUE(w.qdSpeedButton20->ShowKind());
  }
  return 0;
}

OVK_CHILD(listen_look) {
  vcltest::FakeTicks ticks(100000);
  if (arg == "right") {
    // Seconds, a space, the short arrow on the right.
    Listening s(ticks, 1, 3000);
    TK7formParts& w = s.w();
    TqdSpeedButton* b = w.qdSpeedButton20;
    EXPECT_EQ(b->Caption(), "3 ");
    EXPECT_EQ(b->Kind(), qdbkShortRightArrow);
    EXPECT_EQ(b->AlignKind(), taRightJustify);
    EXPECT_EQ(b->Alignment(), taRightJustify);
    // The glyph blinks every 100 ms.
    const bool shown = b->ShowKind();
    s.Wait(50, 50);
    EXPECT_EQ(b->ShowKind(), shown);
    s.Wait(50, 50);
    EXPECT_NE(b->ShowKind(), shown);
    s.Wait(100, 100);
    EXPECT_EQ(b->ShowKind(), shown);
    // The countdown: remaining div 1000 + 1.
    s.Wait(800, 100);
    EXPECT_EQ(b->Caption(), "3 ");
    s.Wait(100, 100);
    EXPECT_EQ(b->Caption(), "2 ");
    Press(w.qdSpeedButton7);
    EXPECT_EQ(b->Caption(), "");
    EXPECT_EQ(b->Kind(), qdbkFastForward);
    EXPECT_TRUE(b->ShowKind());
    EXPECT_EQ(b->Alignment(), taCenter);
  } else if (arg == "left") {
    Listening s(ticks, 2, 5000, false);
    TqdSpeedButton* b = s.w().qdSpeedButton19;
    EXPECT_EQ(b->Caption(), " 5");
    EXPECT_EQ(b->Kind(), qdbkShortLeftArrow);
    EXPECT_EQ(b->AlignKind(), taLeftJustify);
    EXPECT_EQ(b->Alignment(), taLeftJustify);
  } else if (arg == "rule0") {
    // No countdown.
    Listening s(ticks, 0, 5000);
    EXPECT_EQ(s.w().qdSpeedButton20->Caption(), "");
    EXPECT_EQ(s.w().qdSpeedButton20->Kind(), qdbkFastForward);
    // Tuned far away while listening, the found channel is out of the
    // spectrum: nothing is heard there and the squelch closes.
    s.Tune(7110000);
    s.Tick();
    EXPECT_TRUE(s.w().K7->GetSquelched());
    EXPECT_EQ(s.w().Scanner.State(), kScanning);
  } else {
    Scanner s;
    TK7formParts& w = s.w();
    w.ScanSettings.StopOnFound = true;
    s.Tune(7000000);
    s.Air = {{7010000}};
    Press(w.qdSpeedButton20);
    s.Run(5);
    EXPECT_EQ(w.Scanner.State(), kOff);
    EXPECT_EQ(w.K7->GetFreq(), 7010000);
    EXPECT_TRUE(s.BothDirectionsUp());
  }
  return 0;
}

// ---- Auto store ------------------------------------------------------------------

OVK_CHILD(auto_store) {
  Scanner s;
  TK7formParts& w = s.w();
  s.Ranges({NewRange(7000000, 7050000, 10000, kUSB, -100)});
  RangesForm->qdSpeedButton5->SetDown(true);
  RangesForm->myIntEdit1->SetValue(5);
  RangesForm->myIntEdit2->SetValue(7);
  s.Memories({Channel(6, 9000000)});
  Press(w.qdSpeedButton21);
  s.Air = {{7020000}};
  auto find = [&](int64_t From = 6000000) {
    s.Tune(From);
    Press(w.qdSpeedButton20);
    s.Run(10);
    EXPECT_EQ(w.Scanner.State(), kListening);
    Press(w.qdSpeedButton7);
  };
  auto stored = [&](int Number) -> const TMemoryRecord* {
    const int i = FindMemory(w.Memories, Number);
    return i < 0 ? nullptr : static_cast<TMemoryRecord*>(w.Memories[i]);
  };
  // Group "none": no group; the first free number from "Write from".
  RangesForm->myIntEdit3->SetValue(0);
  find();
  EXPECT_NE(stored(5), nullptr);
  if (!stored(5)) return 1;
  EXPECT_EQ(stored(5)->Frequency, 7020000);
  EXPECT_EQ(stored(5)->Groups, 0u);
  EXPECT_EQ(stored(5)->Mode, kUSB);
  EXPECT_EQ(stored(5)->Squelch, -100);
  EXPECT_EQ(stored(5)->Flags, 0u);
  // Group 1 is bit 15; 6 is taken, so 7.
  RangesForm->myIntEdit3->SetValue(1);
  find();
  EXPECT_NE(stored(7), nullptr);
  if (!stored(7)) return 1;
  EXPECT_EQ(stored(7)->Groups, 0x8000u);
  // Nothing free up to "to", or nothing up to 9999.
  find();
  EXPECT_EQ(w.Memories.Count(), 3);
  RangesForm->myIntEdit1->SetValue(9999);
  RangesForm->myIntEdit2->SetValue(20000);
  s.Memories({Channel(9999, 9100000)});
  Press(w.qdSpeedButton21);
  find();
  EXPECT_EQ(w.Memories.Count(), 4);
  EXPECT_EQ(FindMemory(w.Memories, 10000), -1);
  // The list stays sorted.
  for (int i = 1; i < w.Memories.Count(); ++i)
    EXPECT_LT(static_cast<TMemoryRecord*>(w.Memories[i - 1])->Number,
              static_cast<TMemoryRecord*>(w.Memories[i])->Number);
  // Search and Memory never store.
  RangesForm->myIntEdit1->SetValue(100);
  RangesForm->myIntEdit2->SetValue(200);
  Press(w.qdSpeedButton10);
  find(7010000);
  s.Memories({Channel(50, 7020000)});
  find();
  EXPECT_EQ(w.Memories.Count(), 5);
  return 0;
}

// ---- Pause, kind, power, AFC and the plug-ins ------------------------------------

OVK_CHILD(pause_and_stops) {
  Scanner s;
  TK7formParts& w = s.w();
  // Pause refused without a scan.
  Press(w.qdSpeedButton23);
  EXPECT_FALSE(w.qdSpeedButton23->Down());
  EXPECT_EQ(w.Scanner.State(), kOff);
  // The AFC goes off for the scan and comes back at its end.
  Press(w.qdSpeedButton74);
  EXPECT_TRUE(w.K7->GetAFC());
  s.Tune(7000000);
  s.Air = {{7010000}};
  Press(w.qdSpeedButton20);
  EXPECT_FALSE(w.K7->GetAFC());
  EXPECT_EQ(w.K7->GetScanMode(), 1);
  EXPECT_EQ(s.ScanResolutionNotices(), 1) << "the start asks for the scanning resolution";
  s.Run(5);
  EXPECT_EQ(w.Scanner.State(), kListening);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  // Pause while listening: back on the found frequency; released, the next
  // frequency is tested by the next block, without tuning now.
  s.Tune(7030000);
  Press(w.qdSpeedButton23);
  EXPECT_EQ(w.Scanner.State(), kPaused);
  EXPECT_EQ(w.K7->GetFreq(), 7010000);
  EXPECT_EQ(w.Scanner.ListenDeadline(), -1);
  s.demod.ClearLog();
  Press(w.qdSpeedButton23, false);
  EXPECT_EQ(w.Scanner.State(), kScanning);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 7015000);
  EXPECT_EQ(w.K7->GetFreq(), 7010000);
  EXPECT_EQ(w.Scanner.ListenDeadline(), 0);
  EXPECT_EQ(s.ScanResolutionNotices(), 1) << s.demod.Log();
  s.Air = {{7025000}};
  s.Run(5);
  EXPECT_EQ(w.K7->GetFreq(), 7025000);
  // A resume after a find keeps the AFC the scan started with.
  s.demod.ClearLog();
  s.w().ScanSettings.ResumeRule = 0;
  s.Air.clear();
  s.Tick();
  EXPECT_EQ(w.Scanner.State(), kScanning);
  EXPECT_GE(s.ScanResolutionNotices(), 1);
  Press(w.qdSpeedButton7);
  EXPECT_TRUE(w.K7->GetAFC());
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  // A kind pressed during a scan stops it.
  Press(w.qdSpeedButton20);
  Press(w.qdSpeedButton21);
  EXPECT_EQ(w.Scanner.State(), kOff);
  Press(w.qdSpeedButton10);
  // Power off while listening and while paused.
  for (bool paused : {false, true}) {
    s.Air = {{7050000}};
    s.Tune(7040000);
    Press(w.qdSpeedButton20);
    s.Run(5);
    EXPECT_EQ(w.Scanner.State(), kListening);
    if (paused) Press(w.qdSpeedButton23);
    Press(w.qdSpeedButton1, false);
    EXPECT_EQ(w.Scanner.State(), kOff) << paused;
    EXPECT_TRUE(s.BothDirectionsUp());
    EXPECT_FALSE(w.qdSpeedButton23->Down());
    Press(w.qdSpeedButton1, true);
  }
  // Stop with no scan does nothing.
  s.Tune(7060000);
  Press(w.qdSpeedButton7);
  EXPECT_EQ(w.K7->GetFreq(), 7060000);
  return 0;
}

OVK_CHILD(resume_command) {
  vcltest::FakeTicks ticks(100000);
  Listening s(ticks, 1, 60000, false);
  TK7formParts& w = s.w();
  s.demod.Send(QLX_CMD_RESUME_SCANNER);
  EXPECT_EQ(w.Scanner.State(), kScanning);
  EXPECT_EQ(w.Scanner.Direction(), -1);
  EXPECT_EQ(w.Scanner.ScanFrequency(), 6985000);
  Press(w.qdSpeedButton7);
  const int64_t f = w.K7->GetFreq();
  s.demod.Send(QLX_CMD_RESUME_SCANNER);
  EXPECT_EQ(w.Scanner.State(), kOff);
  EXPECT_EQ(w.K7->GetFreq(), f);
  return 0;
}

// ---- Messages to a master --------------------------------------------------------

struct Master {
  HWND Window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ~Master() { DestroyWindow(Window); }
  struct Posted {
    UINT Msg;
    WPARAM W;
    LPARAM L;
    bool operator==(const Posted& O) const { return Msg == O.Msg && W == O.W && L == O.L; }
  };
  // The scanner's messages since the last call.
  std::vector<Posted> Take() {
    std::vector<Posted> out;
    MSG m;
    while (PeekMessageA(&m, Window, 0, 0, PM_REMOVE))
      if (m.message == WM_USER + 5 || (m.message >= WM_USER + 9 && m.message <= WM_USER + 11))
        out.push_back({m.message, m.wParam, m.lParam});
    return out;
  }
};

OVK_CHILD(master) {
  Scanner s;
  TK7formParts& w = s.w();
  Master master;
  w.Slave.SetLinkForTest(master.Window);
  using P = Master::Posted;
  const UINT status = WM_USER + 5;
  s.Tune(7000000);
  s.Air = {{7010000}};
  master.Take();
  Press(w.qdSpeedButton20);
  EXPECT_EQ(master.Take(), (std::vector<P>{{status, 1, 0}}));
  s.Run(5);
  EXPECT_EQ(master.Take(), (std::vector<P>{{WM_USER + 9, 3000, 0},
                                           {WM_USER + 10, static_cast<WPARAM>(w.K7->GetAGC()), w.K7->IfGainDB()},
                                           {WM_USER + 11, static_cast<WPARAM>(w.K7->GetAtten()), 0},
                                           {status, 5, 7010000}}));
  Press(w.qdSpeedButton23);
  EXPECT_EQ(master.Take(), (std::vector<P>{{status, 3, 0}}));
  Press(w.qdSpeedButton7);
  EXPECT_EQ(master.Take(), (std::vector<P>{{status, 0, 0}}));
  // A memory scan adds 5 - p for a priority p of 1 to 5; 0, 6 and 7 add
  // nothing.
  s.Memories({Channel(1, 7100000), Channel(2, 7200000)});
  s.Air = {{7100000}};
  for (uint32_t p = 0; p <= 7; ++p) {
    static_cast<TMemoryRecord*>(w.Memories[0])->Flags = p << MEMORY_PRIORITY_SHIFT;
    w.myIntEdit1->SetValue(2);
    Press(w.qdSpeedButton20);
    s.Run(3);
    const WPARAM expect = 5 | (p >= 1 && p <= 5 ? (5 - p) << 16 : 0);
    const std::vector<P> got = master.Take();
    EXPECT_TRUE(!got.empty() && got.back() == (P{status, expect, 7100000})) << p;
    Press(w.qdSpeedButton7);
  }
  // A start that the memory walk stops reports the stop and nothing after.
  for (int i = 0; i < w.Memories.Count(); ++i) static_cast<TMemoryRecord*>(w.Memories[i])->Flags = MEMORY_LOCKOUT;
  w.myIntEdit1->SetValue(1);
  master.Take();
  Press(w.qdSpeedButton20);
  EXPECT_EQ(master.Take(), (std::vector<P>{{status, 0, 0}}));
  w.Slave.SetLinkForTest(nullptr);
  return 0;
}

// ---- The receiver goes away ------------------------------------------------------

OVK_CHILD(unplugged) {
  Scanner s;
  TK7formParts& w = s.w();
  DiscForm = new TDiscForm(Application, w.K7);
  s.Tune(7000000);
  Press(w.qdSpeedButton20);
  s.Tick();
  EXPECT_EQ(w.K7->GetFreq(), 7015000);
  ScanState stateInDialog = kScanning;
  vcltest::ModalResponder wait("TDiscForm", [&](TCustomForm& f) {
    auto& d = static_cast<TDiscForm&>(f);
    stateInDialog = w.Scanner.State();
    SimPlug(0);
    d.Timer1->OnTimer(d.Timer1);
    return mrNone;
  });
  SimUnplug(0);
  s.Run(3);
  EXPECT_EQ(wait.Runs(), 1);
  EXPECT_EQ(stateInDialog, kOff);
  EXPECT_EQ(w.Scanner.State(), kOff);
  EXPECT_TRUE(s.BothDirectionsUp());
  // The retune that found the receiver gone (+10 kHz) is what the field
  // showed; the receiver comes back there.
  EXPECT_EQ(w.myFrequencyEdit1->Value(), 7025000);
  EXPECT_EQ(w.K7->GetFreq(), 7025000);
  return 0;
}

class Scanning : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Add("demod.qlx", std::string("name=") + kDemod + "\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  }
  void TearDown() override {
    ForgetReceiver("66666666");
    for (const std::string& dir : {rxtest::ExeDir() + "\\", std::string()}) DeleteFileA((dir + "66666666.k7r").c_str());
  }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(Scanning, SearchStopsOnTheCarrierRetuningOnlyOutsideTheSpectrum) {
  EXPECT_EQ(ovktest::RunChild("search", "up"), 0) << "up";
  EXPECT_EQ(ovktest::RunChild("search", "down"), 0) << "down";
  EXPECT_EQ(ovktest::RunChild("search_edges"), 0);
  for (const char* d : {"up", "down"}) EXPECT_EQ(ovktest::RunChild("search_cut_at_edge", d), 0) << d;
}

TEST_F(Scanning, RangeWalk) {
  EXPECT_EQ(ovktest::RunChild("range_ends", "off"), 0) << "every range off";
  EXPECT_EQ(ovktest::RunChild("range_ends", "excluded"), 0) << "every frequency excluded";
  EXPECT_EQ(ovktest::RunChild("range_restart"), 0);
  EXPECT_EQ(ovktest::RunChild("range_exclusions"), 0);
  EXPECT_EQ(ovktest::RunChild("range_entering"), 0);
}

TEST_F(Scanning, MemoryWalk) {
  EXPECT_EQ(ovktest::RunChild("memory_empty"), 0);
  EXPECT_EQ(ovktest::RunChild("memory_walk"), 0);
  EXPECT_EQ(ovktest::RunChild("memory_renumbered"), 0);
}

TEST_F(Scanning, ResumeRules) {
  for (const char* c : {"0", "0q", "1", "1q", "2", "2q", "3", "3q", "0qd", "0qa", "3qd", "3qa", "2qd"})
    EXPECT_EQ(ovktest::RunChild("resume_rules", c), 0) << c;
  for (const char* c : {"right", "left", "rule0", "stop"}) EXPECT_EQ(ovktest::RunChild("listen_look", c), 0) << c;
}

TEST_F(Scanning, AutoStore) { EXPECT_EQ(ovktest::RunChild("auto_store"), 0); }
TEST_F(Scanning, PauseKindPowerAndAfc) { EXPECT_EQ(ovktest::RunChild("pause_and_stops"), 0); }
TEST_F(Scanning, PluginResumeCommand) { EXPECT_EQ(ovktest::RunChild("resume_command"), 0); }
TEST_F(Scanning, MessagesToTheMaster) { EXPECT_EQ(ovktest::RunChild("master"), 0); }
TEST_F(Scanning, UnplugDuringAScan) { EXPECT_EQ(ovktest::RunChild("unplugged"), 0); }

}  // namespace
