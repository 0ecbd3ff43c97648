// Construction, destruction, the full refresh and the focus of a panel.
#include "DemodPanel.h"

#include <cstring>

#include "FormatNumber.h"
#include "HostRecord.h"
#include "InstanceList.h"
#include "KQ_AudioWave.h"
#include "KQ_MessagePump.h"
#include "PluginName.h"
#include "SettingsFile.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"

namespace {

constexpr char kDemoSerial[] = "**DEMO**";

// The serial text of a host record as a terminated string (the field has no
// terminator when full); empty without a record.
void SerialText(const RADIODEVCAPS* record, char (&out)[sizeof(RADIODEVCAPS::Serial) + 1]) {
  std::memset(out, 0, sizeof out);
  if (record) std::memcpy(out, record->Serial, sizeof record->Serial);
}

void DspCallback(void* engine, RadioDspClient*) { static_cast<BlockEngine*>(engine)->ProcessBlock(engine); }
void StreamCallback(void* engine, RadioDspClient*) { static_cast<BlockEngine*>(engine)->ProcessStreamBlock(); }

}  // namespace

DemodPanel::DemodPanel(int32_t hostHandle, RADIODEVCAPS* record, QLXCALLBACK callback, uint32_t* notifyMask,
                       int32_t startMode, int32_t /*dspFlag*/)
    : KQ_Window(nullptr, 100, 100, 476, 276, false, 0) {
  // Members and signal-processing objects (steps 2 to 10).
  for (KQString* text : {&ConfigPath, &FreqText, &FreqTextFine, &TextBuffer, &PluginFolder}) KQString_Construct(text);
  char serial[sizeof(RADIODEVCAPS::Serial) + 1];
  SerialText(record, serial);
  DemoReceiver = std::strcmp(serial, kDemoSerial) == 0;
  StreamTimer.callback.Set(&DemodPanel::StreamTimerTick, this);
  font.SetFaceName("Arial");
  KQFFT2Float_Construct(&SpectrumFft);
  KQFFT_WindowType(&SpectrumFft, KQFFT_WINDOW_HANN);
  KQFFT2Float_BufferSize(&SpectrumFft, 3072);
  Engine.SpectrumLength = SpectrumFft.length;
  RemoveStyle(KQWS_QUITONDESTROY);
  AddStyle(KQWS_RESIZEBUFFER);
  KQNotchFilter2_Construct(&IfNotch);
  IfNotch.samplingRate = 48000.0f;

  // Host link (step 11): from here on every query can reach the host.
  HostLinkOpen = 1;
  HostHandle = hostHandle;
  HostCallback = callback;
  if (notifyMask) *notifyMask = kPanelNotifyMask;
  HostRecord = CopyHostRecord(record);
  HostSerial(serial);

  // Caption, key, folder and settings (steps 12 to 15).
  KQString_Set_String(&TextBuffer, PluginName);
  FormatNumber(&TextBuffer, " - %s", serial);
  SetText(TextBuffer.text);
  StartMode = startMode;
  SerialKey = ::SerialKey(serial);
  KQString_Set_FromRegistry(&PluginFolder, HKEY_LOCAL_MACHINE, "Software\\QLX", "SearchPath");
  KQString_Add_String(&PluginFolder, "\\");
  LoadSettings(&Settings, PluginFolder.text, SerialKey, &ConfigPath);

  CreateControls();  // step 16

  // Sound streams and the setup dialog (steps 17 to 19).
  if (StartMode == kStartUsb) {
    Engine.UsbAudio = new KQ_AudioWave(1, 16, 16000, KQ_AudioWave::kOutput);
    Engine.UsbAudio->SetOutputBufferSize(512);
    Engine.UsbAudio->SetOutputBufferCount(32);
  }
  Engine.SecondaryAudio = new KQ_AudioWave(1, 16, 16000, KQ_AudioWave::kOutput);
  SetupWindow = new SetupDialog(this);
  LoadFilterControls();

  // What the host knows already (step 20).
  Squelched = SendToHost(QLX_CMD_GET_SETTING, QLX_GET_SQUELCHED, 0, nullptr);
  TunedFrequency = static_cast<uint64_t>(
      UnpackFrequency(static_cast<uint32_t>(SendToHost(QLX_CMD_GET_SETTING, QLX_GET_FREQUENCY, 0, nullptr))));
  PowerOn = SendToHost(QLX_CMD_GET_SETTING, QLX_GET_POWER, 0, nullptr);
  Scanning = SendToHost(QLX_CMD_GET_SETTING, QLX_GET_SCAN_MODE, 0, nullptr);
  AfcOn = SendToHost(QLX_CMD_GET_SETTING, QLX_GET_AFC, 0, nullptr);

  ApiClient.dspCallback.Set(&DspCallback, &Engine);  // step 21
  ApiClient.streamCallback.Set(&StreamCallback, &Engine);

  // The receiver (step 22): the demo receiver has nothing to open.
  if (!DemoReceiver && StartStreaming() < 0) return;

  Show(SW_SHOW);  // step 23
  if (handle) BringWindowToTop(handle);
  Built = 1;

  if (DemoReceiver) {  // step 24
    RefreshControls();
    // The host learns of the panel only once the start returns, and drops
    // what the refresh told it (mode, filter, SAGC): the first block's
    // message refreshes again, so that the receiver takes them.
    Engine.RefreshPending = 1;
    StreamTimer.SetInterval(10);
    StreamTimer.Start();
  } else if (StartMode == kStartUsb) {
    StreamTimer.SetInterval(1000);
    StreamTimer.Start();
  }
}

