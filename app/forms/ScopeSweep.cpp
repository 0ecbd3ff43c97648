// The spectrum scope's sweep: the receiver hops in 10,500 Hz steps, and each
// audio spectrum the demodulator sends becomes 700 points of 15 Hz in the
// plot's four traces. While it runs the receiver's AGC, IF gain, AFC and
// frequency are the sweep's; a stop or pause gives the user's back.
#include <cmath>

#include "K7unit1.h"
#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmySMeter.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdSpeedButton.h"
#include "vcl/Seams.h"

namespace {

constexpr int kAgcOff = 0;
constexpr DWORD kRepaintMs = 300;
// The traces of a sweep, by line index.
enum Trace { kMax, kMin, kDiff, kLevel, kTraceCount };
// What the master program is told.
constexpr WPARAM kSlaveIdle = 0, kSlaveSweeping = 2, kSlavePaused = 3;
constexpr const char* kScopeCaption = "K7 Spectrum Scope";

void Warn(const char* Text, const char* Caption) {
  ShowMessageBox(Text, Caption, MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

}  // namespace

void TK7form::NotifyResolution(int Hz) { QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, Hz, 0, nullptr); }

void TK7form::EnableRangeFields(bool Enabled) {
  for (TmyFrequencyEdit* f : {myFrequencyEdit3, myFrequencyEdit4, myFrequencyEdit5, myFrequencyEdit6})
    f->SetEnabled(Enabled);
}

// The receiver's AGC and IF gain become the sweep's: a fixed gain, no AGC.
void TK7form::SaveSweepControls() {
  SavedAGC = K7->GetAGC();
  SavedIFGain = myIntEdit2->Value();
  myIntEdit2ValueChange(myIntEdit8);
  K7->SetAGC(kAgcOff);
}

void TK7form::RestoreSweepControls() {
  if (SavedAGC == -1) return;
  myIntEdit2->SetValue(SavedIFGain);
  myIntEdit2ValueChange(myIntEdit2);
  K7->SetAGC(SavedAGC);
  SavedAGC = SavedIFGain = -1;
}

// Four traces on the plot's range; false (the plot cleared) when their
// memory cannot be had.
bool TK7form::MakeTraces() {
  const struct {
    const char* Name;
    TColor Color;
    bool Alt;
  } traces[kTraceCount] = {{"Max", clRed, false},
                           {"Min", TColor(RGB(255, 128, 0)), false},
                           {"Max - Min", clFuchsia, true},
                           {"Level", clYellow, false}};
  for (const auto& t : traces) {
    if (myFreqGraph1->AddGraphLine(t.Name, "dB", t.Color, t.Alt) >= 0) continue;
    // The next start finds none and makes all four again.
    myFreqGraph1->ClearGraph();
    return false;
  }
  return true;
}

void TK7form::qdSpeedButton30Click(TObject*) {
  Scanner.Stop();
  if (qdSpeedButton32->Down()) {
    qdSpeedButton32->SetDown(false);
    qdSpeedButton30->SetDown(true);
    qdSpeedButton32Click(this);
    return;
  }
  if (!qdSpeedButton30->Down()) {
    qdSpeedButton30->SetDown(true);
    return;
  }
  // A typed value counts once its field loses the focus.
  for (TmyFrequencyEdit* f : {myFrequencyEdit3, myFrequencyEdit4, myFrequencyEdit5, myFrequencyEdit6})
    if (f->Focused() && qdKnob1->CanFocus()) qdKnob1->SetFocus();
  const int64_t start = myFrequencyEdit3->Value();
  const scope::SweepPlan plan = scope::PlanSweep(start, myFrequencyEdit4->Value());
  if (plan.Refusal != scope::SweepRefusal::None) {
    Warn(plan.Refusal == scope::SweepRefusal::EmptyRange
             ? "Incorrect range !"
             : "Sweeping so many frequencies is not recommended !\nTry smaller step size.",
         kScopeCaption);
    qdSpeedButton30->SetDown(false);
    return;
  }
  // The plot refuses a range of one step: a two-point sweep is shown over
  // two steps, which also holds its two points.
  if (!myFreqGraph1->SetRange(start, plan.End, scope::kPointHz))
    myFreqGraph1->SetRange(start, start + 2 * scope::kPointHz, scope::kPointHz);
  // Lines from a file with another count are not a sweep's traces.
  if (myFreqGraph1->GetLinesCount() != kTraceCount) {
    myFreqGraph1->ClearGraph();
    SweepCount = 0;
    if (!MakeTraces()) {
      Warn("Not enough memory !", "Spectrum Scope");
      qdSpeedButton30->SetDown(false);
      return;
    }
    const int64_t steps = (myFreqGraph1->Stop() - myFreqGraph1->Start()) / scope::kPointHz;
    myFreqGraph1->SetZoom(scope::StartZoom(myFreqGraph1->Zoom(), steps));
  }
  for (int t = 0; t < kTraceCount; ++t) myFreqGraph1->SetLinePos(t, 0);
  EnableRangeFields(false);
  qdSpeedButton34Click(this);
  qdSpeedButton35Click(this);
  qdSpeedButton36Click(this);

  SaveSweepControls();
  myFreqGraph1->SetHoverPick(false);
  RememberedAFC = K7->GetAFC();
  K7->SetAFC(false);
  SavedFrequency = K7->GetFreq();
  mySMeter->SetEnabled(false);
  K7->SetScanMode(1);
  K7->SetFreq(start);

  NotifyResolution(scope::ResolutionNoticeHz(qdAlignEdit2->Tag()));
  SweepPosition = start;
  SweepState = 1;
  SweepPoints = static_cast<int>(plan.Points);
  ++SweepCount;
  SmoothedLast = 0;
  PostToMaster(WM_USER + 5, kSlaveSweeping, 0);
}

void TK7form::qdSpeedButton31Click(TObject* Sender) {
  const bool running = SweepState != 0;
  SweepState = 0;
  qdSpeedButton30->SetDown(false);
  qdSpeedButton32->SetDown(false);
  EnableRangeFields(true);
  // Nothing of the receiver is the sweep's when none runs: a stray stop
  // leaves a scan and the user's settings alone.
  if (!running) return;
  PostToMaster(WM_USER + 5, kSlaveIdle, 0);
  NotifyResolution(scope::kPointHz);
  // At the end of a continuous round the receiver stays in scan mode for
  // the next one.
  if (Sender == qdSpeedButton31 || !qdSpeedButton33->Down()) K7->SetScanMode(0);
  K7->SetAFC(RememberedAFC);
  myFreqGraph1->DrawGrid();
  if (SavedFrequency != -1) {
    K7->SetFreq(SavedFrequency);
    SavedFrequency = -1;
  }
  myFreqGraph1->SetDisplayTo(SweepPosition - scope::kHopHz / 2);
  myFreqGraph1->SetHoverPick(true);
  RestoreSweepControls();
}

void TK7form::StopRunningSweep() {
  if (SweepState != 0) qdSpeedButton31Click(qdSpeedButton31);
}

void TK7form::qdSpeedButton32Click(TObject*) {
  // Between two rounds of a continuous sweep none runs: the next block
  // starts the next round.
  if (SweepState == 0 || SweepState == 3) {
    qdSpeedButton32->SetDown(false);
    return;
  }
  if (qdSpeedButton32->Down()) {
    K7->SetScanMode(0);
    myFreqGraph1->SetHoverPick(true);
    myFreqGraph1->SetDisplayTo(SweepPosition - scope::kHopHz / 2);
    SweepState = 2;
    SweepPosition = K7->GetFreq();
    PostToMaster(WM_USER + 5, kSlavePaused, 0);
    RestoreSweepControls();
    if (SavedFrequency != -1) {
      K7->SetFreq(SavedFrequency);
      SavedFrequency = -1;
    }
    return;
  }
  NotifyResolution(scope::ResolutionNoticeHz(qdAlignEdit2->Tag()));
  SavedFrequency = K7->GetFreq();
  SweepState = 1;
  mySMeter->SetEnabled(false);
  myFreqGraph1->SetHoverPick(false);
  PostToMaster(WM_USER + 5, kSlaveSweeping, 0);
  SaveSweepControls();
  K7->SetScanMode(1);
  K7->SetAFC(false);
  K7->SetFreq(SweepPosition);
}

void TK7form::RestartContinuousSweep() {
  if (SweepState != 3) return;
  qdSpeedButton30->SetDown(true);
  qdSpeedButton30Click(qdSpeedButton30);
}

void TK7form::SweepHop(DWORD bw, const std::vector<float>& Values) {
  if (!scope::HopUsable(bw, Values.size())) {
    SoundBeep(MB_OK);
    return;
  }
  const int64_t start = myFrequencyEdit3->Value();
  const int i = myFreqGraph1->GetLinePos(kMax);
  // The trace tells which hop this is: the first block lies at the start,
  // and only its upper half is inside the range.
  const int first = i == 0 ? scope::kHopPoints / 2 : 0;
  // Every point keeps its own frequency: the block was taken where the
  // receiver is, which the end cap, the receiver's edge or a refused hop
  // moves away from the centre of the points it continues with.
  const int64_t centre = start + scope::kPointHz * (i - first) + scope::kHopHz / 2;
  const int64_t tuned = K7->GetFreq();
  const int64_t next = start + scope::kPointHz * (i + scope::kHopPoints - first) + scope::kHopHz / 2;
  SweepPosition = std::min(next, myFrequencyEdit4->Value());
  const bool tuning = K7->SetFreqAsync(static_cast<uint64_t>(SweepPosition));
  // The buttons stay usable while the sweep runs.
  MSG m;
  while (PeekMessageA(&m, Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) DispatchMessageA(&m);

  scope::HopPoints points = scope::Resample(bw, Values.data(), Values.size(), centre - tuned);
  scope::Smooth(points, static_cast<double>(myFrequencyEdit8->Value()), SmoothedLast);
  for (int k = first; k < scope::kHopPoints && SweepState == 1; ++k) {
    const DWORD now = TickCount();
    const bool repaint = now - LastRepaintTick >= kRepaintMs;
    if (repaint) LastRepaintTick = now;
    K7BlockScan(this, points[k], repaint);
  }
  // A refused hop leaves the receiver where it was: the wait would tune to
  // an older hop's frequency.
  if (SweepState == 1 && tuning) K7->WaitForFreqAsync();
}

// Whether every trace can take point I: inside its samples, and no gap
// before it. A plot read from a file can hold anything.
bool TK7form::SweepPointFits(int I) {
  if (I < 0 || I >= SweepPoints || myFreqGraph1->GetLinesCount() != kTraceCount) return false;
  for (int t = 0; t < kTraceCount; ++t) {
    const TmyGraphLine* l = myFreqGraph1->GetLine(t);
    if (I > l->Capacity || I > l->Length) return false;
  }
  return true;
}

// A Level of NaN is a point without a measurement: the plot's lowest value
// on a first round, the values it had on a later one.
void TK7form::K7BlockScan(TObject*, double Level, bool Last) {
  const int i = myFreqGraph1->GetLinePos(kMax);
  if (!SweepPointFits(i)) {
    // Traces that cannot go on would leave a sweep that never ends.
    if (SweepState == 1) qdSpeedButton31Click(this);
    return;
  }
  auto sample = [&](int Line) { return myFreqGraph1->GetLine(Line)->Samples[i]; };
  const bool hasMax = myFreqGraph1->GetLineLen(kMax) > i;
  if (std::isnan(Level)) {
    if (!hasMax)
      for (int t = 0; t < kTraceCount; ++t) myFreqGraph1->ChangeSample(t, i, Level, Last && t == kDiff);
  } else {
    const float v = static_cast<float>(std::floor(Level * 10) / 10);
    const bool hasLevel = myFreqGraph1->GetLineLen(kLevel) > i;
    const double e = qdSpeedButton47->Down() && hasLevel ? (sample(kLevel) + v) / 2 : v;
    if (hasMax) {
      myFreqGraph1->ChangeSample(kLevel, i, e, false);
      myFreqGraph1->ChangeSample(kMax, i, std::max(sample(kMax), v), false);
      myFreqGraph1->ChangeSample(kMin, i, std::min(sample(kMin), v), false);
    } else {
      myFreqGraph1->ChangeSample(kMax, i, v, false);
      myFreqGraph1->ChangeSample(kMin, i, v, false);
      myFreqGraph1->ChangeSample(kLevel, i, e, false);
    }
    myFreqGraph1->ChangeSample(kDiff, i, sample(kMax) - sample(kMin), Last);
  }
  for (int t = 0; t < kTraceCount; ++t) myFreqGraph1->SetLinePos(t, i + 1);
  if (i + 1 != SweepPoints) return;
  qdSpeedButton31Click(this);
  if (qdSpeedButton33->Down()) SweepState = 3;
}
