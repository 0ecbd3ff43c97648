#pragma once
// The plug-in's window for one receiver: made by qlxPluginStart, its window
// handle is the plug-in handle the host docks into its "Demodulator" area.
// It owns the receiver's settings, the API client, the controls, the IF
// display, the host link, the read-outs and the tool windows, and one block
// engine (BlockEngine.h) that does the work of every block; it publishes
// to the engine what the blocks read (BlockEngineHost).
//
// Its operations live in files named for their concern: construction and
// lifecycle (DemodPanel.cpp), the controls' layout (DemodPanelLayout.cpp),
// the host link (DemodPanelHostLink.cpp), the control handlers
// (DemodPanelControls.cpp), the DSP parameter words (DemodPanelDspWords.cpp),
// the audio filter's design (DemodPanelBanks.cpp), the IF display's zoom and
// hooks (DemodPanelIfDisplay.cpp), the receiver's open and close and the
// stream timer (DemodPanelStreaming.cpp), the window's messages
// (DemodPanelMessages.cpp), recording and playback control
// (DemodPanelRecording.cpp) and their read-outs (DemodPanelRecordReadouts.cpp).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "BlockEngine.h"
#include "BlockEngineHost.h"
#include "BlockPacer.h"
#include "K751Client.h"
#include "KQFFT2Float.h"
#include "KQNotchFilter2.h"
#include "KQ_Button.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_Slider.h"
#include "KQ_Timer.h"
#include "KQ_Window.h"
#include "ModeTable.h"
#include "SettingsRecord.h"
#include "TransportState.h"
#include "qlx.h"

class SetupDialog;
class SignalDisplay;
class StudyWindow;
class TestWindow;

// The notification mask a panel gives the host: withholds the code groups
// 0x00xx, 0x02xx (memory events), 0x04xx to 0x07xx and 0x14xx to 0x1Fxx.
constexpr uint32_t kPanelNotifyMask = 0xFFF000F5;

// Bits of the host record's feature word that say the demodulator runs.
constexpr uint32_t kDemodFeatureBits = 0x14040000;

// The FFT length that gives an audio spectrum resolution nearest to the
// request (Hz per bin); 0 for a request of 0.
uint32_t SpectrumLengthFor(uint32_t resolution);

// Rounds of the power-off wait so far, each one pump of the queue: the count
// shows whether the wait stopped once the panel it waits for was gone. Only
// the host's thread (the one that notifies the panel) writes it.
extern uint32_t PowerOffWaitRounds;

class DemodPanel : public KQ_Window, public BlockEngineHost {
 public:
  DemodPanel(int32_t hostHandle, RADIODEVCAPS* record, QLXCALLBACK callback, uint32_t* notifyMask, int32_t startMode,
             int32_t dspFlag);
  ~DemodPanel() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int SetFocused(int flag) override;

  // --- lifecycle ---
  void RefreshControls();
  // The panel was built: its receiver opened and its window shows.
  bool Started() const;

  // --- host link ---
  int32_t SendToHost(int32_t code, uint32_t value, int32_t size, void* data) override;
  int32_t HandleHostNotify(int32_t hostHandle, int32_t code, uint32_t value, int32_t size, void* data);
  // Sends the capability record built from HostRecord, with the
  // demodulator's modes while running.
  void PublishCapabilities(bool running);
  // A fresh capability record (free with QlxFreeCaps); null without memory.
  RADIODEVCAPS* BuildCapabilities(bool running) const;

