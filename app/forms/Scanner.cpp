// The main window's scanner: it steps the receiver through the search steps,
// the scan ranges or the memory channels, tests each frequency in the audio
// spectrum the demodulator sends (retuning only when the frequency has left
// it), stops on a signal, optionally stores it, listens and resumes.
//
// A call that tunes the receiver or walks the memories can stop the scan
// underneath the step that made it (the memory walk's full circle, the
// disconnect dialog, a plug-in switching the power off), so every step goes
// on only while ScanState says the scan still runs.
#include <algorithm>

#include "K7unit1.h"
#include "MemoryGroups.h"
#include "RangesForm.h"
#include "ScannerRules.h"
#include "TmyIntEdit.h"
#include "TmySMeter.h"
#include "TqdSpeedButton.h"
#include "qlx.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

enum : int { kScanOff = 0, kScanPaused = 1, kScanListening = 2, kScanRunning = 3 };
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

void Press(TqdSpeedButton* Button) { Button->OnClick(Button); }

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

// A tick count that is neither of ListenDeadline's markers (-1, 0).
int DeadlineAfter(DWORD Now, int DelayMs) {
  int deadline = static_cast<int>(Now + static_cast<DWORD>(DelayMs));
  while (deadline == -1 || deadline == 0) ++deadline;
  return deadline;
}

}  // namespace

void TK7form::BindScanner() {
  qdSpeedButton20->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton20Click);
  qdSpeedButton19->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton19Click);
  qdSpeedButton7->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton7Click);
  qdSpeedButton23->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton23Click);
  for (TqdSpeedButton* kind : {qdSpeedButton21, qdSpeedButton10, qdSpeedButton3})
    kind->OnClick = TNotifyEvent(this, &TK7form::qdSpeedButton3Click);
  QLX->OnResumeScanner = TNotifyEvent(this, &TK7form::QLXResumeScanner);
}

// ---- buttons -----------------------------------------------------------------------

TqdSpeedButton* TK7form::ActiveScanButton() { return ScanDirection < 0 ? qdSpeedButton19 : qdSpeedButton20; }

void TK7form::ShowScanButtonsIdle() {
  const struct {
    TqdSpeedButton* Button;
    TQDButtonKind Glyph;
  } buttons[] = {{qdSpeedButton19, qdbkRewind}, {qdSpeedButton20, qdbkFastForward}};
  for (const auto& b : buttons) {
    b.Button->SetKind(b.Glyph);
    b.Button->SetShowKind(true);
    b.Button->SetCaption("");
    b.Button->SetAlignKind(taCenter);
    b.Button->SetAlignment(taCenter);
  }
}

