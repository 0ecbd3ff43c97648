// The spectrum scope's sweep over the simulated receiver: the test plug-in,
// docked as the demodulator, sends the audio spectra through the real host;
// each start in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Dialogs.h"
#include "SpectrumBlocks.h"
#include "TempDir.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdPanel.h"
#include "k7eeprom.h"
#include "k7ioctl.h"
#include "vcl/Application.h"
#include "vcltest/DialogFakes.h"

namespace {

using formtest::Press;

enum { kMax, kMin, kDiff, kLevel };
// A carrier over a floor, well inside the plot's level axis.
constexpr float kFloor = 1e-10f;  // -100 dB
constexpr float kStrong = 1e-4f;  // -40 dB
constexpr float kWeak = 1e-6f;    // -60 dB
constexpr int kCarrierBin = 400;
constexpr int kAM = 1;

struct Scope : formtest::Window {
  using Window::Window;
  void Range(int64_t Start, int64_t End) {
    w().myFrequencyEdit3->SetValue(Start);
    w().myFrequencyEdit4->SetValue(End);
  }
  // Start and end as a settings file may hold them, past the fields' rules.
  void RawRange(int64_t Start, int64_t End) {
    TmyFrequencyEdit* const fields[] = {w().myFrequencyEdit3, w().myFrequencyEdit4};
    const TNotifyEvent bound[] = {fields[0]->OnValueChange, fields[1]->OnValueChange};
    for (TmyFrequencyEdit* f : fields) f->OnValueChange = TNotifyEvent();
    Range(Start, End);
    for (int i = 0; i < 2; ++i) fields[i]->OnValueChange = bound[i];
  }
  void Start() { Press(w().qdSpeedButton30); }
  void Carrier(float Level) { Block(Level, kCarrierBin, kFloor); }
  // A continuous sweep of one block a round, left in the gap after its
  // first round; false when it is not there.
  bool BetweenTwoRounds() {
    w().qdSpeedButton33->SetDown(true);
    Range(1000000, 1010500);
    Start();
    Carrier(kStrong);
    Carrier(kStrong);
    return w().Sweep.State() == SweepState::BetweenRounds;
  }
  int Len(int Line) { return w().myFreqGraph1->GetLineLen(Line); }
  // One block as the receiver hears the air where it is tuned now, in AM:
  // the block's centre is the tuned frequency.
  void Air(const std::vector<formtest::Carrier>& Carriers) {
    std::vector<float> v = formtest::SpectrumAt({w().K7->GetFreq(), kAM, 6000, 0}, Carriers);
    Send(v, 15000);
  }
  // The level trace's index of a frequency.
  int IndexOf(int64_t Hz) { return static_cast<int>((Hz - w().myFrequencyEdit3->Value()) / 15); }
  float At(int Line, int Index) { return w().myFreqGraph1->GetLine(Line)->Samples[Index]; }
  // The values of the plug-in's audio spectrum notices, in order.
  std::vector<int> Notices() {
    std::vector<int> out;
    for (const std::string& line : demod.Lines("notify")) {
      std::istringstream in(line);
      std::string word, host, code;
      int value = 0, size = -1;
      in >> word >> host >> code >> value >> size;
      // The spectra relayed to the plug-ins carry their values.
      if (code == "d05" && size == 0) out.push_back(value);
    }
    return out;
  }
};

// The receiver's range reaches 200 MHz.
void WideRange() {
  OV_K7_EEPROM e = DefaultEeprom();
  std::memcpy(e.model, "K7USBv13", 8);
  std::memcpy(e.serial, "66666666", 8);
  e.maxFrequency = 200000000;
  SimSetEeprom(0, &e);
}

OVK_CHILD(start_refusals) {
  Scope win;
  TK7formParts& w = win.w();
  const int agc = w.K7->GetAGC();
  // More points than allowed need a range wider than the receiver's.
  w.myFrequencyEdit4->SetMax(8000000000LL);
  const struct {
    int64_t Start, End;
    const char* Text;
    const char* Caption;
  } refusals[] = {
      {1000000, 1000000, "Incorrect range !", "K7 Spectrum Scope"},
      {1000000, 1000010, "Incorrect range !", "K7 Spectrum Scope"},
      {9000, 9000 + 15 * 500000000LL, "Sweeping so many frequencies is not recommended !\nTry smaller step size.",
       "K7 Spectrum Scope"},
  };
  for (const auto& r : refusals) {
    win.RawRange(r.Start, r.End);
    win.start.boxes.Answer(IDOK);
    win.Start();
    EXPECT_EQ(win.start.boxes.Last().Text, r.Text);
    EXPECT_EQ(win.start.boxes.Last().Caption, r.Caption);
    EXPECT_EQ(win.start.boxes.Last().Flags & (MB_ICONWARNING | MB_TOPMOST), UINT(MB_ICONWARNING | MB_TOPMOST));
    EXPECT_FALSE(w.qdSpeedButton30->Down());
    EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  }
  // The third trace's memory cannot be had: no traces, nothing of the
  // receiver changed; the next start makes all four.
  win.Range(1000000, 1010500);
  int lines = 0;
  freqgraph::SetLineMemoryHook([&](size_t) { return ++lines < 3; });
  win.start.boxes.Answer(IDOK);
  win.Start();
  freqgraph::SetLineMemoryHook({});
  EXPECT_EQ(win.start.boxes.Last().Text, "Not enough memory !");
  EXPECT_EQ(win.start.boxes.Last().Caption, "Spectrum Scope");
  EXPECT_EQ(w.myFreqGraph1->GetLinesCount(), 0);
  EXPECT_FALSE(w.qdSpeedButton30->Down());
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(w.K7->GetAGC(), agc);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  win.Start();
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  if (w.myFreqGraph1->GetLinesCount() != 4) return 1;
  const struct {
    const char* Name;
    TColor Color;
    int Alt;
  } traces[] = {
      {"Max", clRed, 0}, {"Min", TColor(RGB(255, 128, 0)), 0}, {"Max - Min", clFuchsia, 1}, {"Level", clYellow, 0}};
  for (int i = 0; i < 4; ++i) {
    const TmyGraphLine* l = w.myFreqGraph1->GetLine(i);
    EXPECT_STREQ(l->Name, traces[i].Name);
    EXPECT_STREQ(l->Text, "dB");
    EXPECT_EQ(l->Color, traces[i].Color);
    EXPECT_EQ(l->Alt, traces[i].Alt);
  }
  // A press during the sweep leaves it running.
  Press(w.qdSpeedButton30, false);
  EXPECT_TRUE(w.qdSpeedButton30->Down());
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  return 0;
}

OVK_CHILD(points) {
  Scope win(WideRange);
  TK7formParts& w = win.w();
  // Two points 15 Hz apart: the plot shows two steps.
  win.Range(100000000, 100000020);
  win.Start();
  EXPECT_EQ(w.Sweep.Points(), 2);
  EXPECT_EQ(w.myFreqGraph1->Start(), 100000000);
  EXPECT_EQ(w.myFreqGraph1->Stop(), 100000030);
  EXPECT_EQ(w.myFreqGraph1->GetLinesCount(), 4);
  EXPECT_EQ(w.K7->GetFreq(), 100000000);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kLevel), 2);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  // 10,500 Hz: the first block gives its upper 350 points, the second the rest.
  w.K7->SetFreq(7000000);
  win.Range(1000000, 1010500);
  win.Start();
  EXPECT_EQ(w.Sweep.Points(), 701);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kMax), 350);
  EXPECT_EQ(w.K7->GetFreq(), 1010500);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kMax), 701);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  // A refused hop leaves the receiver where it was instead of waiting for
  // a frequency never accepted; the next hop goes on.
  win.Range(1000000, 1100000);
  win.Start();
  SimFailCode(IOCTL_K7_SET_FREQUENCY, 1);
  win.Carrier(kStrong);
  EXPECT_EQ(w.K7->GetFreq(), 1000000);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  win.Carrier(kStrong);
  EXPECT_EQ(w.K7->GetFreq(), 1021000);
  // The refused stretch was not measured: its block came from 1,000,000 Hz,
  // so its points hold the plot's lowest value, not that block's carrier.
  EXPECT_EQ(win.Len(kLevel), 1050);
  const float lowest = static_cast<float>(w.myFreqGraph1->Min());
  int measured = 0;
  for (int i = 350; i < 1050; ++i) measured += win.At(kLevel, i) != lowest || win.At(kMax, i) != lowest;
  EXPECT_EQ(measured, 0);
  return 0;
}