  // --- control handlers (sender null: no echo to the host) ---
  void SetDemodMode(KQ_Window* sender);
  // A mode change by row of the mode table: the settings record takes the
  // mode, then the mode buttons and the other views follow. tellHost: the
  // host hears the new mode (not when the change came from the host).
  void ApplyModeRow(int32_t row, bool tellHost);
  void ApplyIfFilter(int32_t bandwidth, int32_t notifyBandwidth, int32_t shift, int32_t notifyShift);
  void ApplyVolume(KQ_Window* sender);
  void SetSagcSpeed(KQ_Window* sender);
  void OnSquelchButton(KQ_Window* sender);
  void OnSquelchEdit(KQ_Window* sender, double value);
  void OnMuteButton(KQ_Window* sender);
  void OnAudioFilterButton(KQ_Window* sender);
  void OnNotchButton(KQ_Window* sender);
  void OnNotchEdit(KQ_Window* sender, double value);
  void OnBlankerButton(KQ_Window* sender);
  void OnThresholdEdit(KQ_Window* sender, double value);
  void OnVideoFilterButton(KQ_Window* sender);
  void OnVideoFilterEdit(KQ_Window* sender, double value);
  void OnIfBandwidthEdit(KQ_Window* sender, double value);
  void OnPresetButton(KQ_Window* sender);
  void OnIfShiftEdit(KQ_Window* sender, double value);
  void ResetIfShift(KQ_Window* sender);
  void OnRitEdit(KQ_Window* sender, double value);
  void OnRitButton(KQ_Window* sender);
  void OnVolumeEdit(KQ_Window* sender, double value);
  void ZoomIfDisplay(KQ_Window* sender);
  void ToggleSetup(KQ_Window* sender);
  void ToggleStudyWindow(KQ_Window* sender);
  void ToggleTestWindow(KQ_Window* sender);
  void DesignAudioFir(float cutOff);

  void UpdatePresetButtons();
  // The current mode's IF, AGC, gain, audio filter, presets and CW tone from
  // the default record (the setup dialog's "Restore default settings").
  void RestoreDefaults();

  // --- DSP parameter words ---
  void SetSagcReference(float referenceDb);
  void SetAgcAttack(float seconds);
  void SetAgcDecay(float seconds);
  void SetToneWords(int32_t hertz, int32_t sign);
  void SetIsbChannel();

  // --- IF display hooks (context: the panel) ---
  static uint32_t IfBandColor(void* panel, SignalDisplay* display, uint32_t band, uint32_t trace);
  static void OnIfMarkerDragged(void* panel, SignalDisplay* display, int32_t marker);
  static int DrawIfMarkerLabel(void* panel, SignalDisplay* display, int kind, int32_t marker, int x, int y);
  // The SAGC or the AF squelch group, by the current mode.
  void ShowSquelchGroup(bool fm);
  // NotchOn from the notch button; its labels and edits follow it.
  void TakeNotchButton();
  // The serial text of the host record copy, terminated; empty without one.
  void HostSerial(char (&out)[sizeof(RADIODEVCAPS::Serial) + 1]) const;

  // --- the receiver's streams ---
  int32_t StartStreaming();
  void StopStreaming();
  static void StreamTimerTick(void* panel, KQ_Timer* timer);

  // --- recording and playback ---
  void StartRecording(KQ_Window* sender);
  void StopRecording(KQ_Window* sender);
  void OpenPlayback(KQ_Window* sender);
  void SkipBack(KQ_Window* sender);
  void SkipForward(KQ_Window* sender);
  void FixRecordingExtension(KQ_Window* sender);
  void UpdateRecordingControls();
  // Expands a name template into out: #D the UTC date, #T the UTC time, #F
  // the frequency in MHz, #M the mode's name, #N the receiver's serial.
  void MakeRecordingName(const char* nameTemplate, KQString* out);
  // The message handler's part: slider seeks, size limits, time and size
  // read-outs, and the stop of a recording or playback the block side ended.
  void UpdateRecordingReadouts(WPARAM bytesPerSecond);
  // The controls' state for the blocks (transport:: bits): the panel's
  // thread publishes it from the buttons and settings; PublishTransport
  // runs after each of its changes to them and before each block of the
  // demo receiver. Transport() is what a block reads: on the panel's own
  // thread it publishes first, on the block thread it only reads.
  std::atomic<uint32_t> TransportBits{0};
  uint32_t PublishTransport();
  uint32_t Transport() override;
  // The thread that made the panel: its window's and the host's.
  DWORD PanelThread = GetCurrentThreadId();
  // The size read-out says why a recording stopped or did not start, until
  // the next recording's sizes replace it. Panel's thread only.
  void TellRecordingFailed(const char* why);
  // The probe stream of a streaming receiver, when the Study window wants
  // it (playback stops it, the end of a recording or playback restarts it).
  bool ProbeStreamWanted() const;