void TK7form::ShowCountdown(int Seconds) {
  TqdSpeedButton* b = ActiveScanButton();
  if (ScanDirection < 0) {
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

void TK7form::qdSpeedButton20Click(TObject*) { StartScan(1); }
void TK7form::qdSpeedButton19Click(TObject*) { StartScan(-1); }

void TK7form::StartScan(int Dir) {
  // A start from inside a spectrum block leaves the block's guard set.
  const bool busy = ScanBusy;
  if (qdSpeedButton30->Down()) Press(qdSpeedButton31);
  (Dir > 0 ? qdSpeedButton20 : qdSpeedButton19)->SetDown(true);
  (Dir > 0 ? qdSpeedButton19 : qdSpeedButton20)->SetDown(false);
  ShowScanButtonsIdle();
  qdSpeedButton23->SetDown(false);
  const bool fromOff = ScanState == kScanOff;
  ScanDirection = Dir;
  ListenDeadline = 0;
  // The range changes count from this start: an earlier scan's count would
  // try the ranges again or stop too early.
  if (fromOff) RangeSwitches = 0;
  if (qdSpeedButton21->Down() && fromOff) {
    RangeCurrent = nullptr;
    const TList* ranges = RangesForm ? RangesForm->Ranges() : nullptr;
    RangeIndex = Dir > 0 ? 0 : (ranges ? ranges->Count() - 1 : -1);
  }
  ScanState = kScanRunning;
  ScanBusy = true;
  K7->SetScanMode(1);
  QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  // A new start during a scan finds the AFC already off: the user's
  // setting is the one remembered when the scan began.
  if (fromOff) RememberedAFC = K7->GetAFC();
  K7->SetAFC(false);
  // A stop inside this start (nothing to scan, a memory walk that went full
  // circle) returns here, not to a frequency of an earlier scan.
  ScanFrequency = K7->GetFreq();
  const int64_t n = NextScanFrequency(ScanFrequency);
  if (ScanState != kScanOff) {
    if (n != 0) {
      ScanFrequency = n;
      PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
      K7->SetFreq(n);
    } else {
      Press(qdSpeedButton7);
    }
  }
  ScanBusy = busy;
}

void TK7form::qdSpeedButton7Click(TObject*) {
  if (ScanState == kScanOff) return;
  // Off first: a stop that the calls below cause again finds nothing to do.
  ScanState = kScanOff;
  ListenDeadline = -1;
  ScanDirection = 0;
  K7->SetScanMode(0);
  K7->SetAFC(RememberedAFC);
  PostToMaster(WM_MASTER_STATUS, kStatusIdle, 0);
  K7->StopBlockScan();
  qdSpeedButton19->SetDown(false);
  qdSpeedButton20->SetDown(false);
  ShowScanButtonsIdle();
  qdSpeedButton23->SetDown(false);
  K7->SetFreq(ScanFrequency);
}

void TK7form::qdSpeedButton23Click(TObject*) {
  if (qdSpeedButton23->Down()) {
    if (ListenDeadline == -1) {
      qdSpeedButton23->SetDown(false);
      return;
    }
    ListenDeadline = -1;
    ScanState = kScanPaused;
    K7->SetScanMode(0);
    PostToMaster(WM_MASTER_STATUS, kStatusPaused, 0);
    K7->SetFreq(ScanFrequency);
    ShowScanButtonsIdle();
    return;
  }
  if (ScanDirection == 0) return;
  ScanState = kScanRunning;
  PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
  K7->SetScanMode(1);
  K7->SetAFC(false);
  QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  // Not tuned now: the next block tests it.
  const int64_t n = NextScanFrequency(K7->GetFreq());
  if (ScanState == kScanOff) return;
  if (n == 0) {
    Press(qdSpeedButton7);
    return;
  }
  ScanFrequency = n;
  ListenDeadline = 0;
}

void TK7form::qdSpeedButton3Click(TObject*) { Press(qdSpeedButton7); }

void TK7form::QLXResumeScanner(TObject*) {
  if (qdSpeedButton20->Down()) Press(qdSpeedButton20);
  else if (qdSpeedButton19->Down()) Press(qdSpeedButton19);
}

// ---- the next frequency ------------------------------------------------------------

int64_t TK7form::NextScanFrequency(int64_t F) {
  const int64_t fmin = K7->K7Facilities().MinFrequency;
  const int64_t fmax = K7->K7Facilities().MaxFrequency;
  if (qdSpeedButton10->Down()) {
    // The receiver would clamp a step beyond its range and the scan would
    // sit at the edge: the search ends there instead.
    const int64_t g = StepFrequency(F, ScanDirection > 0);
    return g < fmin || g > fmax ? 0 : g;
  }
  if (qdSpeedButton21->Down()) {
    scanner::TRangeWalk walk{RangeIndex, RangeCurrent, RangePosition, RangeSwitches};
    const int64_t g = scanner::NextRangeFrequency(
        walk, RangesForm ? RangesForm->Ranges() : nullptr, ScanDirection, ExclusionsEnabled ? &Exclusions : nullptr,
        fmin, fmax, [this](const TRangeRecord& R) {
          // "none" keeps the receiver's squelch; a mode it has no number for
          // leaves the mode alone.
          if (R.Squelch > RANGE_SQUELCH_NONE && R.Squelch != -1) K7->SetSquelch(R.Squelch);
          if (R.Mode >= 0 && R.Mode < 15) K7->SetReceiverMode(R.Mode);
        });
    RangeIndex = walk.Index;
    RangeCurrent = walk.Current;
    RangePosition = walk.Position;
    RangeSwitches = walk.Switches;
    return g;
  }
  if (qdSpeedButton3->Down()) {
    if (Memories.Count() == 0) return 0;
    if (ScanDirection > 0) qdSpeedButton14AutoRepeat(this);
    else qdSpeedButton13AutoRepeat(this);
    return K7->GetFreq();
  }
  return F;
}

// ---- the spectrum block ------------------------------------------------------------

int TK7form::DetectSignal(const float* values, int count, DWORD bw, int offset, double& level) {
  const scanner::TChannel channel{static_cast<int>(K7->GetReceiverMode()),
                                  K7->GetBandwidth(),
                                  K7->GetIFshift(),
                                  ScanDirection,
                                  K7->RecGain,
                                  K7->GetSquelch()};
  return scanner::DetectSignal(values, count, bw, offset, channel, [this](double x) { return CorrectLevel(x); },
                               level);
}

// Moves the spectrum to show a cut channel whole; false at the receiver's
// edge, where it cannot move: the channel is then judged on its visible part.
bool TK7form::EdgeRetune(int64_t By) {
  const TK7Facilities& f = K7->K7Facilities();
  const int64_t from = K7->GetFreq();
  const int64_t to = std::clamp(from + By, f.MinFrequency, f.MaxFrequency);
  if (to == from) return false;
  K7->SetFreq(to);
  return K7->GetFreq() != from;
}

void TK7form::ScannerTick(DWORD bw, const float* values, int count) {
  // Low 32 bits, subtracted without overflow: right for any two frequencies
  // less than 2 GHz apart.
  const int offset =
      static_cast<int32_t>(static_cast<uint32_t>(ScanFrequency) - static_cast<uint32_t>(K7->GetFreq()));
  double level = 0;
  const int r = DetectSignal(values, count, bw, offset, level);
  if (ScanState == kScanListening) {
    mySMeter->SetEnabled(true);
    K7->SetSignalDb(level);
    if (++ListenBlocks % kListenMeterShare == 0) UpdateSMeter(bw, values, count);
    ListenTick();
    return;
  }
  if (ScanState != kScanRunning) return;
  mySMeter->SetEnabled(false);
  if (ScanNesting > kMaxNesting) return;
  NestingScope nesting(ScanNesting);
  const bool down = ScanDirection < 0;
  switch (r) {
    case scanner::kSignal:
      K7->SetSignalDb(level);
      K7->SetFreq(ScanFrequency);
      if (ScanState == kScanRunning) SignalFound();
      return;
    case scanner::kCutLow:
      if (down && EdgeRetune(-kEdgeRetune)) return;
      break;
    case scanner::kCutHigh:
      if (!down && EdgeRetune(kEdgeRetune)) return;
      break;
    case scanner::kOutside:
      K7->SetFreq(ScanFrequency);
      return;
    default: break;
  }
  // Nothing here: on to the next frequency, in this same block when it
  // needs no retune (a memory recall always tunes).
  const int64_t n = NextScanFrequency(ScanFrequency);
  if (ScanState != kScanRunning) return;
  if (n == 0) {
    // The scan ends where it last tested.
    Press(qdSpeedButton7);
    return;
  }
  ScanFrequency = n;
  if (!qdSpeedButton3->Down()) ScannerTick(bw, values, count);
}

// ---- found, listening, resuming ----------------------------------------------------

void TK7form::AutoStore() {
  if (!qdSpeedButton21->Down() || !RangesForm || !RangesForm->qdSpeedButton5->Down()) return;
  int number = std::max(RangesForm->myIntEdit1->Value(), 1);
  while (number <= kHighestChannel && FindMemory(Memories, number) >= 0) ++number;
  if (number > RangesForm->myIntEdit2->Value() || number > kHighestChannel) return;
  auto* r = new TMemoryRecord;
  InitMemoryRecord(*r);
  r->Number = number;
  r->Frequency = K7->GetFreq();
  r->Mode = K7->GetReceiverMode();
  r->Squelch = K7->GetSquelch();
  r->Flags = 0;
  const int group = RangesForm->myIntEdit3->Value();
  r->Groups = group >= 1 && group <= MEMORY_GROUPS ? MemoryGroupBit(group) : 0;
  Memories.Add(r);
  SortMemories(Memories);
  UpdateRecallList();
}

void TK7form::ReportFoundToMaster() {
  PostToMaster(WM_MASTER_FILTER, static_cast<WPARAM>(K7->GetBandwidth()), K7->GetIFshift());
  PostToMaster(WM_MASTER_GAIN, static_cast<WPARAM>(K7->GetAGC()), K7->IfGainDB());
  PostToMaster(WM_MASTER_ATTENUATOR, static_cast<WPARAM>(K7->GetAtten()), 0);
  WPARAM status = kStatusFound;
  if (qdSpeedButton3->Down()) {
    // The raw priority bits: a plug-in may have written 6 or 7, which rank
    // no channel.
    const int index = IndexOfMemory(Memories, myIntEdit1->Value());
    if (index >= 0) {
      const uint32_t flags = static_cast<TMemoryRecord*>(Memories[index])->Flags;
      const int p = static_cast<int>((flags & MEMORY_PRIORITY_MASK) >> MEMORY_PRIORITY_SHIFT);
      if (p >= 1 && p <= 5) status |= static_cast<WPARAM>(5 - p) << 16;
    }
  }
  PostToMaster(WM_MASTER_STATUS, status, static_cast<LPARAM>(static_cast<uint32_t>(K7->GetFreq())));
}

void TK7form::SignalFound() {
  AutoStore();
  ReportFoundToMaster();
  if (ScanSettings.StopOnFound) {
    Press(qdSpeedButton7);
    return;
  }
  ScanState = kScanListening;
  ListenBlocks = 0;
  LastBlinkTick = TickCount();
  K7->SetScanMode(0);
  // Every rule has the deadline: a squelch that cannot close puts rule 0
  // on the delay too.
  ListenDeadline = DeadlineAfter(TickCount(), ScanSettings.DelayMs);
  if (ScanSettings.ResumeRule == 0) {
    ActiveScanButton()->SetCaption("");
    return;
  }
  ShowCountdown(ScanSettings.DelayMs / 1000);
}

void TK7form::ListenTick() {
  const DWORD now = TickCount();
  TqdSpeedButton* b = ActiveScanButton();
  if (now - LastBlinkTick >= kBlinkMs) {
    LastBlinkTick = now;
    b->SetShowKind(!b->ShowKind());
  }
  const bool squelched = K7->GetSquelched();
  const int rule = ScanSettings.ResumeRule;
  // With the defeat on or the AGC off the squelch never closes: rules 0 and
  // 3 would wait for ever, so they resume once the delay has passed.
  const bool squelchWorks = K7->SquelchCanClose();
  const int remaining = static_cast<int>(static_cast<DWORD>(ListenDeadline) - now);
  if (rule == 0) {
    if (squelched || (!squelchWorks && remaining <= 0)) ResumeScan();
    return;
  }
  ShowCountdown(remaining / 1000 + 1);
  if (rule == 3 && !squelched && squelchWorks) {
    // The delay counts only while the squelch is closed.
    ListenDeadline = DeadlineAfter(now, ScanSettings.DelayMs);
    return;
  }
  if (remaining <= 0 || (rule == 2 && squelched)) ResumeScan();
}

void TK7form::ResumeScan() {
  Press(ActiveScanButton());
  if (ScanState == kScanOff) return;
  // The start has remembered the AFC of the scan's beginning and switched
  // it off; it stays remembered.
  K7->SetScanMode(1);
  K7->SetAFC(false);
  QLX->BroadcastNotify(QLX_NOTIFY_AUDIO_SPECTRUM, kScanResolution, 0, nullptr);
  PostToMaster(WM_MASTER_STATUS, kStatusScanning, 0);
  ScanState = kScanRunning;
}

// ---- the memory list ---------------------------------------------------------------

void TK7form::LoadMemoryFile() {
  MemoryFileKept = LoadMemories(MemoryFileName, Memories, HotkeyInUse) == TDiskRead::Unreadable;
  // The receiver may already sit on one of the new channels: no retune
  // would show it.
  ShowTunedLabel();
}
