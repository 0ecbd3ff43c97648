// The main window's settings in "ovk751.ini": read once at start into the
// controls and the receiver, written back from them at the close.
#include "K7unit1.h"
#include "MonitorCheck.h"
#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdAlignEdit.h"
#include "TqdSpeedButton.h"
#include "vcl/IniFile.h"
#include "vcl/SysUtils.h"

namespace {

// The plot's points lie 15 Hz apart.
constexpr int64_t kPointStep = 15;
// A settings file another instance holds is tried again this often.
constexpr int kSaveAttempts = 5;
constexpr int kMaxRetryPauseMs = 2000;

// The window drives its own buttons by running their click handlers.
void Press(TqdSpeedButton* Button) { Button->OnClick(Button); }

void PutDown(TqdSpeedButton* Button, bool Down) { Button->SetDown(Down); }

// The index of the first button that is down, Fallback when none is.
int DownIndex(std::initializer_list<TqdSpeedButton*> Buttons, int Fallback) {
  int i = 0;
  for (TqdSpeedButton* b : Buttons) {
    if (b->Down()) return i;
    ++i;
  }
  return Fallback;
}

// Where the window comes back to: while it is minimised (at -32000) or
// maximised its own rectangle is not the place the user gave it.
POINT RestoredPlace(HWND Window, POINT Shown) {
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!(IsIconic(Window) || IsZoomed(Window)) || !GetWindowPlacement(Window, &place)) return Shown;
  return {place.rcNormalPosition.left, place.rcNormalPosition.top};
}

}  // namespace

void TK7form::LoadSettings() {
  const AnsiString serial = K7->GetSerialNum();
  const TK7Settings s = ReadSettings(SETTINGS_FILE, serial, DemodulatorName, ProgramFolder());
  for (int i = 0; i < 4; ++i) {
    const TVfoSettings& v = s.Vfo[i];
    Vfo[i] = {v.Frequency, v.Mode, v.Bandwidth, v.Shift};
  }
  Press(s.MHz ? qdSpeedButton45 : qdSpeedButton46);
  ActiveVFO = &Vfo[s.ActiveVfo - 1];
  vfoButtons_[s.ActiveVfo - 1]->SetDown(true);
  K7->SetCalFile(s.CalFile);
  // The receiver forgets a name it cannot load; the settings keep it.
  CalFileSetting = s.CalFile;
  ReadMode = s.Mode;
  ReadVolume = s.Volume;
  ApplyReceiverSettings(s);
  SetFieldLimits();
  myFrequencyEdit1->SetValue(s.Frequency);
  ActiveVFO->Frequency = s.Frequency;
  AliasText = ReadAlias(SETTINGS_FILE, serial);
  ApplyApplicationSettings(s);
  ApplyScannerSettings(s);
  ApplyScopeSettings(s);
  ApplySMeterSettings(s);
  ExclusionsEnabled = s.ExclusionsEnabled;
  ApplyScopeLayout(s.ScopeVisible);
  KeepOnMonitors();
}

void TK7form::ApplyReceiverSettings(const TK7Settings& Settings) {
  K7->SetAGC(Settings.AGC);
  K7->SetAtten(Settings.Attenuator ? 1 : 0);
  K7->SetSquelch(Settings.Squelch);
  // The receiver starts as it was left, on unless it was switched off.
  K7->SetPower(Settings.Power ? 1 : 0);
  // The field's handler sets the receiver, also when the value is the field's own.
  myIntEdit2->SetValue(Settings.IFGain);
  myIntEdit2ValueChange(myIntEdit2);
  K7->SetAFC(Settings.AFC);
  RememberedAFC = K7->GetAFC();
}

void TK7form::ApplyApplicationSettings(const TK7Settings& Settings) {
  if (Settings.StayOnTop) Stayontop1->Click();
  // The window opens where it was left, not centred.
  SetPosition(poDesigned);
  SetLeft(Settings.Left);
  SetTop(Settings.Top);
  DemodulatorName = Settings.Demodulator;
  MemoryFileName = Settings.MemoryFile;
  myFrequencyEdit2->SetMin(1);
  myFrequencyEdit2->SetMax(1000000);
  myFrequencyEdit2->SetValue(Settings.Step);
  // Start-up runs the Auto handler once the receiver is tuned.
  PutDown(qdSpeedButton9, Settings.AutoStep);
  PutDown(Settings.LocalTime ? qdSpeedButton41 : qdSpeedButton42, true);
  qdSpeedButton42Click(qdSpeedButton42);
}

void TK7form::ApplyScannerSettings(const TK7Settings& Settings) {
  ScanSettings = {Settings.DelayMs, Settings.ResumeRule, Settings.StopOnFound, Settings.MemGroups,
                  Settings.EnableGroups};
  TqdSpeedButton* const kinds[] = {qdSpeedButton10, qdSpeedButton21, qdSpeedButton3};
  PutDown(kinds[Settings.ScanKind], true);
  Scanner.Reset();
}