// Carriers on the air at fixed frequencies: wherever the receiver was tuned
// for a block, the level trace draws each carrier at its own frequency and
// nothing where there is none. Spans that are no multiple of a hop cap the
// last hop at the range's end; a refused hop leaves a stretch unmeasured.
OVK_CHILD(carriers_in_place) {
  Scope win;
  TK7formParts& w = win.w();
  w.qdSpeedButton47->SetDown(false);
  w.myFrequencyEdit8->SetValue(10000);  // VBW: next to no smoothing
  const struct {
    int64_t Start, End;
    std::vector<formtest::Carrier> Carriers;
    int Refusals;
    std::vector<int64_t> Unmeasured;  // carriers in the refused stretch
  } cases[] = {
      // A capped second hop; the last carrier lies beyond the range.
      {1000000, 1008000, {{1004000}, {1007000}, {1009000}}, 0, {}},
      // A capped third hop.
      {1000000, 1018000, {{1004000}, {1013000}, {1017500}}, 0, {}},
      // A span of whole hops.
      {1000000, 1021000, {{1004000}, {1013000}, {1020000}}, 0, {}},
      // The second hop is refused: its stretch has no measurement.
      {1000000, 1030000, {{1004000}, {1012000}, {1025000}}, 1, {1012000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.End);
    w.qdSpeedButton40->OnClick(w.qdSpeedButton40);  // a fresh plot
    win.Range(c.Start, c.End);
    win.Start();
    if (c.Refusals) SimFailCode(IOCTL_K7_SET_FREQUENCY, c.Refusals);
    for (int n = 0; n < 20 && w.Sweep.State() == SweepState::Running; ++n) win.Air(c.Carriers);
    EXPECT_EQ(w.Sweep.State(), SweepState::Off);
    const int points = win.Len(kLevel);
    EXPECT_EQ(points, win.IndexOf(c.End) + 1);
    if (points != win.IndexOf(c.End) + 1) return 1;
    std::vector<int> at;
    for (const auto& carrier : c.Carriers) {
      const bool unmeasured =
          std::find(c.Unmeasured.begin(), c.Unmeasured.end(), carrier.Frequency) != c.Unmeasured.end();
      if (carrier.Frequency <= c.End && !unmeasured) at.push_back(win.IndexOf(carrier.Frequency));
    }
    for (int i = 0; i < points; ++i) {
      const bool carrier = std::any_of(at.begin(), at.end(), [&](int a) { return std::abs(i - a) <= 3; });
      if (!carrier) {
        EXPECT_LT(win.At(kLevel, i), -50) << "a ghost at " << c.Start + 15 * i;
      }
    }
    for (int a : at) {
      const float peak = std::max(
          {win.At(kLevel, std::max(a - 1, 0)), win.At(kLevel, a), win.At(kLevel, std::min(a + 1, points - 1))});
      EXPECT_GT(peak, -45) << "no carrier at " << c.Start + 15 * a;
    }
  }
  return 0;
}

OVK_CHILD(trace_values) {
  Scope win;
  TK7formParts& w = win.w();
  w.qdSpeedButton47->SetDown(false);
  win.Range(1000000, 1030000);
  win.Start();
  win.Carrier(kStrong);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kLevel), 1050);
  // Block points 400 and 401 lie at bins 399.43 and 400.43; the first block's
  // are at 50 and 51, the second's at 750 and 751.
  for (int i : {50, 750}) {
    EXPECT_NEAR(win.At(kLevel, i), -74.3, 0.25) << i;
    EXPECT_NEAR(win.At(kLevel, i + 1), -65.7, 0.25) << i;
    EXPECT_NEAR(win.At(kLevel, i + 100), -100, 0.15) << i;
    for (int k : {i, i + 1}) {
      EXPECT_EQ(win.At(kMax, k), win.At(kLevel, k));
      EXPECT_EQ(win.At(kMin, k), win.At(kLevel, k));
      EXPECT_EQ(win.At(kDiff, k), 0);
    }
  }
  // Levels come in tenths of a dB.
  EXPECT_FLOAT_EQ(win.At(kLevel, 50) * 10, std::round(win.At(kLevel, 50) * 10));
  Press(w.qdSpeedButton31);
  // A second sweep over the same range keeps the traces: the maximum stays,
  // the minimum and the level (without "Avg") take the weaker carrier.
  const float strong = win.At(kLevel, 750);
  win.Start();
  EXPECT_EQ(w.Sweep.Count(), 2);
  EXPECT_EQ(w.myFreqGraph1->GetLinePos(kMax), 0);
  win.Carrier(kWeak);
  win.Carrier(kWeak);
  EXPECT_EQ(win.At(kMax, 750), strong);
  EXPECT_NEAR(win.At(kMin, 750), -82.9, 0.25);
  EXPECT_EQ(win.At(kLevel, 750), win.At(kMin, 750));
  EXPECT_NEAR(win.At(kDiff, 750), win.At(kMax, 750) - win.At(kMin, 750), 1e-4);
  return 0;
}

