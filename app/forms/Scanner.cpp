// The scanner's steps; the state and its operations are declared in
// Scanner.h.
//
// A call that tunes the receiver or walks the memories can stop the scan
// underneath the step that made it (the memory walk's full circle, the
// disconnect dialog, a plug-in switching the power off), so every step goes
// on only while the state says the scan still runs.
#include "Scanner.h"

#include <algorithm>

#include "MemoryGroups.h"
#include "MemoryList.h"
#include "RangesForm.h"
#include "ScanSettings.h"
#include "ScannerRules.h"
#include "TmyIntEdit.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "TmySMeter.h"
#include "TqdSpeedButton.h"
#include "qlx.h"
#include "vcl/List.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

// The slave link's status words.
constexpr WPARAM kStatusIdle = 0, kStatusScanning = 1, kStatusPaused = 3, kStatusFound = 5;
constexpr UINT WM_MASTER_STATUS = WM_USER + 5;
constexpr UINT WM_MASTER_FILTER = WM_USER + 9;
constexpr UINT WM_MASTER_GAIN = WM_USER + 10;
constexpr UINT WM_MASTER_ATTENUATOR = WM_USER + 11;
// The audio-spectrum resolution the demodulator is asked for while scanning.
constexpr uint32_t kScanResolution = 125;
constexpr int kMaxNesting = 100;
// A channel cut by the spectrum's edge moves the spectrum by this much.
constexpr int64_t kEdgeRetune = 10000;
constexpr DWORD kBlinkMs = 100;
// The S-meter takes every 11th block while listening.
constexpr int kListenMeterShare = 11;
// Auto store keeps to the numbers the Store dialog accepts.
constexpr int kHighestChannel = 9999;

// Counts one level of retesting for as long as it lives.
class NestingScope {
 public:
  explicit NestingScope(int& Depth) : depth_(Depth) { ++depth_; }
  ~NestingScope() { --depth_; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

 private:
  int& depth_;
};

// A tick count that is neither of the listen deadline's markers (-1, 0).
int DeadlineAfter(DWORD Now, int DelayMs) {
  int deadline = static_cast<int>(Now + static_cast<DWORD>(DelayMs));
  while (deadline == -1 || deadline == 0) ++deadline;
  return deadline;
}

}  // namespace

// ---- buttons -----------------------------------------------------------------------

TqdSpeedButton* TScanner::ActiveScanButton() { return direction_ < 0 ? parts_.Left : parts_.Right; }

void TScanner::ShowScanButtonsIdle() {
  const struct {
    TqdSpeedButton* Button;
    TQDButtonKind Glyph;
  } buttons[] = {{parts_.Left, qdbkRewind}, {parts_.Right, qdbkFastForward}};
  for (const auto& b : buttons) {
    b.Button->SetKind(b.Glyph);
    b.Button->SetShowKind(true);
    b.Button->SetCaption("");
    b.Button->SetAlignKind(taCenter);
    b.Button->SetAlignment(taCenter);
  }
}

void TScanner::ShowCountdown(int Seconds) {
  TqdSpeedButton* b = ActiveScanButton();
  if (direction_ < 0) {
    AnsiString caption(" ");
    caption += IntToStr(Seconds);
    b->SetCaption(caption);
    b->SetKind(qdbkShortLeftArrow);
    b->SetAlignKind(taLeftJustify);
    b->SetAlignment(taLeftJustify);
  } else {
    AnsiString caption = IntToStr(Seconds);
    caption += " ";
    b->SetCaption(caption);
    b->SetKind(qdbkShortRightArrow);
    b->SetAlignKind(taRightJustify);
    b->SetAlignment(taRightJustify);
  }
}

// ---- start, stop, pause -------------------------------------------------------------