void TK7form::ApplyScopeSettings(const TK7Settings& Settings) {
  PutDown(qdSpeedButton24, Settings.ScopeVisible == 1);
  PutDown(qdSpeedButton60, Settings.ScopeVisible == 2);
  // A hand-edited height is kept within what the bottom-edge drag allows.
  ScopeHeight = std::min(Settings.ScopeHeight, scope::kEdgeDragMax);
  myFrequencyEdit3->SetValue(Settings.ScopeStart);
  myFrequencyEdit4->SetValue(Settings.ScopeStop);
  // A range the plot cannot take leaves it as it was.
  myFreqGraph1->SetRange(Settings.ScopeStart, Settings.ScopePlotStop(), kPointStep);
  myFrequencyEdit8->SetValue(Settings.VBW);
  qdAlignEdit2->SetTag(Settings.RBW);
  qdAlignEdit2->SetText(ResolutionText(Settings.RBW));
  PutDown(qdSpeedButton33, Settings.Continuous);
  PutDown(qdSpeedButton34, Settings.ShowMin);
  PutDown(qdSpeedButton35, Settings.ShowMax);
  PutDown(qdSpeedButton36, Settings.ShowDiff);
  Press(qdSpeedButton36);
  PutDown(qdSpeedButton47, Settings.DoAvg);
  PutDown(qdSpeedButton48, Settings.ShowMarker);
  Press(qdSpeedButton48);
  PutDown(qdSpeedButton50, Settings.MarkerZoom);
  Press(qdSpeedButton50);
  PutDown(qdSpeedButton49, Settings.DeltaMode);
  Press(qdSpeedButton49);
  myIntEdit4->SetValue(Settings.Period);
  myIntEdit8->SetValue(Settings.SweepGain);
}

void TK7form::KeepOnMonitors() {
  const TRect bounds = BoundsRect();
  const RECT moved =
      CheckWindowOnMonitors(RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}, TSystemMonitors());
  SetBounds(moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top);
}

TK7Settings TK7form::CurrentSettings() {
  TK7Settings s;
  s.Frequency = K7->GetFreq();
  s.CalFile = CalFileSetting;
  s.AGC = K7->GetAGC();
  s.Attenuator = K7->GetAtten() != 0;
  s.Squelch = K7->GetSquelch();
  s.Power = K7->GetPower() != 0;
  s.IFGain = myIntEdit2->Value();
  s.Mute = K7->GetMute() != 0;
  // A value nothing in this run has set is written back as it was read.
  s.Volume = K7->Given().Volume ? K7->GetReceiverVolume() : ReadVolume;
  s.Mode = K7->Given().Mode ? static_cast<int>(K7->GetReceiverMode()) : ReadMode;
  s.AFC = K7->GetAFC();

  for (int i = 0; i < 4; ++i) s.Vfo[i] = {Vfo[i].Frequency, Vfo[i].Mode, Vfo[i].Bandwidth, Vfo[i].IFShift};
  s.ActiveVfo = DownIndex({VFObutton1, VFObutton2, VFObutton3, VFObutton4}, -1) + 1;
  s.MHz = qdSpeedButton45->Down();
  s.StayOnTop = Stayontop1->Checked();
  const POINT place = HandleAllocated() ? RestoredPlace(Handle(), {Left(), Top()}) : POINT{Left(), Top()};
  s.Left = place.x;
  s.Top = place.y;
  // None docked: the name is not written, and the stored one stays.
  s.Demodulator = DockedDemodulatorName;
  s.MemoryFile = MemoryFileName;
  s.Step = myFrequencyEdit2->Value();
  s.AutoStep = qdSpeedButton9->Down();
  s.LocalTime = qdSpeedButton41->Down();

  s.DelayMs = ScanSettings.DelayMs;
  s.ResumeRule = ScanSettings.ResumeRule;
  s.MemGroups = ScanSettings.MemGroups;
  s.EnableGroups = ScanSettings.EnableGroups;
  s.StopOnFound = ScanSettings.StopOnFound;
  s.ScanKind = DownIndex({qdSpeedButton10, qdSpeedButton21, qdSpeedButton3}, 0);

  s.ScopeVisible = DownIndex({qdSpeedButton24, qdSpeedButton60}, -1) + 1;
  s.ScopeHeight = ScopeHeight;
  s.ScopeStart = myFrequencyEdit3->Value();
  s.ScopeStop = myFrequencyEdit4->Value();
  s.VBW = myFrequencyEdit8->Value();
  s.RBW = qdAlignEdit2->Tag();
  s.Continuous = qdSpeedButton33->Down();
  s.ShowMin = qdSpeedButton34->Down();
  s.ShowMax = qdSpeedButton35->Down();
  s.ShowDiff = qdSpeedButton36->Down();
  s.DoAvg = qdSpeedButton47->Down();
  s.ShowMarker = qdSpeedButton48->Down();
  s.MarkerZoom = qdSpeedButton50->Down();
  s.DeltaMode = qdSpeedButton49->Down();
  s.Period = myIntEdit4->Value();
  s.SweepGain = myIntEdit8->Value();

  StoreSMeterSettings(s);
  s.ExclusionsEnabled = ExclusionsEnabled;
  return s;
}

void TK7form::SaveSettings() {
  const TK7Settings s = CurrentSettings();
  // Another instance may hold the file for a moment: try again after a
  // random pause, but give up in the end so that the close completes.
  for (int attempt = 1;; ++attempt) {
    try {
      WriteSettings(SETTINGS_FILE, K7->GetSerialNum(), s, Slave.IsSlave());
      return;
    } catch (const EIniFileException&) {
      if (attempt == kSaveAttempts) return;
      Sleep(static_cast<DWORD>(Random(kMaxRetryPauseMs)));
    }
  }
}