OVK_CHILD(continuous) {
  Scope win;
  TK7formParts& w = win.w();
  w.qdSpeedButton33->SetDown(true);
  w.qdSpeedButton47->SetDown(true);
  w.K7->SetFreq(7000000);
  win.Range(1000000, 1010500);
  win.Start();
  win.Carrier(kStrong);
  win.Carrier(kStrong);
  // The round ends at the last point; the next block starts the next round.
  EXPECT_EQ(w.Sweep.State(), SweepState::BetweenRounds);
  EXPECT_EQ(w.K7->GetScanMode(), 1);
  EXPECT_EQ(win.Len(kLevel), 701);
  const float strong = win.At(kLevel, 50);
  win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  EXPECT_EQ(w.Sweep.Count(), 2);
  EXPECT_TRUE(w.qdSpeedButton30->Down());
  EXPECT_EQ(w.myFreqGraph1->GetLinePos(kLevel), 0);
  EXPECT_EQ(w.K7->GetFreq(), 1000000);
  win.Carrier(kWeak);
  win.Carrier(kWeak);
  EXPECT_EQ(w.Sweep.State(), SweepState::BetweenRounds);
  EXPECT_EQ(win.At(kMax, 50), strong);
  EXPECT_LT(win.At(kMin, 50), strong - 5);
  // "Avg": the level is the mean of the two rounds.
  EXPECT_NEAR(win.At(kLevel, 50), (win.At(kMax, 50) + win.At(kMin, 50)) / 2, 0.11);
  // The stop button ends it for good.
  Press(w.qdSpeedButton31);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  win.Carrier(kWeak);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  return 0;
}

