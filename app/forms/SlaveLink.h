#pragma once
// The main window as the slave of an outside master program ("/msm"): the
// announcement, the link, the activation and the master's commands. What the
// slave reports to the master goes out through Post from the parts that
// change.
//
// It owns the link's state; the main window binds its timer and the
// receiver's recording event to it and hands it every message first.
#include <windows.h>

#include <cstdint>

#include "qlx.h"
#include "vcl/Messages.h"
#include "vcl/System.h"

class TForm;
class TmyK758;
class TmyQLXserver;
class TqdKnob;
class TTimer;

// What the slave link asks of the rest of the main window.
class TSlaveLinkHost {
 public:
  // The window becomes the slave's borderless strip, off the screen until
  // the master places it, with the scope folded and no stay-on-top.
  virtual void FoldForSlave() = 0;
  // A master has linked: the scope's arrows of a linked slave.
  virtual void ShowLinkedScope() = 0;
  // The label and the frequency go to a new master as after a retune.
  virtual void ReportTuning() = 0;
  // The frequency one tuning step up or down from F.
  virtual int64_t StepFrequency(int64_t F, bool Up) = 0;

 protected:
  ~TSlaveLinkHost() = default;
};

// The window, the components and the name that the link drives.
struct TSlaveLinkParts {
  TForm* Window = nullptr;
  TmyK758* K7 = nullptr;
  TmyQLXserver* QLX = nullptr;
  // Ticks while a slave waits for its master and while the master lives.
  TTimer* Timer = nullptr;
  TqdKnob* Knob = nullptr;
  // The docked demodulator, which takes the master's recording commands.
  const AnsiString* Demodulator = nullptr;
};

class TSlaveLink {
 public:
  explicit TSlaveLink(TSlaveLinkHost& Host) : host_(Host) {}
  TSlaveLink(const TSlaveLink&) = delete;
  TSlaveLink& operator=(const TSlaveLink&) = delete;

  // Once the window's controls exist.
  void Bind(const TSlaveLinkParts& Parts) { parts_ = Parts; }

  // Started as a slave ("/msm"), linked or not.
  bool IsSlave() const { return slave_; }
  // The linked master's window; nullptr before a link and after its end.
  HWND Master() const { return master_; }
  bool IsLinked() const { return slave_ && master_ != nullptr; }
  // The message a slave announces itself with; 0 outside slave mode.
  UINT Announcement() const { return announcement_; }
  // Set while the master's recording command is passed to the demodulator.
  bool RecordingByMaster() const { return recordingByMaster_; }

  // The "/msm" start: announce the window and wait for a master.
  void Start();
  // The master's messages (any mode); true when the message is taken.
  bool MessageReceived(TMessage& Message);
  // The close's goodbye to the master (WM_MSM_CLOSE); from then on the link
  // is over: no report goes out and no master command is carried out.
  void Goodbye();
  // One tick of the timer: a slave without a master closes after a minute;
  // one whose master has gone closes at once.
  void TimerTick();
  // A message to the master, while linked only.
  void Post(UINT Msg, WPARAM W, LPARAM L) const;
  // A block of data to the master, while linked only (it waits for the
  // master's answer).
  void Send(ULONG_PTR Type, DWORD Size, const void* Data) const;
  // The receiver's level and squelch to the master.
  void PostLevels() const;
  // The demodulator's recording state to the master; the end of a recording
  // that the master commanded is the master's to know.
  void RecordingChanged(CONST_DEMODSIGNAL State) const;
  // Lets a test see what the rest of the window reports to a master without
  // the announcement and the link.
  void SetLinkForTest(HWND Master) {
    slave_ = Master != nullptr;
    master_ = Master;
  }

 private:
  void Link(HWND Master, int Top);
  void Activate(bool Active);
  void RemoteTuning(WPARAM Kind, int64_t Count);
  void ApplyRemoteTuning(WPARAM Kind, int64_t Count);
  bool BlockReceived(TMessage& Message);
  void AnswerStateQuery(HWND Requester);
  HWND Handle() const;
  static bool IsMasterCommand(UINT Msg);

  TSlaveLinkHost& host_;
  TSlaveLinkParts parts_;
  bool slave_ = false;
  HWND master_ = nullptr;
  UINT announcement_ = 0;
  bool recordingByMaster_ = false;
  // Set by the goodbye of a slave.
  bool closed_ = false;
  // Ticks without a master, counted for the whole process.
  static inline int waitTicks_ = 0;
};
