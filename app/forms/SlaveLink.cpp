// The main window as the slave of an outside master program ("/msm"): the
// announcement, the link, and the master's commands.
#include "SlaveLink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "MasterStateBlock.h"
#include "MemoryForm.h"
#include "RecallForm.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "TqdKnob.h"
#include "TuningRules.h"
#include "msm_link.h"
#include "vcl/Form.h"
#include "vcl/Screen.h"
#include "vcl/Timer.h"

namespace {

// A slave that no master links in this many ticks of the timer closes itself.
constexpr int kMasterWaitLimit = 60;
constexpr int kMaxVolume = 31;

void SendCopyData(HWND To, HWND From, ULONG_PTR Type, DWORD Size, const void* Data) {
  COPYDATASTRUCT data{Type, Size, const_cast<void*>(Data)};
  SendMessageA(To, WM_COPYDATA, reinterpret_cast<WPARAM>(From), reinterpret_cast<LPARAM>(&data));
}

// The count of a remote tuning message: a signed 32-bit number.
int64_t TuneCount(LPARAM L) { return static_cast<int32_t>(static_cast<uint32_t>(L)); }

// The kind of the mark a drain posts behind the tunings already queued; no
// master sends it. Its count tells one drain's mark from another's.
constexpr WPARAM kDrainMark = 0x4D4B;

}  // namespace

HWND TSlaveLink::Handle() const { return parts_.Window->Handle(); }

void TSlaveLink::Start() {
  slave_ = true;
  announcement_ = RegisterWindowMessageA(kMasterMessageName);
  host_.FoldForSlave();
  PostMessageA(HWND_BROADCAST, announcement_, reinterpret_cast<WPARAM>(Handle()), 0);
  parts_.Timer->SetEnabled(true);
  parts_.QLX->SetVisible(false);
  parts_.Window->Hide();
}

void TSlaveLink::Post(UINT Msg, WPARAM W, LPARAM L) const {
  if (IsLinked()) PostMessageA(master_, Msg, W, L);
}

void TSlaveLink::Send(ULONG_PTR Type, DWORD Size, const void* Data) const {
  if (IsLinked()) SendCopyData(master_, Handle(), Type, Size, Data);
}

void TSlaveLink::Link(HWND Master, int Top) {
  master_ = Master;
  host_.ShowLinkedScope();
  slave_ = true;
  TForm* window = parts_.Window;
  window->Hide();
  parts_.K7->SetMute(1);
  const AnsiString serial = parts_.K7->GetSerialNum();
  Send(kMsmSerial, static_cast<DWORD>(serial.size() + 1), serial.c_str());
  host_.ReportTuning();
  window->SetBounds((Screen->Width() - window->Width()) / 2, Top, window->Width(), window->Height());
  if (parts_.K7->GetPower() == 0) Post(WM_MSM_STATUS, kMsmReceiverOff, 0);
  if (MemoryForm) MemoryForm->ShowPriority();
  if (RecallForm) RecallForm->ShowPriority();
}

void TSlaveLink::Activate(bool Active) {
  if (!Active) {
    // Muted first: while the host is invisible every unmute is undone.
    parts_.K7->SetMute(1);
    parts_.QLX->SetVisible(false);
    return;
  }
  parts_.Window->Show();
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
  TqdKnob* knob = parts_.Knob;
  if (knob->Enabled() && knob->CanFocus()) knob->SetFocus();
  parts_.QLX->SetVisible(true);
  parts_.K7->SetMute(0);
}

void TSlaveLink::RemoteTuning(WPARAM Kind, int64_t Count) {
  // Every remote tuning waiting in the queue is taken now: the counts add
  // up per kind (a knob count and a step count are different units), and
  // each kind acts once, in the order of its first message. A flood of
  // alternating kinds costs one retune per kind, not one per message.
  struct Pending {
    WPARAM Kind;
    int64_t Count;
  };
  std::vector<Pending> kinds{{Kind, Count}};
  // Only what was queued when the drain began: a master that keeps posting
  // would otherwise hold it here for ever. The mark goes in behind them.
  static LPARAM drains = 0;
  const LPARAM mark = ++drains;
  PostMessageA(Handle(), WM_MSM_TUNE, kDrainMark, mark);
  MSG next;
  while (PeekMessageA(&next, Handle(), WM_MSM_TUNE, WM_MSM_TUNE, PM_REMOVE)) {
    // The quit comes whatever the filter; it is the loop's, not a tuning.
    if (next.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(next.wParam));
      break;
    }
    if (next.wParam == kDrainMark) {
      if (next.lParam == mark) break;
      continue;
    }
    auto same = std::find_if(kinds.begin(), kinds.end(), [&](const Pending& p) { return p.Kind == next.wParam; });
    // A sum of 32-bit counts: no overflow however long the queue.
    if (same == kinds.end()) kinds.push_back({next.wParam, TuneCount(next.lParam)});
    else same->Count += TuneCount(next.lParam);
  }
  for (const Pending& p : kinds) ApplyRemoteTuning(p.Kind, p.Count);
}