void TScanner::Start(int Dir) {
  TmyK758* k7 = parts_.K7;
  // A start from inside a spectrum block leaves the block's guard set.
  const bool busy = *parts_.Busy;
  host_.StopSweep();
  (Dir > 0 ? parts_.Right : parts_.Left)->SetDown(true);
  (Dir > 0 ? parts_.Left : parts_.Right)->SetDown(false);
  ShowScanButtonsIdle();
  parts_.Pause->SetDown(false);
  const bool fromOff = state_ == ScanState::Off;
  direction_ = Dir;
  listenDeadline_ = 0;
  // The range changes count from this start: an earlier scan's count would
  // try the ranges again or stop too early.
  if (fromOff) rangeSwitches_ = 0;
  if (parts_.RangesKind->Down() && fromOff) {
    rangeCurrent_ = nullptr;
    const TList* ranges = RangesForm ? RangesForm->Ranges() : nullptr;
    rangeIndex_ = Dir > 0 ? 0 : (ranges ? ranges->Count() - 1 : -1);
  }
  state_ = ScanState::Scanning;
  *parts_.Busy = true;
  k7->SetScanMode(1);
  parts_.QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  // A new start during a scan finds the AFC already off: the user's
  // setting is the one remembered when the scan began.
  if (fromOff) *parts_.RememberedAFC = k7->GetAFC();
  k7->SetAFC(false);
  // A stop inside this start (nothing to scan, a memory walk that went full
  // circle) returns here, not to a frequency of an earlier scan.
  scanFrequency_ = k7->GetFreq();
  const int64_t n = NextScanFrequency(scanFrequency_);
  if (state_ != ScanState::Off) {
    if (n != 0) {
      scanFrequency_ = n;
      host_.PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
      k7->SetFreq(n);
    } else {
      Stop();
    }
  }
  *parts_.Busy = busy;
}

void TScanner::Stop() {
  OnStop();
  if (state_ == ScanState::Off) return;
  TmyK758* k7 = parts_.K7;
  // Off first: a stop that the calls below cause again finds nothing to do.
  state_ = ScanState::Off;
  listenDeadline_ = -1;
  direction_ = 0;
  k7->SetScanMode(0);
  k7->SetAFC(*parts_.RememberedAFC);
  host_.PostToMaster(WM_MASTER_STATUS, kStatusIdle, 0);
  k7->StopBlockScan();
  parts_.Left->SetDown(false);
  parts_.Right->SetDown(false);
  ShowScanButtonsIdle();
  parts_.Pause->SetDown(false);
  k7->SetFreq(scanFrequency_);
}

void TScanner::Pause() {
  if (listenDeadline_ == -1) {
    parts_.Pause->SetDown(false);
    return;
  }
  listenDeadline_ = -1;
  state_ = ScanState::Paused;
  parts_.K7->SetScanMode(0);
  host_.PostToMaster(WM_MASTER_STATUS, kStatusPaused, 0);
  parts_.K7->SetFreq(scanFrequency_);
  ShowScanButtonsIdle();
}

void TScanner::Continue() {
  if (direction_ == 0) return;
  TmyK758* k7 = parts_.K7;
  state_ = ScanState::Scanning;
  host_.PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
  k7->SetScanMode(1);
  k7->SetAFC(false);
  parts_.QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  // Not tuned now: the next block tests it.
  const int64_t n = NextScanFrequency(k7->GetFreq());
  if (state_ == ScanState::Off) return;
  if (n == 0) {
    Stop();
    return;
  }
  scanFrequency_ = n;
  listenDeadline_ = 0;
}

void TScanner::Restart() {
  if (parts_.Right->Down()) Start(1);
  else if (parts_.Left->Down()) Start(-1);
}

void TScanner::Reset() {
  direction_ = 0;
  listenDeadline_ = -1;
}

// ---- the next frequency ------------------------------------------------------------

int64_t TScanner::NextScanFrequency(int64_t F) {
  TmyK758* k7 = parts_.K7;
  const int64_t fmin = k7->K7Facilities().MinFrequency;
  const int64_t fmax = k7->K7Facilities().MaxFrequency;
  if (parts_.SearchKind->Down()) {
    // The receiver would clamp a step beyond its range and the scan would
    // sit at the edge: the search ends there instead.
    const int64_t g = host_.StepFrequency(F, direction_ > 0);
    return g < fmin || g > fmax ? 0 : g;
  }
  if (parts_.RangesKind->Down()) {
    scanner::TRangeWalk walk{rangeIndex_, rangeCurrent_, rangePosition_, rangeSwitches_};
    const int64_t g = scanner::NextRangeFrequency(walk, RangesForm ? RangesForm->Ranges() : nullptr, direction_,
                                                  *parts_.ExclusionsEnabled ? parts_.Exclusions : nullptr, fmin, fmax,
                                                  [k7](const TRangeRecord& R) {
                                                    // "none" keeps the receiver's squelch; a mode it has no number for
                                                    // leaves the mode alone.
                                                    if (R.Squelch > RANGE_SQUELCH_NONE && R.Squelch != -1)
                                                      k7->SetSquelch(R.Squelch);
                                                    if (R.Mode >= 0 && R.Mode < 15) k7->SetReceiverMode(R.Mode);
                                                  });
    rangeIndex_ = walk.Index;
    rangeCurrent_ = walk.Current;
    rangePosition_ = walk.Position;
    rangeSwitches_ = walk.Switches;
    return g;
  }
  if (parts_.MemoriesKind->Down()) {
    if (parts_.Memories->Count() == 0) return 0;
    host_.StepMemoryChannel(direction_ > 0 ? 1 : -1);
    return k7->GetFreq();
  }
  return F;
}

