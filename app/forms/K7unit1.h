#pragma once
// The main window: receiver start-up, the command line, the caption and the
// orderly end when the receiver cannot be had.
#include <cstdint>
#include <vector>

#include "K7Settings.h"
#include "ListFileNames.h"
#include "MemoryList.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "vcl/List.h"
#include "vcl/Form.h"
#include "vcl/Menu.h"
#include "vcl/Timer.h"

class TmyFreqGraph;
class TmyFrequencyEdit;
class TmyIntEdit;
class TmyLabel;
class TmySMeter;
class TmySmallTuningPad;
class TmyUpDown;
class TqdKnob;
class TqdPanel;
class TqdSpeedButton;
class TSplashForm;
class TAboutForm;
class TDiscForm;

// The 15 mode names by mode number.
extern const char* const ModeNames[15];

// Empty until a receiver is open.
extern AnsiString ApplicationTitle;
extern AnsiString SettingsFileName;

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

class TK7form : public TForm {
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
  bool MemoryRecallEnabled = true;
  TVfoRecord Vfo[4];
  TVfoRecord* ActiveVFO = &Vfo[0];
  bool ListsCreated = false;
  // The record lists; each owns its records.
  TList Bands, AutoSteps, Exclusions, Memories;
  THotkeyInUse HotkeyInUse{};
  // The start event was set by this start (once per start).
  bool StartEventSet = false;

  // Components, by their names.
  TmyK758* K7;
  TmyQLXserver* QLX;  // the plug-in host, bound to K7
  TMainMenu* MainMenu1;
  TMenuItem *File1, *Memoryfile1, *Calibrationfile1, *Exit1, *Debug1, *Options1, *Scanning1, *Autostepping1,
      *Stayontop1, *Printsetup1, *Plugins1, *Trunking1, *Demodulators1, *DSP1, *DF1, *Decoders1, *Modetools1,
      *Help1, *Help2, *About1;
  TqdPanel *Panel1, *Panel2, *Panel3, *ScopePanel;
  TmyFrequencyEdit *myFrequencyEdit1, *myFrequencyEdit2, *myFrequencyEdit3, *myFrequencyEdit4, *myFrequencyEdit5,
      *myFrequencyEdit6, *myFrequencyEdit7;
  TmyUpDown* myUpDown[14] = {};  // myUpDown1..13 at their numbers
  TqdKnob* qdKnob1;
  TmySMeter* mySMeter;
  TmySmallTuningPad* mySmallTuningPad1;
  TmyIntEdit* myIntEdit1;
  TmyLabel* myLabel18;
  TqdSpeedButton* VFObutton[4];
  TqdSpeedButton* qdSpeedButton9;  // Auto stepping
  TqdSpeedButton* ModeButton[8];   // qdSpeedButton61..68
  TmyFreqGraph* myFreqGraph1;
  TTimer* ConTimer;

  // Handlers.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void K7ChooseReceiver(TObject* Sender, RADIO_INFO* RadioInfos, int Count, int& Chosen);
  void K7Disconnect(TObject* Sender);
  void ConTimerTimer(TObject* Sender);
  void myFrequencyEdit1ValueChange(TObject* Sender);
  void OVFreqChange(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void About1Click(TObject* Sender);
  void VFObuttonClick(TObject* Sender);

  // The demodulator plug-in, docked when plug-ins are present.
  bool StartDemodulator(const AnsiString& Name);

  // Plug-ins: loading them into their menus, and the menus' answers.
  void BuildPluginMenus();
  void CheckPluginItem(TMenuItem* Menu, const AnsiString& Name, bool State);
  void OnPlugin(TObject* Sender);
  void NewDemodulator(TObject* Sender);
  void QLXPluginLoad(TObject* Sender, AnsiString Name);
  void QLXStarted(TObject* Sender, AnsiString Name);
  void QLXClosed(TObject* Sender, AnsiString Name);

 private:
  void BuildControls();
  void BuildMenus();
  void Progress(const AnsiString& Text);
  bool OpenReceiver();
  void ArgumentPasses();
  void ApplySettings();
  void LoadLists();
  void SaveSettings();
  void SaveLists();
  TListFileNames ListNames();
  void FreeLists();
  void SetFieldLimits();
  void FailureEnd();
  void SetStartEvent();
  int Box(const AnsiString& Text, UINT Flags);

  HCURSOR sizeCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  std::vector<double> smeterHistory_;
  bool discShowing_ = false;
  // As read at start; the close writes it back with this window's part
  // brought up to date, so keys the window does not handle yet keep their
  // stored values.
  TK7Settings settings_;
};

extern TK7form* K7form;
extern TAboutForm* AboutForm;
extern TDiscForm* DiscForm;
