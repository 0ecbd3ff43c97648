#pragma once
// The spectrum scope's sweep: the receiver hops in 10,500 Hz steps, and each
// audio spectrum the demodulator sends becomes 700 points of 15 Hz in the
// plot's four traces. While it runs the receiver's AGC, IF gain, AFC and
// frequency are the sweep's; a stop or pause gives the user's back.
//
// It owns its state; the main window binds the scope's sweep buttons to it
// and the other parts stop and ask it through the operations below instead
// of pressing its buttons.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "vcl/Closure.h"

class TForm;
class TmyFreqGraph;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyK758;
class TmyQLXserver;
class TmySMeter;
class TObject;
class TqdAlignEdit;
class TqdKnob;
class TqdSpeedButton;

// Off; sweeping; paused by the user; between two rounds of a continuous
// sweep (the next block starts the next round).
enum class SweepState { Off, Running, Paused, BetweenRounds };

// What the sweep asks of the rest of the main window.
class TSweepHost {
 public:
  // A message to the master program, in slave mode only.
  virtual void PostToMaster(UINT Msg, WPARAM W, LPARAM L) = 0;
  // The scanner ends: the receiver becomes the sweep's.
  virtual void StopScan() = 0;
  // The IF gain field's value goes to the receiver; From is the field whose
  // value it takes (the sweep's gain or the IF gain field).
  virtual void ApplyIFGain(TObject* From) = 0;
  // The trace buttons' states go to the plot.
  virtual void ShowChosenTraces() = 0;

 protected:
  ~TSweepHost() = default;
};

// The controls of the main window that the sweep drives.
struct TSweepParts {
  TForm* Window = nullptr;
  TmyK758* K7 = nullptr;
  TmyQLXserver* QLX = nullptr;
  TqdSpeedButton *Start = nullptr, *Pause = nullptr, *Continuous = nullptr, *Average = nullptr;
  TmyFreqGraph* Graph = nullptr;
  // The range fields (start, end and the two beside them) and the smoothing.
  TmyFrequencyEdit *RangeStart = nullptr, *RangeEnd = nullptr, *Field5 = nullptr, *Field6 = nullptr;
  TmyFrequencyEdit* Smoothing = nullptr;
  // The IF gain field and the sweep's gain field.
  TmyIntEdit *IFGain = nullptr, *SweepGain = nullptr;
  TqdKnob* Knob = nullptr;
  TqdAlignEdit* Resolution = nullptr;
  TmySMeter* Meter = nullptr;
  // The AFC to restore when the sweep ends, shared with the scanner and the
  // AFC button.
  bool* RememberedAFC = nullptr;
};

class TScopeSweep {
 public:
  explicit TScopeSweep(TSweepHost& Host) : host_(Host) {}
  TScopeSweep(const TScopeSweep&) = delete;
  TScopeSweep& operator=(const TScopeSweep&) = delete;

  // Once the window's controls exist.
  void Bind(const TSweepParts& Parts) { parts_ = Parts; }

  SweepState State() const { return state_; }
  bool IsRunning() const { return state_ != SweepState::Off; }
  // The spectrum blocks are the sweep's.
  bool TakesBlocks() const { return state_ == SweepState::Running; }
  // Points of the sweep, and sweeps since the traces were made or cleared.
  int Points() const { return points_; }
  int Count() const { return count_; }
  // The user's frequency and AGC while the sweep has the receiver; -1 none.
  int64_t SavedFrequency() const { return savedFrequency_; }
  int SavedAGC() const { return savedAGC_; }

  // The start button went down: a new sweep, or the paused one goes on.
  void Start();
  // The user's receiver comes back; the buttons come up either way.
  void Stop();
  // As Stop, only while a sweep runs or waits.
  void StopRunning();
  // Fired as every Stop() begins (and every StopRunning() that stops),
  // whether or not a sweep runs: who asks the sweep to stop, how often and in
  // which order beside the scanner, can be watched from outside.
  TClosure<void()> OnStop;
  // The pause button went down: the receiver is the user's until Continue.
  void Pause();
  void Continue();
  // Between two rounds of a continuous sweep: the next round starts.
  void RestartContinuousSweep();
  // The plot was cleared: a running sweep ends and the count starts again.
  void TracesCleared();
  // Lets a test see what the rest of the window does with a sweep's state
  // and count without running one.
  void SetStateForTest(SweepState State) { state_ = State; }
  void SetCountForTest(int Count) { count_ = Count; }

  // One spectrum block: a hop of the sweep.
  void SweepHop(DWORD bw, const std::vector<float>& Values);
  // One point of the sweep into the four traces.
  void K7BlockScan(TObject* Sender, double Level, bool Last);

 private:
  // Stop: ByUser leaves scan mode even between continuous rounds.
  void End(bool ByUser);
  bool SweepPointFits(int I);
  void DispatchQueuedMouse();
  bool MakeTraces();
  void SaveSweepControls();
  void RestoreSweepControls();
  void NotifyResolution(int Hz);
  void EnableRangeFields(bool Enabled);
  bool CanPause() const { return state_ == SweepState::Running || state_ == SweepState::Paused; }

  TSweepHost& host_;
  TSweepParts parts_;
  SweepState state_ = SweepState::Off;
  int64_t position_ = 0;         // the receiver frequency of the current hop
  int points_ = 0;               // points of the sweep
  int count_ = 0;                // sweeps since the traces were made or cleared
  int64_t savedFrequency_ = -1;  // before the sweep; -1 none
  int savedAGC_ = -1;            // -1 none
  int savedIFGain_ = -1;         // the IF gain field's value; -1 none
  double smoothedLast_ = 0;      // the last smoothed point of the last block; 0 none
  DWORD lastRepaintTick_ = 0;    // the plot follows the sweep at most every 300 ms
};
