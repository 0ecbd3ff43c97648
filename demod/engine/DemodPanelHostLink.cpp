// The panel's link to the plug-in host: every command goes out through
// SendToHost, every notification comes in through HandleHostNotify, and the
// capability record announces the demodulator's modes.
#include <cmath>
#include <cstring>
#include <mutex>

#include "DemodPanel.h"
#include "HostRecord.h"
#include "InstanceList.h"
#include "KQ_MessagePump.h"
#include "KQ_OwfFile.h"
#include "PluginName.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"

namespace {

// Marker lists of an .owf recording.
constexpr uint32_t kOwfSignalMarkers = 0;
constexpr uint32_t kOwfFrequencyMarkers = 1;

// The power-off wait for the stream side's pending message is bounded, so a
// lost message cannot hold the host's thread.
constexpr DWORD kPowerOffWaitMs = 1000;

// Length in bytes of the part a pointer field leads to.
uint32_t PartLength(const RADIODEVCAPS* record, const QlxCapsPointerField& f) {
  const uintptr_t part = QlxCapsPointerAt(record, f.offset);
  if (!part) return 0;
  if (f.countOffset) return f.length * QlxCapsWordAt(record, f.countOffset);
  if (f.length) return f.length;
  return QlxCapsWordAt(reinterpret_cast<const void*>(part), 0);
}

}  // namespace

uint32_t PowerOffWaitRounds = 0;

uint32_t SpectrumLengthFor(uint32_t r) {
  if (r == 0) return 0;
  const uint32_t q = 48000 / r;
  uint32_t n = 4096;
  if (!(q & 4096))
    while (n && !(q & n)) n >>= 1;
  if (q != n && n != 4096) n <<= 1;
  if (n > 1 && (r - 48000.0 / n) > (96000.0 / n - r)) n >>= 1;
  return n < 64 ? 64 : n;
}

int32_t DemodPanel::SendToHost(int32_t code, uint32_t value, int32_t size, void* data) {
  if (!HostLinkOpen || !HostCallback) return QLX_NOT_HANDLED;
  if (code == QLX_CMD_CLOSED) HostLinkOpen = 0;
  const int32_t plugin = Built ? static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)) : 0;
  return HostCallback(plugin, code, value, size, data);
}

// --- the capability record ---

RADIODEVCAPS* DemodPanel::BuildCapabilities(bool running) const {
  // Without its own copy of the host's block (the heap ran out) the panel
  // has nothing to build from: a blank block would replace the host's
  // description of its receiver.
  const RADIODEVCAPS* source = HostRecord;
  if (!source) return nullptr;
  uint64_t total = QLX_CAPS_HEADER_SIZE;
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    if (f.offset == offsetof(RADIODEVCAPS, Modes)) total += running ? kModeRows * sizeof(QLX_MODEREC) : 0;
    else total += PartLength(source, f);
  }
  auto* block = static_cast<RADIODEVCAPS*>(std::calloc(1, static_cast<size_t>(total)));
  if (!block) return nullptr;
  auto* bytes = reinterpret_cast<uint8_t*>(block);
  const uint32_t header = source->HeaderSize < QLX_CAPS_HEADER_SIZE ? source->HeaderSize : QLX_CAPS_HEADER_SIZE;
  std::memcpy(block, source, header);
  block->Size = static_cast<uint32_t>(total);
  block->HeaderSize = QLX_CAPS_HEADER_SIZE;
  size_t at = QLX_CAPS_HEADER_SIZE;
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    uint32_t length = 0;
    if (f.offset == offsetof(RADIODEVCAPS, Modes)) {
      if (running) {
        auto* modes = reinterpret_cast<QLX_MODEREC*>(bytes + at);
        for (int row = 0; row < kModeRows; ++row) modes[row] = {ModeTable[row].hostMode, {100, 1, 15000, 1, 7500, 0}};
        length = kModeRows * sizeof(QLX_MODEREC);
      }
    } else if ((length = PartLength(source, f)) != 0) {
      std::memcpy(bytes + at, reinterpret_cast<const void*>(QlxCapsPointerAt(source, f.offset)), length);
    }
    QlxCapsSetPointerAt(block, f.offset, length ? reinterpret_cast<uintptr_t>(bytes + at) : 0);
    at += length;
  }
  if (running) {
    block->Features |= kDemodFeatureBits;
    block->ModeCount = kModeRows;
    block->V276 = 31;
    block->V280 = 1;
  } else {
    block->Features &= ~kDemodFeatureBits;
    block->ModeCount = 0;
  }
  return block;
}

void DemodPanel::PublishCapabilities(bool running) {
  // Built whole before the send: the host answers with the capability
  // notification inside the call, which replaces HostRecord.
  RADIODEVCAPS* block = BuildCapabilities(running);
  if (!block) return;
  SendToHost(QLX_CMD_SET_CAPABILITIES, 0, static_cast<int32_t>(block->Size), block);
  QlxFreeCaps(block);
}

