#pragma once
// The main window's scanner: it steps the receiver through the search steps,
// the scan ranges or the memory channels, tests each frequency in the audio
// spectrum the demodulator sends (retuning only when the frequency has left
// it), stops on a signal, optionally stores it, listens and resumes.
//
// It owns its state; the main window binds its buttons to it and the other
// parts of the window start, stop and ask it through the operations below
// instead of pressing its buttons.
#include <windows.h>

#include <cstdint>

#include "vcl/Closure.h"

class TList;
class TmyIntEdit;
class TmyK758;
class TmyQLXserver;
class TmySMeter;
class TqdSpeedButton;
struct TRangeRecord;
struct TScanSettings;

enum class ScanState { Off, Paused, Listening, Scanning };

// What the scanner asks of the rest of the main window.
class TScannerHost {
 public:
  // The frequency one tuning step up or down from F.
  virtual int64_t StepFrequency(int64_t F, bool Up) = 0;
  // The memory walk: the next (Dir > 0) or previous channel, recalled.
  virtual void StepMemoryChannel(int Dir) = 0;
  // A level of the spectrum, corrected for the receiver's gain.
  virtual double CorrectLevel(double X) = 0;
  virtual void UpdateSMeter(DWORD bw, const float* values, int count) = 0;
  // The memory list has a channel more.
  virtual void MemoriesChanged() = 0;
  // A message to the master program, in slave mode only.
  virtual void PostToMaster(UINT Msg, WPARAM W, LPARAM L) = 0;
  // The scope's sweep ends: the receiver becomes the scanner's.
  virtual void StopSweep() = 0;

 protected:
  ~TScannerHost() = default;
};

// The controls and records of the main window that the scanner drives.
struct TScannerParts {
  TmyK758* K7 = nullptr;
  TmyQLXserver* QLX = nullptr;
  // Direction, stop and pause buttons, and the three scan kinds.
  TqdSpeedButton *Right = nullptr, *Left = nullptr, *Stop = nullptr, *Pause = nullptr;
  TqdSpeedButton *SearchKind = nullptr, *RangesKind = nullptr, *MemoriesKind = nullptr;
  TmySMeter* Meter = nullptr;
  // The shown memory number.
  TmyIntEdit* MemoryNumber = nullptr;
  TList* Memories = nullptr;
  TList* Exclusions = nullptr;
  // Ranges scanning skips the exclusions only while this is set.
  const bool* ExclusionsEnabled = nullptr;
  const TScanSettings* Settings = nullptr;
  // The AFC to restore when a scan ends, shared with the sweep and the AFC
  // button; and the heartbeat's re-entry guard.
  bool* RememberedAFC = nullptr;
  bool* Busy = nullptr;
};

class TScanner {
 public:
  explicit TScanner(TScannerHost& Host) : host_(Host) {}
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  // Once the window's controls exist.
  void Bind(const TScannerParts& Parts) { parts_ = Parts; }

  ScanState State() const { return state_; }
  // Off is the only state without a scan (a paused one still runs).
  bool IsRunning() const { return state_ != ScanState::Off; }
  // Listening or scanning: the spectrum blocks are the scanner's.
  bool TakesBlocks() const { return state_ == ScanState::Listening || state_ == ScanState::Scanning; }
  // +1 up, -1 down, 0 when no scan has a direction.
  int Direction() const { return direction_; }
  // The frequency under test; where the receiver returns on a stop or pause.
  int64_t ScanFrequency() const { return scanFrequency_; }
  // The end of listening (tick count): -1 not scanning, 0 none yet.
  int ListenDeadline() const { return listenDeadline_; }
  // The range walk's range and position (nullptr outside a range scan).
  const TRangeRecord* RangeCurrent() const { return rangeCurrent_; }
  int64_t RangePosition() const { return rangePosition_; }

  // A scan in Dir (+1 up, -1 down) of the kind that is down; from a running
  // scan it turns or resumes.
  void Start(int Dir);
  // The receiver goes back to the frequency last tested; nothing when off.
  void Stop();
  // Fired as every Stop() begins, whether or not a scan runs: who asks the
  // scanner to stop, how often and in which order beside the sweep, can be
  // watched from outside.
  TClosure<void()> OnStop;
  // The pause button went down: the receiver goes back to the frequency
  // under test and waits.
  void Pause();
  // The pause button came up: the scan goes on from the next frequency.
  void Continue();
  // Starts again in the direction whose button is down (a plug-in's ask).
  void Restart();
  // No direction and no listening: the state a new scan starts from.
  void Reset();
  // Lets a test see what the rest of the window does during a scan without
  // running one; a stop returns to Frequency.
  void SetStateForTest(ScanState State, int Dir, int64_t Frequency = 0) {
    state_ = State;
    direction_ = Dir;
    scanFrequency_ = Frequency;
  }

  // The next frequency of the scan kind that is down; 0 when there is none.
  int64_t NextScanFrequency(int64_t F);
  // One step per spectrum block while listening or scanning.
  void ScannerTick(DWORD bw, const float* values, int count);

 private:
  // 0..4 as scanner::DetectSignal, for the receiver's channel and squelch.
  int DetectSignal(const float* values, int count, DWORD bw, int offset, double& level);
  bool EdgeRetune(int64_t By);
  void SignalFound();
  void ListenTick();
  void ResumeScan();
  TqdSpeedButton* ActiveScanButton();
  // Both direction buttons with their normal glyphs and no countdown.
  void ShowScanButtonsIdle();
  void ShowCountdown(int Seconds);
  void AutoStore();
  void ReportFoundToMaster();

  TScannerHost& host_;
  TScannerParts parts_;
  ScanState state_ = ScanState::Off;
  int direction_ = 0;
  int64_t scanFrequency_ = 0;
  int listenDeadline_ = -1;
  // Depth of the retests inside one spectrum block.
  int nesting_ = 0;
  // The range scan: index, the range last entered, the frequency within it
  // and the ranges tried in a row without a frequency (scanner::TRangeWalk).
  int rangeIndex_ = 0;
  const TRangeRecord* rangeCurrent_ = nullptr;
  int64_t rangePosition_ = 0;
  int rangeSwitches_ = 0;
  // While listening: the tick of the last blink, and the blocks counted for
  // the S-meter's share.
  DWORD lastBlinkTick_ = 0;
  int listenBlocks_ = 0;
};