OVK_CHILD(pause_and_resume) {
  Scope win;
  TK7formParts& w = win.w();
  w.K7->SetAGC(2);
  w.myIntEdit2->SetValue(70);
  w.K7->SetFreq(7000000);
  w.myUpDown15->OnDirection(w.myUpDown15, 1);  // 31.25 Hz
  win.demod.ClearLog();
  win.Range(1000000, 1030000);
  win.Start();
  EXPECT_EQ(w.K7->GetAGC(), 0);
  EXPECT_EQ(w.myIntEdit2->Value(), 40);
  EXPECT_EQ(w.K7->IfGainDB(), 40);
  win.Carrier(kStrong);
  EXPECT_EQ(w.K7->GetFreq(), 1010500);
  // Paused: the user's receiver is back, blocks go to the S-meter.
  Press(w.qdSpeedButton32);
  EXPECT_EQ(w.Sweep.State(), SweepState::Paused);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  EXPECT_EQ(w.K7->GetAGC(), 2);
  EXPECT_EQ(w.myIntEdit2->Value(), 70);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kLevel), 350);
  // Resumed: back at the sweep's position with its gain.
  Press(w.qdSpeedButton32, false);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  EXPECT_EQ(w.K7->GetFreq(), 1010500);
  EXPECT_EQ(w.K7->GetAGC(), 0);
  EXPECT_EQ(w.myIntEdit2->Value(), 40);
  EXPECT_EQ(w.K7->GetScanMode(), 1);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kLevel), 1050);
  // "Start" while paused resumes too.
  Press(w.qdSpeedButton32);
  Press(w.qdSpeedButton30);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  EXPECT_FALSE(w.qdSpeedButton32->Down());
  EXPECT_TRUE(w.qdSpeedButton30->Down());
  Press(w.qdSpeedButton31);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  EXPECT_EQ(w.K7->GetAGC(), 2);
  EXPECT_EQ(w.myIntEdit2->Value(), 70);
  // A pause without a sweep is refused.
  Press(w.qdSpeedButton32);
  EXPECT_FALSE(w.qdSpeedButton32->Down());
  // The notices: the resolution rounded down at the start and each resume,
  // 15 at the stop.
  EXPECT_EQ(win.Notices(), (std::vector<int>{31, 31, 31, 15}));
  return 0;
}

