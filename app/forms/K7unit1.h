#pragma once
// The main window: receiver start-up, the command line, the caption and the
// orderly end when the receiver cannot be had.
#include <cstdint>
#include <vector>

#include "ApplicationTitle.h"
#include "Help.h"
#include "K7Settings.h"
#include "ListFileNames.h"
#include "MemoryList.h"
#include "ModeNames.h"
#include "SMeterLevel.h"
#include "ScanSettings.h"
#include "Scanner.h"
#include "ScopeSweep.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "vcl/List.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/Timer.h"

class TApplicationEvents;
class TmyFreqGraph;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyLabel;
class TmySMeter;
class TmySmallTuningPad;
class TmyUpDown;
class TqdAlignEdit;
class TqdDateTimePanel;
class TqdKnob;
class TqdPanel;
class TqdSpeedButton;
class TSplashForm;
class TAboutForm;
class TDiscForm;

// The splash window while start-up runs (nullptr when there is none).
extern TSplashForm* SplashForm;

// The name other processes wait on until start-up is over.
constexpr const char* kStartEventName = "K751_START_EVENT";
// Posted to the main window: start the demodulator plug-in.
constexpr UINT WM_START_DEMODULATOR = WM_USER + 100;

struct TVfoRecord {
  int64_t Frequency = 0;
  int Mode = 0;
  int Bandwidth = 0;
  int IFShift = 0;
};

class TK7form : public TForm, private TScannerHost, private TSweepHost {
 public:
  explicit TK7form(TComponent* AOwner);
  ~TK7form() override;

  void WndProc(TMessage& Message) override;

  // Start-up members.
  AnsiString ReceiverSerialArg;
  int ReceiverIndexArg = -2;
  bool OpenFailed = false;
  bool StartDemodulatorPending = false;
  AnsiString DemodulatorName;
  AnsiString NetClientPluginName;
  AnsiString NetServerPluginName;
  bool ReportMissingDemodulator = true;
  bool DebugOverlay = false;
  bool RawLevelOverlay = false;
  bool SlaveMode = false;
  HWND MasterWindow = nullptr;
  UINT MasterMessage = 0;
  AnsiString AliasText;
  AnsiString MemoryFileName;
  // The settings' calibration file name, mode and volume as read (the name
  // as the user last chose it): kept when the receiver has dropped or
  // never been given them.
  AnsiString CalFileSetting;
  int ReadMode = 0, ReadVolume = 0;
  bool MemoryRecallEnabled = true;
  TVfoRecord Vfo[4];
  TVfoRecord* ActiveVFO = &Vfo[0];
  bool ListsCreated = false;
  // The record lists; each owns its records.
  TList Bands, AutoSteps, Exclusions, Memories;
  THotkeyInUse HotkeyInUse{};
  // A list file that exists but could not be read is never written over:
  // its channels or rows would be lost. The memory file's flag clears when
  // the user names another file or it is read.
  bool MemoryFileKept = false, AutoStepsFileKept = false, ExclusionsFileKept = false;
  // The start event was set by this start (once per start).
  bool StartEventSet = false;

