// The sweep's steps; the state and its operations are declared in
// ScopeSweep.h.
#include "ScopeSweep.h"

#include <algorithm>
#include <cmath>

#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "TmySMeter.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdSpeedButton.h"
#include "qlx.h"
#include "vcl/Form.h"
#include "vcl/Seams.h"

namespace {

constexpr int kAgcOff = 0;
constexpr DWORD kRepaintMs = 300;
// The traces of a sweep, by line index.
enum Trace { kMax, kMin, kDiff, kLevel, kTraceCount };
// What the master program is told.
constexpr UINT WM_MASTER_STATUS = WM_USER + 5;
constexpr WPARAM kSlaveIdle = 0, kSlaveSweeping = 2, kSlavePaused = 3;
constexpr const char* kScopeCaption = "K7 Spectrum Scope";

void Warn(const char* Text, const char* Caption) { ShowMessageBox(Text, Caption, MB_OK | MB_ICONWARNING | MB_TOPMOST); }

}  // namespace

void TScopeSweep::NotifyResolution(int Hz) { parts_.QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, Hz, 0, nullptr); }

void TScopeSweep::EnableRangeFields(bool Enabled) {
  for (TmyFrequencyEdit* f : {parts_.RangeStart, parts_.RangeEnd, parts_.Field5, parts_.Field6}) f->SetEnabled(Enabled);
}

// The receiver's AGC and IF gain become the sweep's: a fixed gain, no AGC.
void TScopeSweep::SaveSweepControls() {
  savedAGC_ = parts_.K7->GetAGC();
  savedIFGain_ = parts_.IFGain->Value();
  host_.ApplyIFGain(parts_.SweepGain);
  parts_.K7->SetAGC(kAgcOff);
}

void TScopeSweep::RestoreSweepControls() {
  if (savedAGC_ == -1) return;
  parts_.IFGain->SetValue(savedIFGain_);
  host_.ApplyIFGain(parts_.IFGain);
  parts_.K7->SetAGC(savedAGC_);
  savedAGC_ = savedIFGain_ = -1;
}

// Four traces on the plot's range; false (the plot cleared) when their
// memory cannot be had.
bool TScopeSweep::MakeTraces() {
  TmyFreqGraph* graph = parts_.Graph;
  const struct {
    const char* Name;
    TColor Color;
    bool Alt;
  } traces[kTraceCount] = {{"Max", clRed, false},
                           {"Min", TColor(RGB(255, 128, 0)), false},
                           {"Max - Min", clFuchsia, true},
                           {"Level", clYellow, false}};
  for (const auto& t : traces) {
    if (graph->AddGraphLine(t.Name, "dB", t.Color, t.Alt) >= 0) continue;
    // The next start finds none and makes all four again.
    graph->ClearGraph();
    return false;
  }
  return true;
}

// ---- start, stop, pause -------------------------------------------------------------

void TScopeSweep::Start() {
  TmyK758* k7 = parts_.K7;
  TmyFreqGraph* graph = parts_.Graph;
  host_.StopScan();
  if (parts_.Pause->Down()) {
    parts_.Pause->SetDown(false);
    parts_.Start->SetDown(true);
    Continue();
    return;
  }
  if (!parts_.Start->Down()) {
    parts_.Start->SetDown(true);
    return;
  }
  // A typed value counts once its field loses the focus.
  for (TmyFrequencyEdit* f : {parts_.RangeStart, parts_.RangeEnd, parts_.Field5, parts_.Field6})
    if (f->Focused() && parts_.Knob->CanFocus()) parts_.Knob->SetFocus();
  const int64_t start = parts_.RangeStart->Value();
  const scope::SweepPlan plan = scope::PlanSweep(start, parts_.RangeEnd->Value());
  if (plan.Refusal != scope::SweepRefusal::None) {
    Warn(plan.Refusal == scope::SweepRefusal::EmptyRange
             ? "Incorrect range !"
             : "Sweeping so many frequencies is not recommended !\nTry smaller step size.",
         kScopeCaption);
    parts_.Start->SetDown(false);
    return;
  }
  // The plot refuses a range of one step: a two-point sweep is shown over
  // two steps, which also holds its two points.
  if (!graph->SetRange(start, plan.End, scope::kPointHz))
    graph->SetRange(start, start + 2 * scope::kPointHz, scope::kPointHz);
  // Lines from a file with another count are not a sweep's traces.
  if (graph->GetLinesCount() != kTraceCount) {
    graph->ClearGraph();
    count_ = 0;
    if (!MakeTraces()) {
      Warn("Not enough memory !", "Spectrum Scope");
      parts_.Start->SetDown(false);
      return;
    }
    const int64_t steps = (graph->Stop() - graph->Start()) / scope::kPointHz;
    graph->SetZoom(scope::StartZoom(graph->Zoom(), steps));
  }
  for (int t = 0; t < kTraceCount; ++t) graph->SetLinePos(t, 0);
  EnableRangeFields(false);
  host_.ShowChosenTraces();

  SaveSweepControls();
  graph->SetHoverPick(false);
  *parts_.RememberedAFC = k7->GetAFC();
  k7->SetAFC(false);
  savedFrequency_ = k7->GetFreq();
  parts_.Meter->SetEnabled(false);
  k7->SetScanMode(1);
  k7->SetFreq(start);

  NotifyResolution(scope::ResolutionNoticeHz(parts_.Resolution->Tag()));
  position_ = start;
  state_ = SweepState::Running;
  points_ = static_cast<int>(plan.Points);
  ++count_;
  smoothedLast_ = 0;
  host_.PostToMaster(WM_MASTER_STATUS, kSlaveSweeping, 0);
}