// --- notifications ---

int32_t DemodPanel::HandleHostNotify(int32_t hostHandle, int32_t code, uint32_t value, int32_t size, void* data) {
  if (hostHandle != HostHandle) return 0;
  // The goodbye's relay comes back while the panel is being destroyed; its
  // parts may be gone already.
  if (destroying) return 1;
  switch (code) {
    case QLX_NOTIFY_POWER: PowerChanged(value); break;
    case QLX_NOTIFY_PLUGIN_STOPPED: OtherPluginStopped(value, size, data); break;
    case QLX_NOTIFY_FREQUENCY: FrequencyChanged(value); break;
    case QLX_NOTIFY_MODE: {
      const int row = RowOfHostMode(static_cast<int32_t>(value));
      if (row >= 0 && ModeTable[row].modeId != Settings.ModeId) ApplyModeRow(row, false);
      break;
    }
    case QLX_NOTIFY_SIGNAL:
      if (Engine.OwfFile && RecordButton->down) Engine.OwfFile->AddMarker(kOwfSignalMarkers, value);
      break;
    case QLX_NOTIFY_SQUELCH: SquelchChanged(value, size, data); break;
    case QLX_NOTIFY_SQUELCHED:
      Squelched = static_cast<int32_t>(value);
      ApplyVolume(nullptr);
      break;
    case QLX_NOTIFY_BANDWIDTH: {
      const uint32_t limit = (Settings.ModeId == kModeUsb || Settings.ModeId == kModeLsb) ? 7500 : 15000;
      if (value > limit || FilterBusy) break;
      ApplyIfFilter(static_cast<int32_t>(value), 0, static_cast<int32_t>(IfShiftEdit->value), 0);
      break;
    }
    case QLX_NOTIFY_IF_SHIFT:
      if (!FilterBusy) ApplyIfFilter(static_cast<int32_t>(IfBandwidthEdit->value), 0, static_cast<int32_t>(value), 0);
      break;
    case QLX_NOTIFY_AFC: AfcOn = static_cast<int32_t>(value); break;
    case QLX_NOTIFY_AUDIO_SPECTRUM: SpectrumRequested(value, size, data); break;
    case QLX_NOTIFY_SAGC:
      for (int i = 0; i < 4; ++i) {
        if (static_cast<uint32_t>(i) != value) continue;
        SagcButtons[i]->SetDown(1);
        SetSagcSpeed(nullptr);
      }
      break;
    case QLX_NOTIFY_VOLUME:
      VolumeEdit->SetValue(static_cast<double>(value));
      ApplyVolume(nullptr);
      break;
    case QLX_NOTIFY_MUTE:
      MuteButton->SetDown(value != 0);
      Settings.MuteOn = MuteButton->down;
      WriteDspWord(DspAddrMute, Settings.MuteOn);
      break;
    case QLX_NOTIFY_DEMOD_DATA: DemodDataChanged(value, size, data); break;
    case QLX_NOTIFY_RECORD: RecordRequested(value, size, data); break;
    case QLX_NOTIFY_SCAN_MODE: ScanModeChanged(value); break;
    case QLX_NOTIFY_CLOSE:
      StopStreaming();
      Close();
      break;
    case QLX_NOTIFY_MINIMIZED: Minimized(value); break;
    case QLX_NOTIFY_CAPABILITIES: CapabilitiesChanged(size, data); break;
    default: break;
  }
  // Mute, recording requests and their settings change what the blocks do.
  if (!destroying && IsInstance(this)) PublishTransport();
  return 1;
}

void DemodPanel::PowerChanged(uint32_t value) {
  PowerOn = static_cast<int32_t>(value);
  if (value) {
    // Without running streams no block comes to re-apply the volume once
    // the receiver is ready (the demo receiver never has them): apply it
    // now, or the panel would stay disabled and silent.
    if (DemoReceiver || !StreamsOpen) {
      ApplyVolume(nullptr);
    } else {
      PublishVolume();
      Engine.PowerOnPending = 1;
    }
    return;
  }
  ApplyVolume(nullptr);
  const DWORD start = GetTickCount();
  while (Engine.PostState.load() != 0 && GetTickCount() - start < kPowerOffWaitMs) {
    ++PowerOffWaitRounds;
    ProcessPendingMessages(nullptr);
    // The pump may have dispatched the panel's own close message (the host
    // asked it to close just before): then the panel is gone and nothing of
    // it may be touched any more.
    if (!IsInstance(this)) return;
    if (Engine.PostState.load() != 0) Sleep(1);
  }
  const int16_t zero = 0;
  IfDisplay->SetSamples16(&zero, 1, 1);
}