OVK_CHILD(stop_restores) {
  Scope win;
  TK7formParts& w = win.w();
  Press(w.qdSpeedButton74);  // AFC
  w.K7->SetAGC(3);
  w.myIntEdit2->SetValue(90);
  w.K7->SetFreq(7000000);
  w.myUpDown15->OnDirection(w.myUpDown15, 3);  // 125 Hz
  win.demod.ClearLog();
  win.Range(1000000, 1030000);
  win.Start();
  EXPECT_FALSE(w.K7->GetAFC());
  EXPECT_FALSE(w.myFrequencyEdit3->Enabled() || w.myFrequencyEdit6->Enabled());
  EXPECT_FALSE(w.myFreqGraph1->HoverPick());
  EXPECT_EQ(w.K7->GetScanMode(), 1);
  win.Carrier(kStrong);
  Press(w.qdSpeedButton31);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_TRUE(w.K7->GetAFC());
  EXPECT_EQ(w.K7->GetAGC(), 3);
  EXPECT_EQ(w.myIntEdit2->Value(), 90);
  EXPECT_EQ(w.K7->GetFreq(), 7000000);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  EXPECT_EQ(w.Sweep.SavedFrequency(), -1);
  EXPECT_EQ(w.Sweep.SavedAGC(), -1);
  EXPECT_TRUE(w.myFrequencyEdit3->Enabled() && w.myFrequencyEdit6->Enabled());
  EXPECT_TRUE(w.myFreqGraph1->HoverPick());
  EXPECT_FALSE(w.qdSpeedButton30->Down());
  EXPECT_EQ(win.Notices(), (std::vector<int>{125, 15}));
  // A stop without a sweep leaves a scan's receiver alone.
  w.K7->SetScanMode(1);
  Press(w.qdSpeedButton31);
  EXPECT_EQ(w.K7->GetScanMode(), 1);
  w.K7->SetScanMode(0);
  return 0;
}