void TScopeSweep::Stop() {
  OnStop();
  End(true);
}

void TScopeSweep::StopRunning() {
  if (state_ != SweepState::Off) Stop();
}

void TScopeSweep::End(bool ByUser) {
  TmyK758* k7 = parts_.K7;
  const bool running = state_ != SweepState::Off;
  state_ = SweepState::Off;
  parts_.Start->SetDown(false);
  parts_.Pause->SetDown(false);
  EnableRangeFields(true);
  // Nothing of the receiver is the sweep's when none runs: a stray stop
  // leaves a scan and the user's settings alone.
  if (!running) return;
  host_.PostToMaster(WM_MASTER_STATUS, kSlaveIdle, 0);
  NotifyResolution(scope::kPointHz);
  // At the end of a continuous round the receiver stays in scan mode for
  // the next one.
  if (ByUser || !parts_.Continuous->Down()) k7->SetScanMode(0);
  k7->SetAFC(*parts_.RememberedAFC);
  parts_.Graph->DrawGrid();
  if (savedFrequency_ != -1) {
    k7->SetFreq(savedFrequency_);
    savedFrequency_ = -1;
  }
  parts_.Graph->SetDisplayTo(position_ - scope::kHopHz / 2);
  parts_.Graph->SetHoverPick(true);
  RestoreSweepControls();
}

// Between two rounds of a continuous sweep none runs: the next block
// starts the next round.
void TScopeSweep::Pause() {
  if (!CanPause()) {
    parts_.Pause->SetDown(false);
    return;
  }
  TmyK758* k7 = parts_.K7;
  k7->SetScanMode(0);
  parts_.Graph->SetHoverPick(true);
  parts_.Graph->SetDisplayTo(position_ - scope::kHopHz / 2);
  state_ = SweepState::Paused;
  position_ = k7->GetFreq();
  host_.PostToMaster(WM_MASTER_STATUS, kSlavePaused, 0);
  RestoreSweepControls();
  if (savedFrequency_ != -1) {
    k7->SetFreq(savedFrequency_);
    savedFrequency_ = -1;
  }
}

void TScopeSweep::Continue() {
  if (!CanPause()) {
    parts_.Pause->SetDown(false);
    return;
  }
  TmyK758* k7 = parts_.K7;
  NotifyResolution(scope::ResolutionNoticeHz(parts_.Resolution->Tag()));
  savedFrequency_ = k7->GetFreq();
  state_ = SweepState::Running;
  parts_.Meter->SetEnabled(false);
  parts_.Graph->SetHoverPick(false);
  host_.PostToMaster(WM_MASTER_STATUS, kSlaveSweeping, 0);
  SaveSweepControls();
  k7->SetScanMode(1);
  k7->SetAFC(false);
  k7->SetFreq(position_);
}

void TScopeSweep::RestartContinuousSweep() {
  if (state_ != SweepState::BetweenRounds) return;
  parts_.Start->SetDown(true);
  Start();
}

void TScopeSweep::TracesCleared() {
  StopRunning();
  parts_.Graph->ClearGraph();
  count_ = 0;
}

// ---- the spectrum blocks ------------------------------------------------------------

