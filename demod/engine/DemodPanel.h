#pragma once
// The plug-in's window and engine for one receiver: made by qlxPluginStart,
// its window handle is the plug-in handle the host docks into its
// "Demodulator" area. It owns the receiver's settings, the API client, the
// signal-processing objects, the controls, the IF display, the sound streams,
// the recording files and the tool windows, and is the context of every
// engine callback.
//
// Its operations live in files named for their concern: construction and
// lifecycle (DemodPanel.cpp), the controls' layout (DemodPanelLayout.cpp),
// the host link (DemodPanelHostLink.cpp), the control handlers
// (DemodPanelControls.cpp), the DSP parameter words (DemodPanelDspWords.cpp),
// the coefficient banks (DemodPanelBanks.cpp), the IF display's zoom and
// hooks (DemodPanelIfDisplay.cpp), streaming and blocks (DemodPanelStreaming.cpp),
// the window's messages (DemodPanelMessages.cpp), recording and playback
// control (DemodPanelRecording.cpp), their blocks (DemodPanelRecordBlocks.cpp)
// and their read-outs (DemodPanelRecordReadouts.cpp).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "BlockPacer.h"
#include "K751Client.h"
#include "KQFFT2Float.h"
#include "KQFIR.h"
#include "KQNotchFilter2.h"
#include "KQPitchShift1616.h"
#include "KQResampler32.h"
#include "KQ_Button.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_Slider.h"
#include "KQ_Timer.h"
#include "KQ_Window.h"
#include "ModeTable.h"
#include "SettingsRecord.h"
#include "TestGenerator.h"
#include "TransportState.h"
#include "qlx.h"

class KQ_AudioWave;
class KQ_OwfFile;
class KQ_RiffWaveFile;
class SetupDialog;
class SignalDisplay;
class StudyWindow;
class TestWindow;

// Start modes: the receiver's interface kind.
constexpr int32_t kStartPci = 25;
constexpr int32_t kStartSerial = 26;
constexpr int32_t kStartUsb = 27;

// The notification mask a panel gives the host: withholds the code groups
// 0x00xx, 0x02xx (memory events), 0x04xx to 0x07xx and 0x14xx to 0x1Fxx.
constexpr uint32_t kPanelNotifyMask = 0xFFF000F5;

// Bits of the host record's feature word that say the demodulator runs.
constexpr uint32_t kDemodFeatureBits = 0x14040000;

// IF samples per block (16 ms at 48,000 Hz).
constexpr uint32_t kIfBlockSamples = 768;
constexpr uint32_t kSnapshotSamples = 4096;

// The FFT length that gives an audio spectrum resolution nearest to the
// request (Hz per bin); 0 for a request of 0.
uint32_t SpectrumLengthFor(uint32_t resolution);

class DemodPanel : public KQ_Window {
 public:
  DemodPanel(int32_t hostHandle, RADIODEVCAPS* record, QLXCALLBACK callback, uint32_t* notifyMask, int32_t startMode,
             int32_t dspFlag);
  ~DemodPanel() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int SetFocused(int flag) override;

  // --- lifecycle ---
  void RefreshControls();

  // --- host link ---
  int32_t SendToHost(int32_t code, uint32_t value, int32_t size, void* data);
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
  void SetDspControlWord(uint32_t selection);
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
  // Block thread, once per block: a designed filter's taps go to the bank
  // the DSP does not read, then the DSP is switched to it.
  void HandOverBanks();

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