DemodPanel::~DemodPanel() {
  // A close message dispatched by the pumps below must not delete the panel
  // a second time.
  destroying = true;
  CloseToolWindows();
  if (Built) {
    if (DemoReceiver || StartMode == kStartUsb) StreamTimer.Stop();
    StopRecording(nullptr);
    StopStreaming();
  }
  if (SetupWindow) {
    SetupWindow->Close();
    ProcessPendingMessages(nullptr);
    SetupWindow = nullptr;
  }
  // A panel that never started still made its streams; they go either way.
  delete Engine.UsbAudio;
  Engine.UsbAudio = nullptr;
  delete Engine.SecondaryAudio;
  Engine.SecondaryAudio = nullptr;
  if (Built) {
    Settings.LoopPlayback = LoopButton->down;
    SaveSettings(Settings, ConfigPath.text, SerialKey);
  }
  FreeHostRecord(HostRecord);
  HostRecord = nullptr;
  KQFFT_Destruct(&SpectrumFft, 0);
  KQNotchFilter2_Destruct(&IfNotch, 0);
  if (HostLinkOpen) SendToHost(QLX_CMD_CLOSED, 0, sizeof PluginName, PluginName);
  RemoveInstance(this);
  for (KQString* text : {&PluginFolder, &TextBuffer, &FreqTextFine, &FreqText, &ConfigPath}) KQString_Destruct(text, 0);
}

bool DemodPanel::Started() const { return Built.load() != 0; }

void DemodPanel::HostSerial(char (&out)[sizeof(RADIODEVCAPS::Serial) + 1]) const { SerialText(HostRecord, out); }

void DemodPanel::RefreshControls() {
  DesignAudioFir(7999.0f);
  ApplyModeRow(RowOfModeId(Settings.ModeId), true);
  UpdateRecordingControls();
  Settings.MuteOn = MuteButton->down;
  WriteDspWord(DspAddrMute, Settings.MuteOn);
  TakeNotchButton();
  OnNotchEdit(nullptr, 0.0);
  OnBlankerButton(nullptr);
  ZoomIfDisplay(nullptr);
  Engine.SetDspControlWord(Engine.ControlWord);
  ApplyVolume(VolumeEdit);
  WriteDspWord(DspAddrBlockSize, static_cast<int32_t>(Engine.SpectrumLength));
}

int DemodPanel::SetFocused(int flag) {
  KQ_Window::SetFocused(flag);
  if (flag && handle) {
    // The host's window that holds the docked panel keeps the keyboard;
    // with fewer parents there is no such window and the focus stays.
    HWND target = handle;
    for (int step = 0; step < 3 && target; ++step) target = GetParent(target);
    if (target) SetFocus(target);
  }
  return flag;
}
