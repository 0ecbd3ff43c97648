// The main window as the slave of an outside master program ("/msm"): the
// announcement, the link, and the master's commands. What the slave reports
// to the master goes out through PostToMaster from the parts that change.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "K7unit1.h"
#include "MasterStateBlock.h"
#include "MemoryForm.h"
#include "RecallForm.h"
#include "TmyFrequencyEdit.h"
#include "TmyLabel.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "msm_link.h"
#include "qlx.h"
#include "vcl/Screen.h"

namespace {

// A slave that no master links in this many ticks of MSMTimer closes itself.
constexpr int kMasterWaitLimit = 60;
constexpr int kMaxVolume = 31;

void SendCopyData(HWND To, HWND From, ULONG_PTR Type, DWORD Size, const void* Data) {
  COPYDATASTRUCT data{Type, Size, const_cast<void*>(Data)};
  SendMessageA(To, WM_COPYDATA, reinterpret_cast<WPARAM>(From), reinterpret_cast<LPARAM>(&data));
}

// The count of a remote tuning message: a signed 32-bit number.
int64_t TuneCount(LPARAM L) { return static_cast<int32_t>(static_cast<uint32_t>(L)); }

}  // namespace

void TK7form::BindSlaveLink() {
  MSMTimer->OnTimer = TNotifyEvent(this, &TK7form::MSMTimerTimer);
  K7->OnRecording = TRecordingEvent(this, &TK7form::K7Recording);
}

void TK7form::SlaveStart() {
  SlaveMode = true;
  MasterMessage = RegisterWindowMessageA(kMasterMessageName);
  // The layout's fixed width and height were taken with the frame: they go
  // while the frame does, and are taken again from the borderless window.
  Constraints().MinWidth = Constraints().MaxWidth = 0;
  Constraints().MinHeight = Constraints().MaxHeight = 0;
  SetBorderStyle(bsNone);
  SetClientHeight(qdPanel1->Height());
  FixWidth();
  SetHiddenHeight();
  // Off the screen until the master places the window.
  SetPosition(poDesigned);
  SetBounds(30000, 30000, Width(), Height());
  PostMessageA(HWND_BROADCAST, MasterMessage, reinterpret_cast<WPARAM>(Handle()), 0);
  MSMTimer->SetEnabled(true);
  // The master decides which receiver is in front.
  if (Stayontop1->Checked()) Stayontop1Click(this);
  Stayontop1->SetVisible(false);
  Exit1->SetCaption("Close this receiver");
  QLX->SetVisible(false);
  Hide();
  // The scope stays folded: the compact arrow takes the whole strip.
  const int right = qdSpeedButton60->Left() + qdSpeedButton60->Width();
  qdSpeedButton24->SetVisible(false);
  qdSpeedButton60->SetBounds(qdSpeedButton24->Left(), qdSpeedButton60->Top(), right - qdSpeedButton24->Left(),
                             qdSpeedButton60->Height());
}

void TK7form::LinkToMaster(HWND Master, int Top) {
  MasterWindow = Master;
  qdSpeedButton24->SetDown(false);
  qdSpeedButton24->SetKind(qdbkDownArrow);
  qdSpeedButton44->SetVisible(true);
  SlaveMode = true;
  Hide();
  K7->SetMute(1);
  const AnsiString serial = K7->GetSerialNum();
  SendCopyData(MasterWindow, Handle(), kMsmSerial, static_cast<DWORD>(serial.size() + 1), serial.c_str());
  // The new master gets the label and the frequency as after a retune.
  myLabel16->SetCaption("");
  OVFreqChange(this);
  myFrequencyEdit1ValueChange(this);
  SetBounds((Screen->Width() - Width()) / 2, Top, Width(), Height());
  if (K7->GetPower() == 0) PostToMaster(WM_MSM_STATUS, kMsmReceiverOff, 0);
  if (MemoryForm) MemoryForm->ShowPriority();
  if (RecallForm) RecallForm->ShowPriority();
}

void TK7form::ActivateSlave(bool Active) {
  if (!Active) {
    // Muted first: while the host is invisible every unmute is undone.
    K7->SetMute(1);
    QLX->SetVisible(false);
    return;
  }
  Show();
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
  if (qdKnob1->Enabled() && qdKnob1->CanFocus()) qdKnob1->SetFocus();
  QLX->SetVisible(true);
  K7->SetMute(0);
}

void TK7form::RemoteTuning(WPARAM Kind, int64_t Count) {
  // Every remote tuning waiting in the queue is taken now: the counts add
  // up per kind (a knob count and a step count are different units), and
  // each kind acts once, in the order of its first message. A flood of
  // alternating kinds costs one retune per kind, not one per message.
  struct Pending {
    WPARAM Kind;
    int64_t Count;
  };
  std::vector<Pending> kinds{{Kind, Count}};
  MSG next;
  while (PeekMessageA(&next, Handle(), WM_MSM_TUNE, WM_MSM_TUNE, PM_REMOVE)) {
    auto same = std::find_if(kinds.begin(), kinds.end(), [&](const Pending& p) { return p.Kind == next.wParam; });
    // A sum of 32-bit counts: no overflow however long the queue.
    if (same == kinds.end()) kinds.push_back({next.wParam, TuneCount(next.lParam)});
    else same->Count += TuneCount(next.lParam);
  }
  for (const Pending& p : kinds) ApplyRemoteTuning(p.Kind, p.Count);
}