  // --- streaming and blocks ---
  int32_t StartStreaming();
  void StopStreaming();
  void ProcessBlock(void* block);
  void ProcessStreamBlock();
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
  // USB and serial receivers hand over mono audio, also in ISB.
  bool HandsMonoAudio() const;
  // A 64 kHz IF file's 1,024 samples (in wide, room for 3,072) to the 768 of
  // the IF block.
  void ConvertWideIf(int16_t* wide, int16_t* ifBlock);
  void WritePlaybackRing(const int16_t* block, uint32_t count);
  // The controls' state for the blocks (transport:: bits): the panel's
  // thread publishes it from the buttons and settings; PublishTransport
  // runs after each of its changes to them and before each block of the
  // demo receiver. Transport() is what a block reads: on the panel's own
  // thread it publishes first, on the block thread it only reads.
  std::atomic<uint32_t> TransportBits{0};
  uint32_t PublishTransport();
  uint32_t Transport();
  bool TransportHas(uint32_t bit) { return (Transport() & bit) != 0; }
  // The thread that made the panel: its window's and the host's.
  DWORD PanelThread = GetCurrentThreadId();
  // The block side ended the recording or playback (a failed write, the end
  // of a file) and no longer uses the file; the panel's thread stops it.
  std::atomic<int32_t> FileEnded{0};
  // Set with FileEnded by the block thread when a recording's write did not
  // reach the file; the panel's thread clears it when it tells the user.
  std::atomic<int32_t> RecordWriteFailed{0};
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
  int32_t DemodKind = 0, HostMode = 0;
  SignalDisplay* IfDisplay = nullptr;
  uint32_t DisplayBlock = 1536;
  // Samples gathered for the display and the spectrum: the block thread adds,
  // the panel's thread resets.
  std::atomic<uint32_t> DisplayFill{0};
  KQFFT2Float SpectrumFft{};
  uint32_t SpectrumLength = 0;
  std::atomic<uint32_t> SpectrumFill{0};
  int32_t PassbandDrag = 0;
  KQString FreqText{}, FreqTextFine{};
  int32_t FilterBusy = 0;
  KQNotchFilter2 IfNotch{};
  KQ_Button *SkipBackButton = nullptr, *StopButton = nullptr, *PauseButton = nullptr, *PlayButton = nullptr,
            *SkipForwardButton = nullptr, *RecordButton = nullptr, *IfButton = nullptr, *LoopButton = nullptr;
  KQ_Label *TimeLabel = nullptr, *SizeLabel = nullptr;
  KQ_Slider* PositionSlider = nullptr;
  uint32_t RecordStopSize = 0, RecordSplitSize = 0;
  // The open recording or playback file (one of the two at most): the
  // panel's thread alone sets and clears them, under PanelLock; the block
  // thread reads them and uses the file under PanelLock.
  KQ_RiffWaveFile* WaveFile = nullptr;
  KQ_OwfFile* OwfFile = nullptr;
  KQFIR1616 PlaybackHighPass{};
  KQPitchShift1616 PlaybackPitchShift{};
  KQFIR1616 PlaybackLowPass{};
  // The DSP's input changed: the next ring write goes in twice and the
  // control word restarts the filters. Set by the panel's thread, taken by
  // whichever writes the control word.
  std::atomic<int32_t> FilterUpdatePending{0};
  // The next playback ring slot: the panel's thread resets it when a
  // playback opens, the block thread moves it.
  std::atomic<uint32_t> PlaybackRingPos{0};
  // Blocks were dropped (power off) while the DSP went on reading its
  // playback ring: the next ring write restarts it. The block side alone
  // sets and takes it.
  std::atomic<int32_t> PlaybackRingBehind{0};
  double PlaybackPosition = 0.0;
  uint8_t RecordingBusy = 0, StopRequested = 0;
  TestWindow* ActiveTestWindow = nullptr;
  float AmDepth = 0.0f, FrequencyError = 0.0f;
  int32_t FmDeviation = 0;
  StudyWindow* ActiveStudyWindow = nullptr;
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
  // Set by the panel's thread at power on, cleared by the block thread once
  // the volume went out.
  std::atomic<int32_t> PowerOnPending{0};
  KQ_Button* MuteButton = nullptr;
  // Written by the panel's thread (the host's notification), read by the
  // block thread.
  std::atomic<int32_t> Squelched{0};
  KQ_Button *ZoomInButton = nullptr, *ZoomOutButton = nullptr;
  uint32_t SerialKey = 0;
  int32_t StartMode = 0;
  int32_t HostHandle = 0;
  QLXCALLBACK HostCallback = nullptr;
  RADIODEVCAPS* HostRecord = nullptr;
  int32_t HostLinkOpen = 0;
  // Written by the panel's thread (the host's notifications), read by the
  // block thread.
  std::atomic<int32_t> PowerOn{0}, Scanning{0};
  // A USB scan's retune: the panel's thread stores RetuneTime, then raises
  // ScanAwaitingMarker (so the stream thread never sees a new wait with an
  // old time); the stream thread ends the wait and marks the fresh block,
  // which AnnounceBlock uses up.
  std::atomic<int32_t> ScanAwaitingMarker{0}, ScanBlockValid{0};
  std::atomic<uint64_t> RetuneTime{0};
  int32_t AfcOn = 0;
  int32_t FreqErrorCountdown = 0;
  int32_t DemoReceiver = 0;
  KQ_Timer StreamTimer;
  // Panel's thread: the demo receiver's blocks at 16 ms of the clock (in
  // microseconds), at most four per tick.
  BlockPacer DemoPacer{16000, 4};
  int32_t IfCentre = 12000, IfShiftWord = 0, PassbandOffset = 0;
  uint64_t TunedFrequency = 0;
  std::atomic<int32_t> PostState{0};
  K751Client ApiClient;
  uint8_t StreamBlock[2048] = {};
  int32_t StreamFill = 0, Synced = 0;
  KQ_AudioWave *UsbAudio = nullptr, *SecondaryAudio = nullptr;
  // The secondary stream as the block thread reaches it, null while the
  // panel's thread stops, configures or starts it, and the choice it carries
  // (1 IF, 2 audio). Written by the panel's thread under PanelLock; the
  // block thread reads them, and takes the stream under PanelLock.
  std::atomic<KQ_AudioWave*> SecondaryLive{nullptr};
  std::atomic<int32_t> SecondaryChoice{0};
  // Set by the block thread, under PanelLock, when it takes the stream, and
  // cleared once it has queued its buffer (no lock held meanwhile); the
  // panel's thread waits for it to clear after a withdrawal.
  std::atomic<int32_t> SecondaryInUse{0};
  void WithdrawSecondaryOutput();
  void HandBackSecondaryOutput(int32_t choice);
  KQResampler32 SecondaryResampler{};
  KQFIR1616 IfFir{};
  int32_t IfTaps[192] = {};
  int32_t IfBankCountdown = 0;
  std::atomic<uint8_t> IfBankPending{0};
  uint8_t IfBank = 0;
  int32_t AgcAttackWord = -1, AgcDecayWord = -1;
  uint32_t AgcMaxGainWord = 0xFFFFFFFF;
  KQFIR1616 AudioFir{};
  int32_t AudioTaps[128] = {};
  int32_t AudioBankCountdown = 0;
  std::atomic<uint8_t> AudioBankPending{0};
  uint8_t AudioBank = 0;
  int16_t Snapshot[kSnapshotSamples] = {};
  uint32_t ControlWord = 12;
  std::vector<int16_t> ProbeBuffers[8];
  float GeneratorPhase = 0.0f;
  KQString TextBuffer{};
  KQString PluginFolder{};
  int32_t Built = 0;
  // Set by the stream thread at synchronisation (or the panel's thread),
  // cleared by the message handler.
  std::atomic<int32_t> RefreshPending{0};
  int32_t StreamsOpen = 0;
  // Panel's thread only: the USB program was booted and has not yet
  // reported its block size (the watchdog looks again), since BootStartTick.
  int32_t ProgramBooting = 0;
  DWORD BootStartTick = 0;