void DemodPanel::OtherPluginStopped(uint32_t value, int32_t size, void* data) {
  // A closing panel has let go of the receiver; taking it back would open
  // the DSP again under a panel about to go.
  if (state & KQSTATE_CLOSING) return;
  if ((value & 0xFF00) != 0x400) return;
  if (data) {
    const char* senderName = static_cast<const char*>(data);
    const size_t length = size > 0 ? strnlen(senderName, static_cast<size_t>(size)) : std::strlen(senderName);
    if (length == std::strlen(PluginName) && std::memcmp(senderName, PluginName, length) == 0) return;
  }
  // Another demodulator let go of the receiver's DSP: take it back. The
  // demo receiver has no DSP to take.
  if (!DemoReceiver) StartStreaming();
}

void DemodPanel::FrequencyChanged(uint32_t value) {
  // The raw 32-bit value is compared on purpose: a value in tens of Hz
  // never equals the stored frequency, so it is applied each time.
  if (TunedFrequency == value) return;
  TunedFrequency = static_cast<uint64_t>(UnpackFrequency(value));
  if (Scanning) {
    if (StartMode == kStartPci) {
      if (Engine.SpectrumLength < kIfBlockSamples)
        WriteDspWord(DspAddrScanSkip, static_cast<int32_t>(kIfBlockSamples - Engine.SpectrumLength));
      Engine.RestartDspInput();
    } else {
      // The time first: the stream thread reads it once it sees the flag.
      Engine.RetuneTime = KQCPUInfo_GetTimer();
      Engine.ScanBlockValid = 0;
      Engine.ScanAwaitingMarker = 1;
      WriteDspWord(DspAddrMailbox, 1);
    }
    Engine.DisplayFill = 0;
  }
  Engine.SpectrumFill = 0;
  if (Engine.OwfFile && RecordButton->down)
    Engine.OwfFile->AddMarker(kOwfFrequencyMarkers, static_cast<uint32_t>(TunedFrequency));
}

void DemodPanel::SquelchChanged(uint32_t value, int32_t size, void* data) {
  if (size != static_cast<int32_t>(sizeof(SQUELCHPARAMS)) || !data || Settings.ModeId != kModeFm) return;
  SquelchButton->SetDown((value & QLX_SQUELCH_THRESHOLD) != 0);
  if (SquelchButton->down) SquelchEdit->SetValue(static_cast<const SQUELCHPARAMS*>(data)->Threshold);
  SQUELCHPARAMS params{};
  SquelchQuery(&params);
  const int32_t level = static_cast<int32_t>(SquelchEdit->value);
  Settings.FmSquelchOn[0] = SquelchButton->down;
  Settings.FmSquelchLevel[0] = level;
  WriteDspWord(DspAddrAfSquelch, SquelchButton->down ? level * 81 : 0);
}

void DemodPanel::SpectrumRequested(uint32_t value, int32_t size, void* data) {
  if (data || size != 0 || value == 0) return;  // a relayed spectrum, not a request
  KQFFT2Float_BufferSize(&SpectrumFft, SpectrumLengthFor(value));
  Engine.SpectrumLength = SpectrumFft.length;
  WriteDspWord(DspAddrBlockSize, static_cast<int32_t>(Engine.SpectrumLength));
}

void DemodPanel::DemodDataChanged(uint32_t value, int32_t size, void* data) {
  if (value != 0 && value != 2) return;
  if (value == 0) {
    AudioFilterButton->SetDown(0);
  } else {
    AudioFilterButton->SetDown(1);
    int32_t words[3] = {};
    const int32_t count = data ? (size > 11 ? 3 : size > 7 ? 2 : size > 3 ? 1 : 0) : 0;
    if (count) std::memcpy(words, data, static_cast<size_t>(count) * sizeof(int32_t));
    if (count >= 1) {
      if (words[0]) {
        SetupWindow->bandPassButton->SetDown(1);
        SetupWindow->cutOffLowEdit->SetValue(words[0]);
      } else {
        SetupWindow->lowPassButton->SetDown(1);
      }
    }
    if (count >= 2 && words[1]) SetupWindow->cutOffHighEdit->SetValue(words[1]);
    if (count >= 3) SetupWindow->deemphasisEdit->SetValue(words[2]);
    SetupWindow->ApplyAudioFilter(nullptr);
  }
  Settings.AudioFilterSettings[Settings.ModeId].FilterOn = AudioFilterButton->down;
  SetupWindow->filterOnButton->SetDown(AudioFilterButton->down);
  DesignAudioFir(Engine.AudioFir.cutOffHigh);
}