  // Components, by their names.
  TmyK758* K7;
  TmyQLXserver* QLX;  // the plug-in host, bound to K7
  TMainMenu* MainMenu1;
  TMenuItem *File1, *Memoryfile1, *Calibrationfile1, *Exit1, *Debug1, *Options1, *Scanning1, *Autostepping1,
      *Stayontop1, *Printsetup1, *Plugins1, *Trunking1, *Demodulators1, *DSP1, *DF1, *Decoders1, *Modetools1,
      *Help1, *Help2, *About1;
  TApplicationEvents* ApplicationEvents1;
  // Control panel and its parts.
  TqdPanel *qdPanel1, *qdPanel3, *qdPanel4, *qdPanel5, *qdPanel6, *qdPanel7, *qdPanel9, *qdPanel10, *qdPanel11,
      *qdPanel12, *qdPanel13, *qdPanel14, *qdPanel15, *qdPanel17, *qdPanel19;
  // Spectrum scope: the scope panel, its compact strip, toolbar and plot panel.
  TqdPanel *qdPanel16, *qdPanel21, *qdPanel18, *qdPanel2;
  TmyFrequencyEdit *myFrequencyEdit1, *myFrequencyEdit2, *myFrequencyEdit3, *myFrequencyEdit4, *myFrequencyEdit5,
      *myFrequencyEdit6, *myFrequencyEdit7, *myFrequencyEdit8;
  TmyIntEdit *myIntEdit1, *myIntEdit2, *myIntEdit3, *myIntEdit4, *myIntEdit5, *myIntEdit6, *myIntEdit7, *myIntEdit8;
  TmyUpDown *myUpDown1, *myUpDown2, *myUpDown4, *myUpDown5, *myUpDown6, *myUpDown7, *myUpDown8, *myUpDown9,
      *myUpDown10, *myUpDown11, *myUpDown12, *myUpDown13, *myUpDown14, *myUpDown15, *myUpDown16, *myUpDown18,
      *myUpDown20;
  TqdAlignEdit *qdAlignEdit1, *qdAlignEdit2;
  TmyLabel *myLabel16, *myLabel18, *myLabel23, *myLabel24;
  TqdKnob* qdKnob1;
  TmySmallTuningPad* mySmallTuningPad1;
  TmySMeter* mySMeter;
  TqdDateTimePanel* qdDateTimePanel2;
  TmyFreqGraph* myFreqGraph1;
  TqdSpeedButton *VFObutton1, *VFObutton2, *VFObutton3, *VFObutton4;
  // Receiver controls.
  TqdSpeedButton *qdSpeedButton1, *qdSpeedButton2, *qdSpeedButton43, *qdSpeedButton4, *qdSpeedButton5,
      *qdSpeedButton6, *qdSpeedButton22, *qdSpeedButton8, *qdSpeedButton73, *qdSpeedButton74;
  // Tuning, steps and memories.
  TqdSpeedButton *qdSpeedButton9, *qdSpeedButton26, *qdSpeedButton27, *qdSpeedButton28, *qdSpeedButton29,
      *qdSpeedButton11, *qdSpeedButton12, *qdSpeedButton13, *qdSpeedButton14, *qdSpeedButton15, *qdSpeedButton25,
      *qdSpeedButton41, *qdSpeedButton42, *qdSpeedButton45, *qdSpeedButton46;
  // S-meter.
  TqdSpeedButton *qdSpeedButton16, *qdSpeedButton17, *qdSpeedButton18, *qdSpeedButton39, *qdSpeedButton77,
      *qdSpeedButton78, *qdSpeedButton79;
  // Scanner.
  TqdSpeedButton *qdSpeedButton3, *qdSpeedButton7, *qdSpeedButton10, *qdSpeedButton19, *qdSpeedButton20,
      *qdSpeedButton21, *qdSpeedButton23;
  // Spectrum scope and its layouts.
  TqdSpeedButton *qdSpeedButton24, *qdSpeedButton30, *qdSpeedButton31, *qdSpeedButton32, *qdSpeedButton33,
      *qdSpeedButton34, *qdSpeedButton35, *qdSpeedButton36, *qdSpeedButton37, *qdSpeedButton38, *qdSpeedButton40,
      *qdSpeedButton44, *qdSpeedButton47, *qdSpeedButton48, *qdSpeedButton49, *qdSpeedButton50, *qdSpeedButton51,
      *qdSpeedButton52, *qdSpeedButton53, *qdSpeedButton54, *qdSpeedButton55, *qdSpeedButton56, *qdSpeedButton57,
      *qdSpeedButton60, *qdSpeedButton69;
  // Compact strip.
  TqdSpeedButton *qdSpeedButton58, *qdSpeedButton59;
  TqdSpeedButton* ModeButtons[8];  // qdSpeedButton61..68
  TTimer *ConTimer, *ScrollTimer, *SquelchTimer, *MSMTimer;