  // --- the block engine: the stages of a block (DemodPanelBlocks.cpp), the
  // USB byte stream and its watchdog (DemodPanelUsbStream.cpp), the
  // secondary output (SecondaryOutput.cpp) ---
  // Hands count 16-bit mono samples at rate Hz to the secondary output.
  void QueueSecondaryOutput(const int16_t* samples, uint32_t count, uint32_t rate);
  void FillSecondaryOutput(KQ_AudioWave* out, const int16_t* samples, uint32_t count, uint32_t rate);
  // The DSP's probe channels as the receiver's second stream (USB).
  int StartProbeStream();
  void StopProbeStream();
  // The block side of recording and playback: the block's samples go to the
  // open file, or the file's samples replace them and go to the DSP's
  // playback ring. ifBlock holds the block's 768 IF samples; usbAudio a USB
  // or serial receiver's 256 audio samples (null on the others, whose audio
  // comes from the DSP's two-channel buffer). Returns the stream's bytes per
  // second (the message value), 0 without a file.
  WPARAM RecordPlayBlock(int16_t* ifBlock, int16_t* usbAudio);
  // The volume word alone (the block thread's half of ApplyVolume).
  void WriteVolumeWord();
  // The demo receiver's uniform noise of -16 .. 16.
  static void DemoNoise(int16_t* samples, uint32_t count);
  // One lock for what the block thread and the panel's thread both change
  // in more than one step: the Snapshot's scroll and copy, the probe
  // buffers' scroll and every read of them, the control word's computation
  // and write, the measurements, the recording file's hand-over and use,
  // and the secondary output's take against its withdrawal. Never held
  // across a wait on another thread or on a device (StreamingStop,
  // Streaming2Stop, DspClose, a sound stream's stop, start or queued
  // buffer, a box).
  std::recursive_mutex PanelLock;
  // Set by the block thread when the power-on volume went out: the message
  // handler enables the panel's windows (window work stays on its thread).
  std::atomic<int32_t> EnablePending{0};
  // Per-block working buffers: IF, the wide 64 kHz playback block, the
  // DSP's two-channel probe buffer, USB audio when no sound buffer is free.
  int16_t BlockIf[kIfBlockSamples] = {};
  int16_t BlockWide[3072] = {};
  int16_t BlockProbes[512] = {};
  int16_t ScratchAudio[256] = {};
  uint8_t StatusRecord[531] = {};

