#pragma once
// The main window: receiver start-up, the command line, the caption and the
// orderly end when the receiver cannot be had.
#include <cstdint>
#include <vector>

#include "ApplicationTitle.h"
#include "K7Settings.h"
#include "MainWindowParts.h"
#include "ModeNames.h"

// The window's handlers and helpers over its parts.
class TK7form : public TK7formParts, private TSlaveLinkHost, private TScannerHost, private TSweepHost {
 public:
  explicit TK7form(TComponent* AOwner);
  ~TK7form() override;

  void WndProc(TMessage& Message) override;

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

  bool StartDemodulator(const AnsiString& Name) override;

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
  void CloseHelp() override;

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

  // ---- Slave link to a master program (the link in SlaveLink.cpp and
  // MasterStateBlock.cpp; its timer, the recording event and what it asks of
  // the window in SlaveWindow.cpp) ----
  void MSMTimerTimer(TObject* Sender);
  void K7Recording(TObject* Sender, CONST_DEMODSIGNAL State, RECORDINGPARAMS* Params);

 private:
  void BindSlaveLink();
  // What the slave link asks of the window.
  void FoldForSlave() override;
  void ShowLinkedScope() override;
  void ReportTuning() override;

 public:
  // ---- end of the slave link ----

  // ---- Auto-step table (AutostepCommand.cpp) ----
  // Menu "Autostepping": the table dialog over this window's auto-step list.
  void qdSpeedButton11Click(TObject* Sender);
  // ---- end of auto-step table ----

  // ---- Spectrum scope: the sweep, its controls and the layouts ----
  // (ScopeSweep.cpp, its buttons in ScopeControls.cpp, ScopePeaks.cpp, ScopeFiles.cpp, ScopeLayout.cpp)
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
  void qdSpeedButton51Click(TObject* Sender);       // read from file
  void qdSpeedButton52Click(TObject* Sender);       // save to file
  void qdSpeedButton53Click(TObject* Sender);       // print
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
  void ApplyScopeLayout(int Visible) override;
  // The window's bottom-edge drag, from the application's message hook.
  void ScopeEdgeMessage(MSG& Msg, bool& Handled);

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
  TListFileNames ListNames() override;
  // ---- end of scan dialogs ----

  // ---- Scanner (Scanner.cpp; its buttons in ScannerButtons.cpp) ----
  void BindScanner();
  void qdSpeedButton20Click(TObject* Sender);  // scan to the right
  void qdSpeedButton19Click(TObject* Sender);  // scan to the left
  void qdSpeedButton7Click(TObject* Sender);   // stop scanning
  void qdSpeedButton23Click(TObject* Sender);  // pause scanning
  void qdSpeedButton3Click(TObject* Sender);   // a scan kind: the scan stops
  void QLXResumeScanner(TObject* Sender);
  // Loads MemoryFileName into the memory list, which stays sorted by number.
  void LoadMemoryFile();
  // Whether the memory list may move to the named file; says why not when it
  // may not (the file is some other program's or cannot be read).
  bool MemoryFileAccepted(const AnsiString& Name);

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