// ---- the spectrum block ------------------------------------------------------------

int TScanner::DetectSignal(const float* values, int count, DWORD bw, int offset, double& level) {
  TmyK758* k7 = parts_.K7;
  const scanner::TChannel channel{static_cast<int>(k7->GetReceiverMode()),
                                  k7->GetBandwidth(),
                                  k7->GetIFshift(),
                                  direction_,
                                  k7->RecGain,
                                  k7->GetSquelch()};
  return scanner::DetectSignal(
      values, count, bw, offset, channel, [this](double x) { return host_.CorrectLevel(x); }, level);
}

// Moves the spectrum to show a cut channel whole; false at the receiver's
// edge, where it cannot move: the channel is then judged on its visible part.
bool TScanner::EdgeRetune(int64_t By) {
  TmyK758* k7 = parts_.K7;
  const TK7Facilities& f = k7->K7Facilities();
  const int64_t from = k7->GetFreq();
  const int64_t to = std::clamp(from + By, f.MinFrequency, f.MaxFrequency);
  if (to == from) return false;
  k7->SetFreq(to);
  return k7->GetFreq() != from;
}

void TScanner::ScannerTick(DWORD bw, const float* values, int count) {
  TmyK758* k7 = parts_.K7;
  // Low 32 bits, subtracted without overflow: right for any two frequencies
  // less than 2 GHz apart.
  const int offset = static_cast<int32_t>(static_cast<uint32_t>(scanFrequency_) - static_cast<uint32_t>(k7->GetFreq()));
  double level = 0;
  const int r = DetectSignal(values, count, bw, offset, level);
  if (state_ == ScanState::Listening) {
    parts_.Meter->SetEnabled(true);
    k7->SetSignalDb(level);
    if (++listenBlocks_ % kListenMeterShare == 0) host_.UpdateSMeter(bw, values, count);
    ListenTick();
    return;
  }
  if (state_ != ScanState::Scanning) return;
  parts_.Meter->SetEnabled(false);
  if (nesting_ > kMaxNesting) return;
  NestingScope nesting(nesting_);
  const bool down = direction_ < 0;
  switch (r) {
    case scanner::kSignal:
      k7->SetSignalDb(level);
      k7->SetFreq(scanFrequency_);
      if (state_ == ScanState::Scanning) SignalFound();
      return;
    case scanner::kCutLow:
      if (down && EdgeRetune(-kEdgeRetune)) return;
      break;
    case scanner::kCutHigh:
      if (!down && EdgeRetune(kEdgeRetune)) return;
      break;
    case scanner::kOutside: k7->SetFreq(scanFrequency_); return;
    default: break;
  }
  // Nothing here: on to the next frequency, in this same block when it
  // needs no retune (a memory recall always tunes).
  const int64_t n = NextScanFrequency(scanFrequency_);
  if (state_ != ScanState::Scanning) return;
  if (n == 0) {
    // The scan ends where it last tested.
    Stop();
    return;
  }
  scanFrequency_ = n;
  if (!parts_.MemoriesKind->Down()) ScannerTick(bw, values, count);
}

// ---- found, listening, resuming ----------------------------------------------------