void TSlaveLink::ApplyRemoteTuning(WPARAM Kind, int64_t Count) {
  TmyK758* k7 = parts_.K7;
  if (Kind == kMsmTuneVolume) {
    const int64_t volume = std::clamp<int64_t>(k7->GetReceiverVolume() + Count, 0, kMaxVolume);
    k7->SetReceiverVolume(static_cast<int>(volume));
    return;
  }
  if (Kind != kMsmTuneKnob && Kind != kMsmTuneStep) return;
  const bool up = Count > 0;
  const int64_t fmin = k7->K7Facilities().MinFrequency, fmax = k7->K7Facilities().MaxFrequency;
  const int mode = static_cast<int>(k7->GetReceiverMode());
  int64_t f = k7->GetFreq();
  // The receiver stops at its range anyway: a huge count ends there.
  for (int64_t n = Count < 0 ? -Count : Count; n > 0 && f >= fmin && f <= fmax; --n)
    f = Kind == kMsmTuneKnob ? tuning::KnobStep(mode, f, up, 0) : host_.StepFrequency(f, up);
  if (Kind == kMsmTuneKnob) k7->SetFreq(f);
  if (Count != 0) parts_.Knob->Step(up, 0, false);
  if (Kind == kMsmTuneStep) k7->SetFreq(f);
}

void TSlaveLink::AnswerStateQuery(HWND Requester) {
  auto block = std::make_unique<TMSMStateBlock>();
  FillStateBlock(*parts_.K7, *block);
  SendCopyData(Requester, Handle(), kMsmStateBlock, sizeof(TMSMStateBlock), block.get());
}

bool TSlaveLink::BlockReceived(TMessage& Message) {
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
  ApplyStateBlock(*parts_.K7, *block);
  if (!record) return true;
  recordingByMaster_ = true;
  parts_.QLX->NotifyPlugin(*parts_.Demodulator, QLX_NOTIFY_RECORD, block->RecordingRequest != 0 ? 0 : 3,
                           sizeof(RECORDINGPARAMS), &block->Recording);
  recordingByMaster_ = false;
  return true;
}

bool TSlaveLink::MessageReceived(TMessage& Message) {
  // The class library's size check never sees the moves of this window.
  if (Message.Msg == WM_WINDOWPOSCHANGING) return true;
  // Only a slave has a master: an ordinary instance takes these messages
  // as any window does, and no other program can hide it.
  if (!slave_) return false;
  // After the goodbye the master's commands are taken and dropped: the
  // receiver is closed, and the master has been told this slave is gone.
  if (closed_) return IsMasterCommand(Message.Msg);
  switch (Message.Msg) {
    case WM_MSM_LINK:
      // A master is a window: HWND_BROADCAST would send the serial to all.
      if (IsWindow(reinterpret_cast<HWND>(Message.WParam)))
        Link(reinterpret_cast<HWND>(Message.WParam), static_cast<int>(Message.LParam));
      return true;
    case WM_MSM_ACTIVATE: Activate(Message.WParam != 0); return true;
    case WM_MSM_NOTHING: return true;
    case WM_MSM_CLOSE:
      parts_.Timer->SetEnabled(false);
      PostMessageA(Handle(), WM_CLOSE, 0, 0);
      return true;
    case WM_MSM_STOP_RECORDING:
      Message.Result = 1;
      ReplyMessage(1);
      parts_.QLX->NotifyPlugin(*parts_.Demodulator, QLX_NOTIFY_RECORD, static_cast<uint32_t>(QLX_RECORDING_OFF), 0,
                               nullptr);
      return true;
    case WM_MSM_ENABLE: parts_.Window->SetEnabled(Message.WParam == 0); return true;
    case WM_MSM_TUNE:
      // A mark left behind by a drain that a quit cut short.
      if (Message.WParam == kDrainMark) return true;
      RemoteTuning(Message.WParam, TuneCount(Message.LParam));
      return true;
    case WM_MSM_QUERY:
      if (IsWindow(reinterpret_cast<HWND>(Message.WParam))) AnswerStateQuery(reinterpret_cast<HWND>(Message.WParam));
      return true;
    case WM_COPYDATA: return BlockReceived(Message);
    default: return false;
  }
}

bool TSlaveLink::IsMasterCommand(UINT Msg) {
  switch (Msg) {
    case WM_MSM_LINK:
    case WM_MSM_ACTIVATE:
    case WM_MSM_NOTHING:
    case WM_MSM_CLOSE:
    case WM_MSM_STOP_RECORDING:
    case WM_MSM_ENABLE:
    case WM_MSM_TUNE:
    case WM_MSM_QUERY:
    case WM_COPYDATA: return true;
    default: return false;
  }
}

void TSlaveLink::Goodbye() {
  Post(WM_MSM_CLOSE, 0, 0);
  // The last word to the master: nothing the closing window still does
  // reaches it, and nothing it still sends is carried out.
  closed_ = slave_;
  master_ = nullptr;
}

void TSlaveLink::TimerTick() {
  if (!master_) {
    if (++waitTicks_ < kMasterWaitLimit) return;
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
    parts_.Timer->SetEnabled(false);
    return;
  }
  if (IsWindow(master_)) return;
  // Nobody is left to tell of the close.
  master_ = nullptr;
  slave_ = false;
  parts_.Window->Close();
}

// The level and the squelch in hundredths of a dB, each within a signed
// 32-bit word whatever the receiver holds.
void TSlaveLink::PostLevels() const {
  auto hundredths = [](double Db) {
    const double v = std::clamp(Db * 100, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    return static_cast<int32_t>(std::isnan(v) ? 0 : v);
  };
  Post(WM_MSM_LEVEL, static_cast<WPARAM>(hundredths(parts_.K7->GetSS())),
       static_cast<LPARAM>(hundredths(parts_.K7->GetSquelch())));
}

void TSlaveLink::RecordingChanged(CONST_DEMODSIGNAL State) const {
  if (State != QLX_RECORDING_OFF) Post(WM_MSM_STATUS, kMsmRecording, 0);
  else if (!recordingByMaster_) Post(WM_MSM_STATUS, kMsmIdle, 0);
}