void TK7form::ApplyRemoteTuning(WPARAM Kind, int64_t Count) {
  if (Kind == kMsmTuneVolume) {
    const int64_t volume = std::clamp<int64_t>(K7->GetReceiverVolume() + Count, 0, kMaxVolume);
    K7->SetReceiverVolume(static_cast<int>(volume));
    return;
  }
  if (Kind != kMsmTuneKnob && Kind != kMsmTuneStep) return;
  const bool up = Count > 0;
  const int64_t fmin = K7->K7Facilities().MinFrequency, fmax = K7->K7Facilities().MaxFrequency;
  const int mode = static_cast<int>(K7->GetReceiverMode());
  int64_t f = K7->GetFreq();
  // The receiver stops at its range anyway: a huge count ends there.
  for (int64_t n = Count < 0 ? -Count : Count; n > 0 && f >= fmin && f <= fmax; --n)
    f = Kind == kMsmTuneKnob ? tuning::KnobStep(mode, f, up, 0) : StepFrequency(f, up);
  if (Kind == kMsmTuneKnob) K7->SetFreq(f);
  if (Count != 0) qdKnob1->Step(up, 0, false);
  if (Kind == kMsmTuneStep) K7->SetFreq(f);
}

void TK7form::AnswerStateQuery(HWND Requester) {
  auto block = std::make_unique<TMSMStateBlock>();
  FillStateBlock(*K7, *block);
  SendCopyData(Requester, Handle(), kMsmStateBlock, sizeof(TMSMStateBlock), block.get());
}

bool TK7form::MasterBlockReceived(TMessage& Message) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
  if (!data || (data->dwData != kMsmRecordBlock && data->dwData != kMsmStateBlock)) return false;
  // A short or missing block is answered and ignored. The sender may free
  // its buffer once answered, so the block is ours before the answer.
  std::unique_ptr<TMSMStateBlock> block;
  if (data->lpData && data->cbData >= sizeof(TMSMStateBlock)) {
    block = std::make_unique<TMSMStateBlock>();
    std::memcpy(block.get(), data->lpData, sizeof(TMSMStateBlock));
  }
  const bool record = data->dwData == kMsmRecordBlock;
  Message.Result = 1;
  ReplyMessage(1);
  if (!block) return true;
  ApplyStateBlock(*K7, *block);
  if (!record) return true;
  RecordingByMaster = true;
  QLX->NotifyPlugin(DemodulatorName, QLX_NOTIFY_RECORD, block->RecordingRequest != 0 ? 0 : 3,
                    sizeof(RECORDINGPARAMS), &block->Recording);
  RecordingByMaster = false;
  return true;
}

bool TK7form::MasterMessageReceived(TMessage& Message) {
  // The class library's size check never sees the moves of this window.
  if (Message.Msg == WM_WINDOWPOSCHANGING) return true;
  // Only a slave has a master: an ordinary instance takes these messages
  // as any window does, and no other program can hide it.
  if (!SlaveMode) return false;
  switch (Message.Msg) {
    case WM_MSM_LINK:
      // A master is a window: HWND_BROADCAST would send the serial to all.
      if (IsWindow(reinterpret_cast<HWND>(Message.WParam)))
        LinkToMaster(reinterpret_cast<HWND>(Message.WParam), static_cast<int>(Message.LParam));
      return true;
    case WM_MSM_ACTIVATE:
      ActivateSlave(Message.WParam != 0);
      return true;
    case WM_MSM_NOTHING:
      return true;
    case WM_MSM_CLOSE:
      MSMTimer->SetEnabled(false);
      PostMessageA(Handle(), WM_CLOSE, 0, 0);
      return true;
    case WM_MSM_STOP_RECORDING:
      Message.Result = 1;
      ReplyMessage(1);
      QLX->NotifyPlugin(DemodulatorName, QLX_NOTIFY_RECORD, static_cast<uint32_t>(QLX_RECORDING_OFF), 0, nullptr);
      return true;
    case WM_MSM_ENABLE:
      SetEnabled(Message.WParam == 0);
      return true;
    case WM_MSM_TUNE:
      RemoteTuning(Message.WParam, TuneCount(Message.LParam));
      return true;
    case WM_MSM_QUERY:
      if (IsWindow(reinterpret_cast<HWND>(Message.WParam))) AnswerStateQuery(reinterpret_cast<HWND>(Message.WParam));
      return true;
    case WM_COPYDATA:
      return MasterBlockReceived(Message);
    default:
      return false;
  }
}

void TK7form::MSMTimerTimer(TObject*) {
  if (!MasterWindow) {
    if (++MasterWaitTicks < kMasterWaitLimit) return;
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
    MSMTimer->SetEnabled(false);
    return;
  }
  if (IsWindow(MasterWindow)) return;
  // Nobody is left to tell of the close.
  MasterWindow = nullptr;
  SlaveMode = false;
  Close();
}

// The level and the squelch in hundredths of a dB, each within a signed
// 32-bit word whatever the receiver holds.
void TK7form::PostLevelsToMaster() {
  auto hundredths = [](double Db) {
    const double v = std::clamp(Db * 100, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    return static_cast<int32_t>(std::isnan(v) ? 0 : v);
  };
  PostToMaster(WM_MSM_LEVEL, static_cast<WPARAM>(hundredths(K7->GetSS())),
               static_cast<LPARAM>(hundredths(K7->GetSquelch())));
}

void TK7form::K7Recording(TObject*, CONST_DEMODSIGNAL State, RECORDINGPARAMS*) {
  if (State != QLX_RECORDING_OFF) PostToMaster(WM_MSM_STATUS, kMsmRecording, 0);
  else if (!RecordingByMaster) PostToMaster(WM_MSM_STATUS, kMsmIdle, 0);
}