  // One DSP word through the client (skipped while no DSP is open).
  void WriteDspWord(uint32_t address, int32_t value);
  // A 32-bit value as two words, low word first.
  void WriteDspLong(uint32_t address, int32_t value);

  // --- fields, in their documented order ---
  SettingsRecord Settings{};
  KQString ConfigPath{};
  KQ_Button* ModeButtons[kModeRows] = {};
  int32_t HostMode = 0;
  SignalDisplay* IfDisplay = nullptr;
  KQFFT2Float SpectrumFft{};
  int32_t PassbandDrag = 0;
  KQString FreqText{}, FreqTextFine{};
  int32_t FilterBusy = 0;
  KQNotchFilter2 IfNotch{};
  KQ_Button *SkipBackButton = nullptr, *StopButton = nullptr, *PauseButton = nullptr, *PlayButton = nullptr,
            *SkipForwardButton = nullptr, *RecordButton = nullptr, *IfButton = nullptr, *LoopButton = nullptr;
  KQ_Label *TimeLabel = nullptr, *SizeLabel = nullptr;
  KQ_Slider* PositionSlider = nullptr;
  uint32_t RecordStopSize = 0, RecordSplitSize = 0;
  double PlaybackPosition = 0.0;
  uint8_t RecordingBusy = 0, StopRequested = 0;
  // The open tool windows: the panel's thread alone sets and clears them;
  // the block thread asks whether one is open (StudyWindowOpen,
  // TestWindowOpen).
  std::atomic<TestWindow*> ActiveTestWindow{nullptr};
  std::atomic<StudyWindow*> ActiveStudyWindow{nullptr};
  KQ_Button* StudyButton = nullptr;
  SetupDialog* SetupWindow = nullptr;
  int32_t SetupWasShown = 0;
  KQ_Button* NotchButton = nullptr;
  KQ_Label *NotchFreqLabel = nullptr, *NotchWidthLabel = nullptr;
  KQ_NumEdit *NotchFreqEdit = nullptr, *NotchWidthEdit = nullptr;
  KQ_Button* BlankerButton = nullptr;
  KQ_Label* ThresholdLabel = nullptr;
  KQ_NumEdit* ThresholdEdit = nullptr;
  KQ_Button* VideoFilterButton = nullptr;
  KQ_NumEdit* VideoFilterEdit = nullptr;
  KQ_NumEdit* IfBandwidthEdit = nullptr;
  KQ_Button* PresetButtons[15] = {};
  KQ_NumEdit* IfShiftEdit = nullptr;
  KQ_Label* RitLabel = nullptr;
  KQ_NumEdit* RitEdit = nullptr;
  KQ_Button* RitButton = nullptr;
  KQ_Label* SagcLabel = nullptr;
  KQ_Button* SagcButtons[4] = {};
  KQ_Label *SquelchLabel = nullptr, *NoiseLabel = nullptr;
  KQ_NumEdit *SquelchEdit = nullptr, *NoiseEdit = nullptr;
  KQ_Button* SquelchButton = nullptr;
  KQ_Button* AudioFilterButton = nullptr;
  KQ_NumEdit* VolumeEdit = nullptr;
  KQ_Button* MuteButton = nullptr;
  KQ_Button *ZoomInButton = nullptr, *ZoomOutButton = nullptr;
  uint32_t SerialKey = 0;
  int32_t HostHandle = 0;
  QLXCALLBACK HostCallback = nullptr;
  RADIODEVCAPS* HostRecord = nullptr;
  int32_t HostLinkOpen = 0;
  int32_t AfcOn = 0;
  KQ_Timer StreamTimer;
  // Panel's thread: the demo receiver's blocks at 16 ms of the clock (in
  // microseconds), at most four per tick.
  BlockPacer DemoPacer{16000, 4};
  int32_t IfCentre = 12000, IfShiftWord = 0, PassbandOffset = 0;
  uint64_t TunedFrequency = 0;
  K751Client ApiClient;
  // The block engine: the work of every block, on the block thread.
  BlockEngine Engine{*this, ApiClient};
  // The AGC words the DSP keeps, cached on the panel's thread.
  int32_t AgcAttackWord = -1, AgcDecayWord = -1;
  uint32_t AgcMaxGainWord = 0xFFFFFFFF;
  KQString TextBuffer{};
  KQString PluginFolder{};
  // Panel's thread only: the USB program was booted and has not yet
  // reported its block size (the watchdog looks again), since BootStartTick.
  int32_t ProgramBooting = 0;
  DWORD BootStartTick = 0;