OVK_CHILD(beeps_and_repaints) {
  vcltest::FakeTicks ticks(100000);
  Scope win;
  TK7formParts& w = win.w();
  win.Range(1000000, 1100000);
  win.Start();
  vcltest::BeepRecorder beeps;
  std::vector<float> narrow(700, kFloor);
  win.Send(narrow, 8000);
  std::vector<float> one(1, kFloor);
  win.Send(one, 10500);
  EXPECT_EQ(beeps.Beeps().size(), 2u);
  EXPECT_EQ(win.Len(kLevel), 0);
  EXPECT_EQ(w.K7->GetFreq(), 1000000);
  // Each repaint of the plot ends in its pointer event.
  int repaints = 0;
  w.myFreqGraph1->OnHoverPick = THoverPickEvent([&](TObject*, int64_t, TShiftState) { ++repaints; });
  const struct {
    DWORD Advance;
    int Repaints;
  } blocks[] = {{0, 1}, {0, 0}, {299, 0}, {1, 1}, {1000, 1}};
  for (const auto& b : blocks) {
    ticks.Advance(b.Advance);
    repaints = 0;
    win.Carrier(kStrong);
    EXPECT_EQ(repaints, b.Repaints) << b.Advance;
  }
  EXPECT_TRUE(beeps.Beeps().size() == 2u);
  return 0;
}

