#pragma once
// The main window's parts: its components, the state that start-up, the
// settings and the slave link keep, the record lists, the scan settings and
// the scanner and sweep objects. The handlers and helpers that work on them
// are declared over this in K7unit1.h; what only needs the parts (the tests,
// and whatever reads the window's controls) includes this small header, so
// that an edit of the handlers does not rebuild it.
#include <cstdint>
#include <memory>

#include "Help.h"
#include "ListFileNames.h"
#include "MemoryList.h"
#include "SMeterLevel.h"
#include "ScanSettings.h"
#include "Scanner.h"
#include "ScopeSweep.h"
#include "SlaveLink.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "vcl/Form.h"
#include "vcl/List.h"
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

class TK7formParts : public TForm {
 public:
  // The slave link, the scanner and the sweep keep their hosts (the window
  // itself, whose host parts may not be constructed yet): they only store
  // them here.
  TK7formParts(TComponent* AOwner, TSlaveLinkHost& SlaveHost, TScannerHost& ScanHost, TSweepHost& SweepHost)
      : TForm(AOwner), Slave{SlaveHost}, Sweep{SweepHost}, Scanner{ScanHost} {}

  // What the dialogs, the plug-ins and the slave link ask of the window
  // besides its controls.
  // Starts the named demodulator plug-in and docks its window into the
  // "Demodulator" panel; false (with a message) when it cannot be docked.
  virtual bool StartDemodulator(const AnsiString& Name) = 0;
  // Where this receiver's list files are.
  virtual TListFileNames ListNames() = 0;
  // The layout of the settings' Visible key, without animation.
  virtual void ApplyScopeLayout(int Visible) = 0;
  // Closes the help window and frees the help library.
  virtual void CloseHelp() = 0;
  // The frequency one step up or down from F; during a Search scan in the
  // step's direction it leaves the exclusions.
  virtual int64_t StepFrequency(int64_t F, bool Up) = 0;

  // Start-up members.
  AnsiString ReceiverSerialArg;
  int ReceiverIndexArg = -2;
  bool OpenFailed = false;
  bool StartDemodulatorPending = false;
  AnsiString DemodulatorName;
  // The demodulator docked last (empty until one is): the settings keep its
  // name, not that of one asked for that could not be docked.
  AnsiString DockedDemodulatorName;
  AnsiString NetClientPluginName;
  AnsiString NetServerPluginName;
  bool ReportMissingDemodulator = true;
  bool DebugOverlay = false;
  bool RawLevelOverlay = false;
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
      *Stayontop1, *Printsetup1, *Plugins1, *Trunking1, *Demodulators1, *DSP1, *DF1, *Decoders1, *Modetools1, *Help1,
      *Help2, *About1;
  TApplicationEvents* ApplicationEvents1;
  // Control panel and its parts.
  TqdPanel *qdPanel1, *qdPanel3, *qdPanel4, *qdPanel5, *qdPanel6, *qdPanel7, *qdPanel9, *qdPanel10, *qdPanel11,
      *qdPanel12, *qdPanel13, *qdPanel14, *qdPanel15, *qdPanel17, *qdPanel19;
  // Spectrum scope: the scope panel, its compact strip, toolbar and plot panel.
  TqdPanel *qdPanel16, *qdPanel21, *qdPanel18, *qdPanel2;
  TmyFrequencyEdit *myFrequencyEdit1, *myFrequencyEdit2, *myFrequencyEdit3, *myFrequencyEdit4, *myFrequencyEdit5,
      *myFrequencyEdit6, *myFrequencyEdit7, *myFrequencyEdit8;
  TmyIntEdit *myIntEdit1, *myIntEdit2, *myIntEdit3, *myIntEdit4, *myIntEdit5, *myIntEdit6, *myIntEdit7, *myIntEdit8;
  TmyUpDown *myUpDown1, *myUpDown2, *myUpDown4, *myUpDown5, *myUpDown6, *myUpDown7, *myUpDown8, *myUpDown9, *myUpDown10,
      *myUpDown11, *myUpDown12, *myUpDown13, *myUpDown14, *myUpDown15, *myUpDown16, *myUpDown18, *myUpDown20;
  TqdAlignEdit *qdAlignEdit1, *qdAlignEdit2;
  TmyLabel *myLabel16, *myLabel18, *myLabel23, *myLabel24;
  TqdKnob* qdKnob1;
  TmySmallTuningPad* mySmallTuningPad1;
  TmySMeter* mySMeter;
  TqdDateTimePanel* qdDateTimePanel2;
  TmyFreqGraph* myFreqGraph1;
  TqdSpeedButton *VFObutton1, *VFObutton2, *VFObutton3, *VFObutton4;
  // Receiver controls.
  TqdSpeedButton *qdSpeedButton1, *qdSpeedButton2, *qdSpeedButton43, *qdSpeedButton4, *qdSpeedButton5, *qdSpeedButton6,
      *qdSpeedButton22, *qdSpeedButton8, *qdSpeedButton73, *qdSpeedButton74;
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

  // The docked demodulator's window and module (none when nothing is docked).
  HWND DockedWindow = nullptr;
  HINSTANCE DockedInstance = nullptr;

  // Receiver controls and the S-meter.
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

  // Settings.
  // What the scan settings dialog edits and the scanner reads.
  TScanSettings ScanSettings;
  // Ranges scanning skips the exclusions only while this is set.
  bool ExclusionsEnabled = true;
  // The scope panel's height to restore when the scope is shown.
  int ScopeHeight = 200;

  // The help library stays loaded once it has shown a window (its window
  // procedure lives in it); closed and freed when the window goes.
  std::unique_ptr<THelpLibrary> HelpLibrary;

  // The link to a master program ("/msm").
  TSlaveLink Slave;

  // The spectrum scope's sweep.
  TScopeSweep Sweep;
  // A drag of the plot's bottom bevel or of the window's bottom edge.
  bool BevelDrag = false, EdgeDrag = false, ControlPress = false;
  int DragStartY = 0, DragStartHeight = 0;

  // The scanner.
  TScanner Scanner;
};