  // --- tool windows (DemodPanelToolWindows.cpp) ---
  // Closes the open tool windows first thing when the panel goes.
  void CloseToolWindows();
  // Shows the setup, structure or signal-parameter window owned by the
  // host's top-level window, in front.
  void ShowToolWindow(KQ_Window* window);
  // After a control changed: the structure window's caption, and after a
  // mode or SAGC change the test window's read-outs.
  void ToolWindowsAfterControl(bool modeChanged);
  void MinimizeToolWindows(bool minimized);
  // The message handler's frame: copy is the snapshot copy, count the IF
  // display's newest samples.
  void FeedToolWindows(const int16_t* copy, uint32_t count);

  // --- what the engine asks of the window (BlockEngineHost) ---
  bool PostBlockMessage(WPARAM value) override;
  void RunBlockMessage(WPARAM value) override;
  bool IfDisplayBehind() override;
  bool StudyWindowOpen() const override { return ActiveStudyWindow.load() != nullptr; }
  bool TestWindowOpen() const override { return ActiveTestWindow.load() != nullptr; }
  void StopEndedFile() override;

 private:
  void CreateControls();
  void SetUpIfDisplay();
  void LoadFilterControls();
  void SendDemodData();
  void PowerChanged(uint32_t value);
  void FrequencyChanged(uint32_t value);
  void SquelchChanged(uint32_t value, int32_t size, void* data);
  void DemodDataChanged(uint32_t value, int32_t size, void* data);
  void RecordRequested(uint32_t value, int32_t size, void* data);
  void ScanModeChanged(uint32_t value);
  void Minimized(uint32_t value);
  void CapabilitiesChanged(int32_t size, void* data);
  void SpectrumRequested(uint32_t value, int32_t size, void* data);
  void OtherPluginStopped(uint32_t value, int32_t size, void* data);
  void FeedDisplays(const int16_t* copy);
  void SendAudioSpectrum(const int16_t* copy);
  int32_t SquelchQuery(SQUELCHPARAMS* params);
  int32_t CurrentModeRow() const;
  // The value a numeric edit's handler goes on with: snapped while its spin
  // is dragged; the edit's drag step follows the value.
  double SnapEdit(KQ_NumEdit* edit, double value, bool widthEdit);
  bool SideBand() const;
  // The volume's inputs from the controls and settings to the engine.
  void PublishVolume();
  void WriteAgcMaxGain(uint16_t word);
  void WriteAgcTime(uint32_t address, int32_t* cache, int32_t value);
  void WriteIfShiftWords(int32_t point, bool force);
  void WriteNotchWords();
  void WriteBlankerWord();
  void DesignAudioFilterView();
  void MarkerDragged(SignalDisplay* display, int32_t marker);
  int DrawCarrierLabel(SignalDisplay* display, int kind, int32_t marker, int x, int y);
  int32_t BootedProgramStreams();
  bool UsbWatchdog();
};