// A press and release of "Stop sweeping" waiting in the queue ends the sweep
// inside the hop that finds them.
OVK_CHILD(stop_inside_hop) {
  Scope win;
  TK7formParts& w = win.w();
  w.ApplyScopeLayout(1);
  EXPECT_TRUE(w.qdPanel16->Enabled());
  win.Range(1000000, 1030000);
  win.Start();
  TqdSpeedButton* stop = w.qdSpeedButton31;
  const LPARAM at = MAKELPARAM(stop->Left() + stop->Width() / 2, stop->Top() + stop->Height() / 2);
  PostMessageA(w.qdPanel18->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(w.qdPanel18->Handle(), WM_LBUTTONUP, 0, at);
  win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(win.Len(kLevel), 0);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  return 0;
}

OVK_CHILD(power_and_unplug) {
  Scope win;
  TK7formParts& w = win.w();
  w.K7->SetFreq(7000000);
  win.Range(1000000, 1030000);
  win.Start();
  win.Carrier(kStrong);
  Press(w.qdSpeedButton1, false);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(w.K7->GetScanMode(), 0);
  Press(w.qdSpeedButton1, true);
  // Unplugged during a hop: the sweep has stopped when the dialog shows.
  DiscForm = new TDiscForm(Application, w.K7);
  win.Start();
  int dialogs = 0;
  vcltest::ModalResponder disc("TDiscForm", [&](TCustomForm&) {
    ++dialogs;
    EXPECT_EQ(w.Sweep.State(), SweepState::Off);
    EXPECT_FALSE(w.qdSpeedButton30->Down());
    return static_cast<int>(mrCancel);
  });
  SimUnplug(0);
  win.Carrier(kStrong);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(w.myFreqGraph1->GetLinePos(kLevel), 0);  // the hop added nothing
  return 0;
}

// A close during a sweep keeps the user's receiver in the settings.
OVK_CHILD(close_during_sweep) {
  {
    Scope win;
    TK7formParts& w = win.w();
    Press(w.qdSpeedButton74);
    w.K7->SetAGC(2);
    w.myIntEdit2->SetValue(70);
    w.K7->SetFreq(7000000);
    win.Range(1000000, 1030000);
    win.Start();
    win.Carrier(kStrong);
    EXPECT_EQ(w.K7->GetFreq(), 1010500);
  }
  auto read = [](const char* Key) { return GetPrivateProfileIntA("Receiver-66666666", Key, -1, "ovk751.ini"); };
  EXPECT_EQ(read("AGC"), 2);
  EXPECT_EQ(read("IFGain"), 70);
  EXPECT_EQ(read("AFC"), 1);
  EXPECT_EQ(read("Freq"), 7000000);
  return 0;
}

// Reading a file while a sweep is paused, or inside one of its hops, stops
// the sweep first: the file's traces are not the sweep's. A plot replaced
// behind a running sweep's back is never read or written past its samples.
OVK_CHILD(file_during_sweep) {
  Scope win;
  TK7formParts& w = win.w();
  TmyFreqGraph* g = w.myFreqGraph1;
  ovktest::TempDir dir;
  const std::string file = dir.path() + "\\small.kss";
  // A finished 12-point sweep, saved.
  win.Range(1000000, 1000165);
  win.Start();
  win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  vcltest::FileDialogResponder files;
  files.Choose(file.c_str());
  Press(w.qdSpeedButton52, false);
  if (g->GetLineLen(kMax) != 12 || g->GetLinePos(kMax) != 12) return 1;
  w.K7->SetFreq(7000000);
  w.K7->SetAGC(2);
  auto sweepOverAll = [&] {
    g->ClearGraph();
    win.Range(w.K7->K7Facilities().MinFrequency, w.K7->K7Facilities().MaxFrequency);
    win.Start();
    win.Carrier(kStrong);
    win.Carrier(kStrong);
  };
  auto expectStoppedWithTheFile = [&](const char* What) {
    EXPECT_EQ(w.Sweep.State(), SweepState::Off) << What;
    EXPECT_FALSE(w.qdSpeedButton30->Down() || w.qdSpeedButton32->Down()) << What;
    EXPECT_EQ(w.K7->GetScanMode(), 0) << What;
    EXPECT_EQ(w.K7->GetAGC(), 2) << What;
    EXPECT_EQ(w.K7->GetFreq(), 7000000) << What;
    EXPECT_EQ(w.myFrequencyEdit3->Value(), 1000000) << What;
    EXPECT_EQ(w.myFrequencyEdit4->Value(), 1000165) << What;
    for (int n = 0; n < 5; ++n) win.Carrier(kStrong);
    EXPECT_EQ(g->GetLineLen(kMax), 12) << What;
  };
  // Paused, then released after the read: no sweep to resume.
  sweepOverAll();
  Press(w.qdSpeedButton32);
  files.Choose(file.c_str());
  Press(w.qdSpeedButton51, false);
  Press(w.qdSpeedButton32, false);
  expectStoppedWithTheFile("paused");
  // Running: the press of "Open" waits in the queue and the hop finds it.
  sweepOverAll();
  w.ApplyScopeLayout(1);
  TqdSpeedButton* open = w.qdSpeedButton51;
  const LPARAM at = MAKELPARAM(open->Left() + open->Width() / 2, open->Top() + open->Height() / 2);
  PostMessageA(w.qdPanel18->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(w.qdPanel18->Handle(), WM_LBUTTONUP, 0, at);
  files.Choose(file.c_str());
  win.Carrier(kStrong);
  expectStoppedWithTheFile("inside a hop");
  // The plot replaced without the window: the sweep ends, nothing beyond
  // the 12 samples is touched.
  sweepOverAll();
  if (!g->LoadFromFile(file, nullptr)) return 1;
  for (int n = 0; n < 5; ++n) win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(g->GetLineLen(kMax), 12);
  EXPECT_EQ(g->GetLinePos(kMax), 12);
  return 0;
}

// Pause between two rounds of a continuous sweep is refused: the next block
// starts the next round.
OVK_CHILD(pause_between_rounds) {
  Scope win;
  TK7formParts& w = win.w();
  if (!win.BetweenTwoRounds()) return 1;
  Press(w.qdSpeedButton32);
  EXPECT_FALSE(w.qdSpeedButton32->Down());
  win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Running);
  EXPECT_EQ(w.Sweep.Count(), 2);
  win.Carrier(kWeak);
  EXPECT_EQ(w.myFreqGraph1->GetLinePos(kLevel), 350);
  return 0;
}

// A scan started in the gap between two continuous rounds ends the sweep
// there: the next block starts no round that would stop the scan.
OVK_CHILD(scan_between_rounds) {
  Scope win;
  TK7formParts& w = win.w();
  if (!win.BetweenTwoRounds()) return 1;
  Press(w.qdSpeedButton20);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_TRUE(w.Scanner.IsRunning());
  win.Carrier(kStrong);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_TRUE(w.Scanner.IsRunning()) << "the next block undid the scan";
  Press(w.qdSpeedButton7);
  return 0;
}

// The hop's handling of the mouse leaves the loop's quit where it is, with
// its exit code.
OVK_CHILD(quit_during_hop) {
  Scope win;
  TK7formParts& w = win.w();
  win.Range(1000000, 1010500);
  win.Start();
  PostQuitMessage(3);
  win.Carrier(kStrong);
  EXPECT_EQ(win.Len(kLevel), 350) << "the hop ran";
  MSG m;
  const bool quit = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && m.message == WM_QUIT;
  EXPECT_TRUE(quit) << "the hop took the quit";
  if (quit) {
    EXPECT_EQ(m.wParam, 3u);
  }
  Press(w.qdSpeedButton31);
  return 0;
}

class ScopeSweep : public formtest::DockedDemodulatorTest {};

TEST_F(ScopeSweep, RefusalsMemoryAndTraces) { EXPECT_EQ(ovktest::RunChild("start_refusals"), 0); }
TEST_F(ScopeSweep, PointsOfTheFirstAndLastBlocks) { EXPECT_EQ(ovktest::RunChild("points"), 0); }
TEST_F(ScopeSweep, CarriersDrawnAtTheirFrequencies) { EXPECT_EQ(ovktest::RunChild("carriers_in_place"), 0); }
TEST_F(ScopeSweep, FileReadDuringASweep) { EXPECT_EQ(ovktest::RunChild("file_during_sweep"), 0); }
TEST_F(ScopeSweep, PauseBetweenRoundsIsRefused) { EXPECT_EQ(ovktest::RunChild("pause_between_rounds"), 0); }
TEST_F(ScopeSweep, AScanBetweenRoundsEndsTheSweep) { EXPECT_EQ(ovktest::RunChild("scan_between_rounds"), 0); }
TEST_F(ScopeSweep, AHopKeepsTheQuit) { EXPECT_EQ(ovktest::RunChild("quit_during_hop"), 0); }
TEST_F(ScopeSweep, TraceValuesFromBlocks) { EXPECT_EQ(ovktest::RunChild("trace_values"), 0); }
TEST_F(ScopeSweep, ContinuousSweeping) { EXPECT_EQ(ovktest::RunChild("continuous"), 0); }
TEST_F(ScopeSweep, PauseAndResume) { EXPECT_EQ(ovktest::RunChild("pause_and_resume"), 0); }
TEST_F(ScopeSweep, StopRestoresTheReceiver) { EXPECT_EQ(ovktest::RunChild("stop_restores"), 0); }
TEST_F(ScopeSweep, BeepsAndRepaints) { EXPECT_EQ(ovktest::RunChild("beeps_and_repaints"), 0); }
TEST_F(ScopeSweep, StopInsideAHop) { EXPECT_EQ(ovktest::RunChild("stop_inside_hop"), 0); }
TEST_F(ScopeSweep, PowerOffAndUnplug) { EXPECT_EQ(ovktest::RunChild("power_and_unplug"), 0); }
TEST_F(ScopeSweep, CloseDuringASweep) { EXPECT_EQ(ovktest::RunChild("close_during_sweep"), 0); }

}  // namespace