void TScanner::AutoStore() {
  if (!parts_.RangesKind->Down() || !RangesForm || !RangesForm->qdSpeedButton5->Down()) return;
  TList& memories = *parts_.Memories;
  int number = std::max(RangesForm->myIntEdit1->Value(), 1);
  while (number <= kHighestChannel && FindMemory(memories, number) >= 0) ++number;
  if (number > RangesForm->myIntEdit2->Value() || number > kHighestChannel) return;
  auto* r = new TMemoryRecord;
  InitMemoryRecord(*r);
  r->Number = number;
  r->Frequency = parts_.K7->GetFreq();
  r->Mode = parts_.K7->GetReceiverMode();
  r->Squelch = parts_.K7->GetSquelch();
  r->Flags = 0;
  const int group = RangesForm->myIntEdit3->Value();
  r->Groups = group >= 1 && group <= MEMORY_GROUPS ? MemoryGroupBit(group) : 0;
  memories.Add(r);
  SortMemories(memories);
  host_.MemoriesChanged();
}

void TScanner::ReportFoundToMaster() {
  TmyK758* k7 = parts_.K7;
  host_.PostToMaster(WM_MASTER_FILTER, static_cast<WPARAM>(k7->GetBandwidth()), k7->GetIFshift());
  host_.PostToMaster(WM_MASTER_GAIN, static_cast<WPARAM>(k7->GetAGC()), k7->IfGainDB());
  host_.PostToMaster(WM_MASTER_ATTENUATOR, static_cast<WPARAM>(k7->GetAtten()), 0);
  WPARAM status = kStatusFound;
  if (parts_.MemoriesKind->Down()) {
    // The raw priority bits: a plug-in may have written 6 or 7, which rank
    // no channel.
    const TList& memories = *parts_.Memories;
    const int index = IndexOfMemory(memories, parts_.MemoryNumber->Value());
    if (index >= 0) {
      const uint32_t flags = static_cast<TMemoryRecord*>(memories[index])->Flags;
      const int p = static_cast<int>((flags & MEMORY_PRIORITY_MASK) >> MEMORY_PRIORITY_SHIFT);
      if (p >= 1 && p <= 5) status |= static_cast<WPARAM>(5 - p) << 16;
    }
  }
  host_.PostToMaster(WM_MASTER_STATUS, status, static_cast<LPARAM>(static_cast<uint32_t>(k7->GetFreq())));
}

void TScanner::SignalFound() {
  const TScanSettings& settings = *parts_.Settings;
  AutoStore();
  ReportFoundToMaster();
  if (settings.StopOnFound) {
    Stop();
    return;
  }
  state_ = ScanState::Listening;
  listenBlocks_ = 0;
  lastBlinkTick_ = TickCount();
  parts_.K7->SetScanMode(0);
  // Every rule has the deadline: a squelch that cannot close puts rule 0
  // on the delay too.
  listenDeadline_ = DeadlineAfter(TickCount(), settings.DelayMs);
  if (settings.ResumeRule == 0) {
    ActiveScanButton()->SetCaption("");
    return;
  }
  ShowCountdown(settings.DelayMs / 1000);
}

void TScanner::ListenTick() {
  const TScanSettings& settings = *parts_.Settings;
  const DWORD now = TickCount();
  TqdSpeedButton* b = ActiveScanButton();
  if (now - lastBlinkTick_ >= kBlinkMs) {
    lastBlinkTick_ = now;
    b->SetShowKind(!b->ShowKind());
  }
  const bool squelched = parts_.K7->GetSquelched();
  const int rule = settings.ResumeRule;
  // With the defeat on or the AGC off the squelch never closes: rules 0 and
  // 3 would wait for ever, so they resume once the delay has passed.
  const bool squelchWorks = parts_.K7->SquelchCanClose();
  const int remaining = static_cast<int>(static_cast<DWORD>(listenDeadline_) - now);
  if (rule == 0) {
    if (squelched || (!squelchWorks && remaining <= 0)) ResumeScan();
    return;
  }
  ShowCountdown(remaining / 1000 + 1);
  if (rule == 3 && !squelched && squelchWorks) {
    // The delay counts only while the squelch is closed.
    listenDeadline_ = DeadlineAfter(now, settings.DelayMs);
    return;
  }
  if (remaining <= 0 || (rule == 2 && squelched)) ResumeScan();
}

void TScanner::ResumeScan() {
  Start(direction_ < 0 ? -1 : 1);
  if (state_ == ScanState::Off) return;
  // The start has remembered the AFC of the scan's beginning and switched
  // it off; it stays remembered.
  parts_.K7->SetScanMode(1);
  parts_.K7->SetAFC(false);
  parts_.QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  host_.PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
  state_ = ScanState::Scanning;
}