void TScopeSweep::SweepHop(DWORD bw, const std::vector<float>& Values) {
  if (!scope::HopUsable(bw, Values.size())) {
    SoundBeep(MB_OK);
    return;
  }
  TmyK758* k7 = parts_.K7;
  const int64_t start = parts_.RangeStart->Value();
  const int i = parts_.Graph->GetLinePos(kMax);
  // The trace tells which hop this is: the first block lies at the start,
  // and only its upper half is inside the range.
  const int first = i == 0 ? scope::kHopPoints / 2 : 0;
  // Every point keeps its own frequency: the block was taken where the
  // receiver is, which the end cap, the receiver's edge or a refused hop
  // moves away from the centre of the points it continues with.
  const int64_t centre = start + scope::kPointHz * (i - first) + scope::kHopHz / 2;
  const int64_t tuned = k7->GetFreq();
  const int64_t next = start + scope::kPointHz * (i + scope::kHopPoints - first) + scope::kHopHz / 2;
  position_ = std::min(next, parts_.RangeEnd->Value());
  const bool tuning = k7->SetFreqAsync(static_cast<uint64_t>(position_));
  DispatchQueuedMouse();

  scope::HopPoints points = scope::Resample(bw, Values.data(), Values.size(), centre - tuned);
  scope::Smooth(points, static_cast<double>(parts_.Smoothing->Value()), smoothedLast_);
  for (int k = first; k < scope::kHopPoints && state_ == SweepState::Running; ++k) {
    const DWORD now = TickCount();
    const bool repaint = now - lastRepaintTick_ >= kRepaintMs;
    if (repaint) lastRepaintTick_ = now;
    K7BlockScan(nullptr, points[k], repaint);
  }
  // A refused hop leaves the receiver where it was: the wait would tune to
  // an older hop's frequency.
  if (state_ == SweepState::Running && tuning) k7->WaitForFreqAsync();
}

// The buttons stay usable while the sweep runs: the mouse messages queued
// when the hop began are handled, and only those, or a busy mouse would keep
// the hop here. The quit comes whatever the filter; it goes back for the loop.
void TScopeSweep::DispatchQueuedMouse() {
  const HWND window = parts_.Window->Handle();
  const DWORD begun = GetTickCount();
  MSG m;
  while (PeekMessageA(&m, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
    if (m.message == WM_QUIT) return;
    if (static_cast<LONG>(m.time - begun) > 0) return;
    if (!PeekMessageA(&m, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return;
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    DispatchMessageA(&m);
  }
}

// Whether every trace can take point I: inside its samples, and no gap
// before it. A plot read from a file can hold anything.
bool TScopeSweep::SweepPointFits(int I) {
  TmyFreqGraph* graph = parts_.Graph;
  if (I < 0 || I >= points_ || graph->GetLinesCount() != kTraceCount) return false;
  for (int t = 0; t < kTraceCount; ++t) {
    const TmyGraphLine* l = graph->GetLine(t);
    if (I > l->Capacity || I > l->Length) return false;
  }
  return true;
}

// A Level of NaN is a point without a measurement: the plot's lowest value
// on a first round, the values it had on a later one.
void TScopeSweep::K7BlockScan(TObject*, double Level, bool Last) {
  TmyFreqGraph* graph = parts_.Graph;
  const int i = graph->GetLinePos(kMax);
  if (!SweepPointFits(i)) {
    // Traces that cannot go on would leave a sweep that never ends.
    if (state_ == SweepState::Running) End(false);
    return;
  }
  auto sample = [&](int Line) { return graph->GetLine(Line)->Samples[i]; };
  const bool hasMax = graph->GetLineLen(kMax) > i;
  if (std::isnan(Level)) {
    if (!hasMax)
      for (int t = 0; t < kTraceCount; ++t) graph->ChangeSample(t, i, Level, Last && t == kDiff);
  } else {
    const float v = static_cast<float>(std::floor(Level * 10) / 10);
    const bool hasLevel = graph->GetLineLen(kLevel) > i;
    const double e = parts_.Average->Down() && hasLevel ? (sample(kLevel) + v) / 2 : v;
    if (hasMax) {
      graph->ChangeSample(kLevel, i, e, false);
      graph->ChangeSample(kMax, i, std::max(sample(kMax), v), false);
      graph->ChangeSample(kMin, i, std::min(sample(kMin), v), false);
    } else {
      graph->ChangeSample(kMax, i, v, false);
      graph->ChangeSample(kMin, i, v, false);
      graph->ChangeSample(kLevel, i, e, false);
    }
    graph->ChangeSample(kDiff, i, sample(kMax) - sample(kMin), Last);
  }
  for (int t = 0; t < kTraceCount; ++t) graph->SetLinePos(t, i + 1);
  if (i + 1 != points_) return;
  End(false);
  if (parts_.Continuous->Down()) state_ = SweepState::BetweenRounds;
}