  // --- tool windows (DemodPanelToolWindows.cpp) ---
  // Closes the open tool windows first thing when the panel goes.
  void CloseToolWindows();
  // After a control changed: the structure window's caption, and after a
  // mode or SAGC change the test window's read-outs.
  void ToolWindowsAfterControl(bool modeChanged);
  void MinimizeToolWindows(bool minimized);
  // The message handler's frame: copy is the snapshot copy, count the IF
  // display's newest samples.
  void FeedToolWindows(const int16_t* copy, uint32_t count);
  // The generator's control-word bits, and its IF block (false when off).
  void GeneratorControlWord(const GeneratorSettings& g);
  bool GeneratorBlock(const GeneratorSettings& g, int16_t* ifBlock);
  // The test window's generator as the block side reads it.
  TestGenerator Generator;

 private:
  uint32_t ReadMailbox(void* block);
  void ApplyPowerOnVolume();
  void SplitStreamBlock(int16_t* audio);
  void ReadIfInput(void* block, uint32_t b);
  void ReadMeasurements();
  void FetchProbes(uint32_t b);
  void SortProbes(const int16_t* frames, uint32_t count);
  void ScrollProbe(uint32_t bit, const int16_t* samples, uint32_t count, uint32_t stride);
  void KeepSnapshot();
  void SendStreamStatus(int16_t* audio);
  bool ProbesWanted();
  bool SecondaryCarries(int32_t choice) const;
  int32_t BootedProgramStreams();
  void ScanHandshake();
  bool SyncBlockFound();
  // The scan's keep-alive WM_USER, when none is outstanding.
  void PostKeepAlive();
  bool UsbWatchdog();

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
  void DemoBlock(int16_t* ifBlock);
  void AnnounceBlock(WPARAM value);
  void FeedDisplays(const int16_t* copy);
  void SendAudioSpectrum(const int16_t* copy);
  int32_t SquelchQuery(SQUELCHPARAMS* params);
  int32_t CurrentModeRow() const;
  // The value a numeric edit's handler goes on with: snapped while its spin
  // is dragged; the edit's drag step follows the value.
  double SnapEdit(KQ_NumEdit* edit, double value, bool widthEdit);
  bool SideBand() const;
  void WriteAgcMaxGain(uint16_t word);
  void WriteAgcTime(uint32_t address, int32_t* cache, int32_t value);
  void WriteIfShiftWords(int32_t point, bool force);
  void WriteNotchWords();
  void WriteBlankerWord();
  // The designed filter's first half (sign-extended) for the block thread.
  void HandIfTaps();
  void HandAudioTaps(const int16_t* taps);
  void DesignAudioFilterView();
  void MarkerDragged(SignalDisplay* display, int32_t marker);
  int DrawCarrierLabel(SignalDisplay* display, int kind, int32_t marker, int x, int y);

  // Guards IfTaps and AudioTaps between the designer and the block thread.
  std::mutex TapsLock;
};