  // Handlers.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void K7ChooseReceiver(TObject* Sender, RADIO_INFO* RadioInfos, int Count, int& Chosen);
  void K7Disconnect(TObject* Sender);
  void ConTimerTimer(TObject* Sender);
  void myFrequencyEdit1ValueChange(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void About1Click(TObject* Sender);
  // The service dialog, from the Debug menu command (or F5 while enabled).
  void Debug1Click(TObject* Sender);

  // Starts the named demodulator plug-in and docks its window into the
  // "Demodulator" panel; false (with a message) when it cannot be docked.
  bool StartDemodulator(const AnsiString& Name);
  // The docked demodulator's window and module (none when nothing is docked).
  HWND DockedWindow = nullptr;
  HINSTANCE DockedInstance = nullptr;

  // Plug-ins: loading them into their menus, and the menus' answers.
  void BuildPluginMenus();
  void CheckPluginItem(TMenuItem* Menu, const AnsiString& Name, bool State);
  void OnPlugin(TObject* Sender);
  void NewDemodulator(TObject* Sender);
  void QLXPluginLoad(TObject* Sender, AnsiString Name);
  void QLXStarted(TObject* Sender, AnsiString Name);
  void QLXClosed(TObject* Sender, AnsiString Name);
  void QLXStartDemodulator(TObject* Sender, AnsiString Name);

  // ---- Receiver controls and the S-meter ------------------------------------
  // The AFC state to restore when a scan or sweep ends.
  bool RememberedAFC = false;
  // When tune-to-peak switches AFC off again (tick count; 0 = none).
  DWORD TuneToPeakDeadline = 0;
  // The S-meter's measurements; Reset() restarts the averaging.
  smeter::History SMeterHistory;
  // The AGC correction the last measurement got (dB).
  double LastCorrection = 0;
  DWORD LastSMeterTick = 0;
  // The heartbeat's re-entry guard.
  bool ScanBusy = false;

  void BindReceiverControls();
  void OnModePressed(TObject* Sender);
  void qdSpeedButton2Click(TObject* Sender);
  void qdSpeedButton58Click(TObject* Sender);
  void qdSpeedButton4Click(TObject* Sender);
  void myUpDown18Direction(TObject* Sender, int Val);
  void myIntEdit2ValueChange(TObject* Sender);
  void myIntEdit3ValueChange(TObject* Sender);
  void myUpDown4MiddleStart(TObject* Sender);
  void SquelchTimerTimer(TObject* Sender);
  void myUpDown4MiddleEnd(TObject* Sender);
  void qdSpeedButton8Click(TObject* Sender);
  void qdSpeedButton1Click(TObject* Sender);
  void myIntEdit6ValueChange(TObject* Sender);
  void qdSpeedButton59Click(TObject* Sender);
  void qdSpeedButton74Click(TObject* Sender);
  void qdSpeedButton73Click(TObject* Sender);
  void qdPanel1Resize(TObject* Sender);
  void K7ModeChanged(TObject* Sender);
  void OVAGCChange(TObject* Sender);
  void OVAttenChange(TObject* Sender);
  void OVSquelchChange(TObject* Sender);
  void OVIFGainChange(TObject* Sender);
  void OVPowerChange(TObject* Sender);
  void K7MuteChanged(TObject* Sender);
  void K7VolumeChanged(TObject* Sender);
  void K7DefeatChanged(TObject* Sender);
  void K7AfcChanged(TObject* Sender);
  void K7SignalChanged(TObject* Sender);
  void K7BandwidthChanged(TObject* Sender);
  void K7IFShiftChanged(TObject* Sender);
  // The plug-ins' disable flags.
  void QLXDisable(TObject* Sender);
  // The heartbeat: one audio-spectrum block from the demodulator.
  void K7AudioSS_15Hz(TObject* Sender, DWORD bw, const float* ss, DWORD Count);
  void UpdateSMeter(DWORD bw, const float* values, int count) override;
  double CorrectLevel(double x) override;
  void qdSpeedButton16Click(TObject* Sender);
  void qdSpeedButton79Click(TObject* Sender);
  void qdSpeedButton77Click(TObject* Sender);
  void mySMeterDebugString(TObject* Sender, int Index, AnsiString& Text, TFont* Font);
  // The S-meter's unit, display and averaging from and into the settings.
  void ApplySMeterSettings(const TK7Settings& Settings);
  void StoreSMeterSettings(TK7Settings& Settings);
  // Switches AFC off once a tune-to-peak has run its time.
  void TuneToPeakTimeout();
  // A message to the master program, in slave mode only.
  void PostToMaster(UINT Msg, WPARAM W, LPARAM L) override;
  // ---- end of receiver controls and the S-meter -----------------------------

  // ---- Tuning, steps, VFOs and the memory keys (Tuning.cpp) ----
  void myFrequencyEdit7ValueChange(TObject* Sender);
  void myFrequencyEdit1Enter(TObject* Sender);
  void qdKnob1UpDown(TObject* Sender, bool Direction, TShiftState State);
  void qdKnob1MouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
  void qdKnob1KeyMessage(TObject* Sender, TMessage& Msg, bool& Handled);
  void myUpDown5Direction(TObject* Sender, int Val);
  void qdSpeedButton28Click(TObject* Sender);  // step right
  void qdSpeedButton29Click(TObject* Sender);  // step left
  void qdSpeedButton27Click(TObject* Sender);  // 10 steps right
  void qdSpeedButton26Click(TObject* Sender);  // 10 steps left
  void myUpDown1Direction(TObject* Sender, int Val);
  void mySmallTuningPad1StepNotify(TObject* Sender, int Step);
  void qdSpeedButton9Click(TObject* Sender);  // auto stepping
  void OVFreqChange(TObject* Sender);
  void VFObutton1Click(TObject* Sender);
  void K7K7FreqChanging(TObject* Sender, int64_t& Frequency);
  void qdSpeedButton13AutoRepeat(TObject* Sender);  // previous memory
  void qdSpeedButton14AutoRepeat(TObject* Sender);  // next memory
  void qdSpeedButton11AutoRepeat(TObject* Sender);  // 10 memories to the left
  void qdSpeedButton25AutoRepeat(TObject* Sender);  // 10 memories to the right
  void myUpDown2Direction(TObject* Sender, int Val);
  void myIntEdit1ValueChanging(TObject* Sender, int Value, bool& Allow);
  void myIntEdit1ValueChange(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormActivate(TObject* Sender);
  void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
  void qdSpeedButton42Click(TObject* Sender);  // UTC / Local
  void qdSpeedButton45Click(TObject* Sender);  // MHz / kHz
  // The digit buttons under the main field's digits, for its unit.
  void PlaceDigitButtons();
  void Stayontop1Click(TObject* Sender);
  void ApplicationEvents1Message(MSG& Msg, bool& Handled);
  // The frequency one step up or down from F; during a Search scan in the
  // step's direction it leaves the exclusions.
  int64_t StepFrequency(int64_t F, bool Up) override;
  // Tunes to the memory at Index of the memory list (frequency, mode and
  // squelch unless the channel leaves them, IF shift, bandwidth) and shows
  // its number. The Recall dialog selects its row and calls this.
  void RecallMemory(int Index);
  // The active VFO takes the receiver's frequency, mode, bandwidth and IF shift.
  void StoreActiveVfo();
 private:
  // Sets the shown memory number without recalling that memory.
  void ShowMemoryNumber(int Number);
  // The memory list position of the shown number, -1 when none.
  int ShownMemoryIndex();
  void StepMemory(int Dir);
  void StepTenMemories(int Dir);
  void PostFrequencyToMaster();
 public:
  // ---- end of tuning ----

  // ---- Settings file and shutdown (SettingsIO.cpp, K7unit1.cpp) ----
  // What the scan settings dialog edits and the scanner reads.
  TScanSettings ScanSettings;
  // Ranges scanning skips the exclusions only while this is set.
  bool ExclusionsEnabled = true;
  // The scope panel's height to restore when the scope is shown.
  int ScopeHeight = 200;
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormDestroy(TObject* Sender);
  // Reads "ovk751.ini" into the controls and the receiver, in the file's
  // order; the close writes them back from there.
  void LoadSettings();
  void SaveSettings();
 private:
  void ApplyReceiverSettings(const TK7Settings& Settings);
  void ApplyApplicationSettings(const TK7Settings& Settings);
  void ApplyScannerSettings(const TK7Settings& Settings);
  void ApplyScopeSettings(const TK7Settings& Settings);
  void KeepOnMonitors();
  TK7Settings CurrentSettings();
 public:
  // ---- end of settings file and shutdown ----

  // ---- Plug-in events, help and the calibration file (PluginEvents.cpp, Help.cpp) ----
  void QLXVisible(TObject* Sender);
  void QLXMinimize(TObject* Sender);
  void ApplicationEvents1Minimize(TObject* Sender);
  void ApplicationEvents1Restore(TObject* Sender);
  void QLXMemoryEvent(TObject* Sender, int Cmd, int Value, MEMORYENTRY* Entry, int& Result);
  void QLXMemoryFileEvent(TObject* Sender, int Cmd, int Size, char* Buffer, int& Result);
  void QLXGetSettings(TObject* Sender, DWORD Code, int Size, void* Data, DWORD& Result);
  void QLXCapabilities(TObject* Sender);
  void Help2Click(TObject* Sender);
  void Calibrationfile1Click(TObject* Sender);
  // The help library stays loaded once it has shown a window (its window
  // procedure lives in it); closed and freed when the window goes.
  std::unique_ptr<THelpLibrary> HelpLibrary;
  void CloseHelp();
 private:
  void BindPluginEvents();
 public:
  // ---- end of plug-in events ----

  // ---- Memory channels: Store, Recall and the memory file menu (MemoryChannels.cpp) ----
  void qdSpeedButton12Click(TObject* Sender);  // Store
  void qdSpeedButton15Click(TObject* Sender);  // Recall
  void New1Click(TObject* Sender);
  void Open1Click(TObject* Sender);
  void Save1Click(TObject* Sender);
  void Saveas1Click(TObject* Sender);
  // Asks first unless the window itself is the sender.
  void Clear1Click(TObject* Sender);
  // Band or memory name and memory number for the receiver's frequency.
  void ShowTunedLabel();
 private:
  void BindMemoryCommands();
  // Gives the Store and Recall dialogs the list, its file and this window's answers.
  void BindMemoryDialogs();
  void UpdateRecallList();
  void MemoryStored(const TMemoryRecord& Record);
 public:
  // ---- end of memory channels ----

  // ---- Slave link to a master program (SlaveLink.cpp, MasterStateBlock.cpp) ----
  // Ticks of MSMTimer without a master, counted for the whole process.
  static inline int MasterWaitTicks = 0;
  // Set while the master's recording command is being passed to the demodulator.
  bool RecordingByMaster = false;
  // The "/msm" start: announce this window and wait for a master.
  void SlaveStart();
  // The master's messages (any mode); true when the message is taken.
  bool MasterMessageReceived(TMessage& Message);
  void MSMTimerTimer(TObject* Sender);
  void K7Recording(TObject* Sender, CONST_DEMODSIGNAL State, RECORDINGPARAMS* Params);
 private:
  void BindSlaveLink();
  void LinkToMaster(HWND Master, int Top);
  void ActivateSlave(bool Active);
  void RemoteTuning(WPARAM Kind, int64_t Count);
  void ApplyRemoteTuning(WPARAM Kind, int64_t Count);
  void PostLevelsToMaster();
  bool MasterBlockReceived(TMessage& Message);
  void AnswerStateQuery(HWND Requester);
 public:
  // ---- end of the slave link ----

  // ---- Auto-step table (AutostepCommand.cpp) ----
  // Menu "Autostepping": the table dialog over this window's auto-step list.
  void qdSpeedButton11Click(TObject* Sender);
  // ---- end of auto-step table ----

  // ---- Spectrum scope: the sweep, its controls and the layouts ----
  // (ScopeSweep.cpp, its buttons in ScopeControls.cpp, ScopePeaks.cpp, ScopeFiles.cpp, ScopeLayout.cpp)
  TScopeSweep Sweep{*this};
  void BindScope();
  void qdSpeedButton30Click(TObject* Sender);  // start
  void qdSpeedButton31Click(TObject* Sender);  // stop
  void qdSpeedButton32Click(TObject* Sender);  // pause / resume
  // One point of the sweep into the four traces.
  void K7BlockScan(TObject* Sender, double Level, bool Last);
  void myFrequencyEdit3ValueChange(TObject* Sender);
  void myUpDown15Direction(TObject* Sender, int Val);
  void myUpDown14Direction(TObject* Sender, int Val);
  void qdSpeedButton34Click(TObject* Sender);  // Min
  void qdSpeedButton35Click(TObject* Sender);  // Max
  void qdSpeedButton36Click(TObject* Sender);  // Diff
  void qdSpeedButton48Click(TObject* Sender);  // show marker
  void qdSpeedButton49Click(TObject* Sender);  // marker delta mode
  void qdSpeedButton50Click(TObject* Sender);  // marker zoom
  void qdSpeedButton37Click(TObject* Sender);  // zoom out
  void qdSpeedButton38Click(TObject* Sender);  // zoom in
  void qdSpeedButton40Click(TObject* Sender);  // clear graph
  void qdSpeedButton69Click(TObject* Sender);  // tune to marker
  void myFreqGraph1HoverPick(TObject* Sender, int64_t Freq, TShiftState Shift);
  void qdSpeedButton56Click(TObject* Sender);       // maximum peak
  void qdSpeedButton54Click(TObject* Sender);       // next peak
  void qdSpeedButton57AutoRepeat(TObject* Sender);  // peak left
  void qdSpeedButton55AutoRepeat(TObject* Sender);  // peak right
  void qdSpeedButton51Click(TObject* Sender);  // read from file
  void qdSpeedButton52Click(TObject* Sender);  // save to file
  void qdSpeedButton53Click(TObject* Sender);  // print
  void Printsetup1Click(TObject* Sender);
  void qdSpeedButton24Click(TObject* Sender);  // show / hide the scope
  void qdSpeedButton60Click(TObject* Sender);  // compact strip
  void qdSpeedButton44Click(TObject* Sender);  // "x"
  void SSTimer1(TObject* Sender);
  void SSTimer2(TObject* Sender);
  void qdPanel2Resize(TObject* Sender);
  void qdPanel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void qdPanel2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void qdPanel2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void qdPanel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void qdKnob1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void qdKnob1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The arrow of the other layout stays off while one layout is down,
  // whatever enables their panel.
  void KeepScopeArrows();
  // The layout of the settings' Visible key, without animation.
  void ApplyScopeLayout(int Visible);
  // The window's bottom-edge drag, from the application's message hook.
  void ScopeEdgeMessage(MSG& Msg, bool& Handled);
  // A drag of the plot's bottom bevel or of the window's bottom edge.
  bool BevelDrag = false, EdgeDrag = false, ControlPress = false;
  int DragStartY = 0, DragStartHeight = 0;
 private:
  // What the sweep asks of the window.
  void StopScan() override;
  void ApplyIFGain(TObject* From) override;
  void ShowChosenTraces() override;
  void MarkerTo(int Index);
  int MarkerIndex();
  void WalkPeak(int Dir);
  int FrameHeight();
  void FixWidth();
  void SetHiddenHeight();
  void SetShownMinHeight();
  void DragHeightTo(int Height, int Floor);
 public:
  // ---- end of spectrum scope ----

  // ---- Scan settings, groups and exclusions dialogs ----
  // Options > Scanning: the scan settings dialog on ScanSettings, with the
  // exclusion list and the exclusions switch.
  void Scanning1Click(TObject* Sender);
  // Where this receiver's list files are.
  TListFileNames ListNames();
  // ---- end of scan dialogs ----

  // ---- Scanner (Scanner.cpp; its buttons in ScannerButtons.cpp) ----
  TScanner Scanner{*this};
  void BindScanner();
  void qdSpeedButton20Click(TObject* Sender);  // scan to the right
  void qdSpeedButton19Click(TObject* Sender);  // scan to the left
  void qdSpeedButton7Click(TObject* Sender);   // stop scanning
  void qdSpeedButton23Click(TObject* Sender);  // pause scanning
  void qdSpeedButton3Click(TObject* Sender);   // a scan kind: the scan stops
  void QLXResumeScanner(TObject* Sender);
  // Loads MemoryFileName into the memory list, which stays sorted by number.
  void LoadMemoryFile();
 private:
  // What the scanner asks of the window.
  void StepMemoryChannel(int Dir) override;
  void MemoriesChanged() override;
  void StopSweep() override;
 public:
  // ---- end of scanner ----

 private:
  void BuildControls();
  void BuildControlPanel();
  void BuildScopePanel();
  void BuildMenus();
  // Stops the current demodulator and docks another, falling back to the old
  // one when the new one cannot be docked.
  void SwitchDemodulator(const AnsiString& Name);
  void StartPendingDemodulator();
  void ApplyVfo(const TVfoRecord& Record);
  void SendNetParams(const AnsiString& Arg, const AnsiString& Plugin, int Code);
  void Progress(const AnsiString& Text);
  bool OpenReceiver();
  void ArgumentPasses();
  void LoadLists();
  void SaveLists();
  void FreeLists();
  void SetFieldLimits();
  void FailureEnd();
  void SetStartEvent();
  int Box(const AnsiString& Text, UINT Flags);

  TqdSpeedButton* vfoButtons_[4] = {};
  HCURSOR sizeCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  bool discShowing_ = false;
};

extern TK7form* K7form;
extern TAboutForm* AboutForm;
extern TDiscForm* DiscForm;