void DemodPanel::RecordRequested(uint32_t value, int32_t size, void* data) {
  const int32_t signal = static_cast<int32_t>(value);
  auto* params = static_cast<RECORDINGPARAMS*>(data);
  const bool whole = params && size >= static_cast<int32_t>(sizeof(RECORDINGPARAMS));
  if (signal == QLX_RECORDING_OFF && params && size != 0) {
    // A query: answered only into a buffer that holds the whole record.
    if (!whole) return;
    std::memcpy(params->Path, Settings.RecordFileName, sizeof params->Path);
    params->Path[sizeof params->Path - 1] = '\0';
    params->WriteMode = Settings.WriteMode == 0 || Settings.WriteMode == 1 ? Settings.WriteMode : 2;
    params->PauseBelowSquelch = Settings.PauseBelowSquelch;
    params->StopSizeKiB = static_cast<int32_t>(RecordStopSize);
    return;
  }
  if (signal != QLX_RECORDING_IF && signal != QLX_RECORDING_AUDIO) {
    StopRecording(StopButton);
    return;
  }
  if (!whole) return;  // a start needs the whole record
  // A running playback ends too: its file would be lost under the new one.
  if (RecordButton->down || PlayButton->down) StopRecording(StopButton);
  std::memcpy(Settings.RecordFileName, params->Path, sizeof Settings.RecordFileName);
  Settings.RecordFileName[sizeof Settings.RecordFileName - 1] = '\0';
  switch (params->WriteMode) {
    case 0:
      Settings.WriteMode = 0;
      SetupWindow->overwriteBox->SetChecked(1);
      break;
    case 1:
      Settings.WriteMode = 1;
      SetupWindow->appendBox->SetChecked(1);
      RecordSplitSize = static_cast<uint32_t>(params->SplitSizeKiB);
      break;
    case 2:
      Settings.WriteMode = 2;
      SetupWindow->autoIncrementBox->SetChecked(1);
      break;
    default: break;
  }
  Settings.PauseBelowSquelch = params->PauseBelowSquelch;
  if (!RecordButton->down) {
    IfButton->SetDown(signal == QLX_RECORDING_IF);
    FixRecordingExtension(nullptr);
    RecordButton->SetDown(1);
    StartRecording(RecordButton);  // the host hears of the recording it asked for
  }
  RecordStopSize = static_cast<uint32_t>(params->StopSizeKiB);
}

void DemodPanel::ScanModeChanged(uint32_t value) {
  Scanning = static_cast<int32_t>(value);
  const int16_t zero = 0;
  if (!Scanning) {
    IfDisplay->Enable(true);
    WriteDspWord(DspAddrScanSkip, 0);
    {
      // The DSP's input changes back: raised under the lock, as every raise
      // of the panel's, and taken by the next write of the control word.
      std::lock_guard lock(Engine.Lock);
      Engine.FilterUpdatePending = 1;
    }
    // The recording starts again, with Scanning already 0: the block thread
    // reads that field, and must not see it rise and fall around the
    // restart (the blocks meanwhile would be dropped, the recording's first
    // ones among them). The rest of this handler writes the control word
    // and enables the controls for the ended scan anyway.
    if (RecordButton->down) {
      StopRecording(nullptr);
      RecordButton->SetDown(1);
      StartRecording(nullptr);
    }
  } else {
    IfDisplay->SetSamples16(&zero, 1, 1);
    IfDisplay->Enable(false);
    if (PlayButton->down) StopRecording(nullptr);
    Engine.RetuneTime = KQCPUInfo_GetTimer();
    Engine.ScanBlockValid = 0;
    Engine.ScanAwaitingMarker = 1;
  }
  Engine.DisplayFill = 0;
  Engine.SpectrumFill = 0;
  Engine.SetDspControlWord(Engine.ControlWord);  // takes a restart raised above
  ApplyVolume(nullptr);
  TakeNotchButton();
  OnNotchEdit(nullptr, 0.0);
  UpdateRecordingControls();
}

void DemodPanel::Minimized(uint32_t value) {
  if (value) {
    SetupWasShown = SetupWindow->IsVisibleInTree();
    if (SetupWasShown) SetupWindow->Show(SW_MINIMIZE);
    MinimizeToolWindows(true);
    Show(SW_HIDE);
  } else {
    if (SetupWasShown) SetupWindow->Show(SW_SHOW);
    MinimizeToolWindows(false);
    Show(SW_SHOW);
  }
}

void DemodPanel::CapabilitiesChanged(int32_t size, void* data) {
  if (state & KQSTATE_CLOSING) return;  // a dying panel allocates nothing new
  // The block is taken only when it fits the size the host gave with it.
  const auto* block = static_cast<const RADIODEVCAPS*>(data);
  if (!block || size < static_cast<int32_t>(QLX_CAPS_HEADER_SIZE) || block->Size > static_cast<uint32_t>(size)) return;
  RADIODEVCAPS* copy = CopyHostRecord(block);
  if (!copy) return;
  FreeHostRecord(HostRecord);
  HostRecord = copy;
}
