// The S-meter: the main window measures the signal itself from the audio
// spectrum the demodulator sends, shows it as peak, RMS or range, and hands
// the level back to the receiver, which tells the plug-ins. The spectrum
// blocks are also the window's heartbeat.
#include "K7unit1.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySMeter.h"
#include "TmyUpDown.h"
#include "TqdSpeedButton.h"
#include "vcl/Font.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int kAgcOff = 0;
constexpr DWORD kSMeterIntervalMs = 100;

// The heartbeat guard: set while a block is being handled.
class BusyScope {
 public:
  explicit BusyScope(bool& Flag) : flag_(Flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

// At the end of a heartbeat: a continuous sweep that reached its last point
// starts its next round.
class SweepRestart {
 public:
  explicit SweepRestart(TScopeSweep& Sweep) : sweep_(Sweep) {}
  ~SweepRestart() { sweep_.RestartContinuousSweep(); }
  SweepRestart(const SweepRestart&) = delete;
  SweepRestart& operator=(const SweepRestart&) = delete;

 private:
  TScopeSweep& sweep_;
};

// Prefix + text + suffix, appended (which keeps GCC's overlap warning quiet).
AnsiString Framed(const char* Prefix, const AnsiString& Text, const char* Suffix = "") {
  AnsiString s(Prefix);
  s += Text;
  s += Suffix;
  return s;
}

}  // namespace

void TK7form::K7AudioSS_15Hz(TObject*, DWORD bw, const float* ss, DWORD Count) {
  // A block without values measures nothing.
  if (ScanBusy || !ss || Count == 0) return;
  BusyScope busy(ScanBusy);
  const std::vector<float> values = smeter::CleanSpectrum(ss, Count);
  if (Sweep.TakesBlocks()) {
    Sweep.SweepHop(bw, values);
    return;
  }
  // Continuous sweeping starts again once whichever branch below has taken
  // the block, however that branch ends.
  const SweepRestart restart(Sweep);
  TuneToPeakTimeout();
  // While listening or scanning the scanner's step takes the block.
  if (Scanner.TakesBlocks()) return Scanner.ScannerTick(bw, values.data(), static_cast<int>(values.size()));
  mySMeter->SetEnabled(K7->GetAGC() != kAgcOff);
  const DWORD now = TickCount();
  if (now - LastSMeterTick < kSMeterIntervalMs) return;
  LastSMeterTick = now;
  K7->UpdateNow();
  UpdateSMeter(bw, values.data(), static_cast<int>(values.size()));
}

void TK7form::UpdateSMeter(DWORD bw, const float* values, int count) {
  try {
    SMeterHistory.Shift();
    const bool automatic = K7->GetAGC() != kAgcOff;
    myLabel23->SetVisible(automatic);
    myLabel24->SetVisible(automatic);
    const smeter::Bins bins =
        smeter::PassbandBins(K7->GetReceiverMode(), bw, K7->GetBandwidth(), K7->GetIFshift(), count);
    if (!bins.Valid) return;
    const DWORD now = TickCount();
    SMeterHistory.SetNewest(smeter::MeasureLevels(values, bins, K7->RecGain), now);
    const smeter::Levels l = qdSpeedButton77->Down()
                                 ? SMeterHistory.Average(now, myIntEdit7->Value())
                                 : smeter::Levels{SMeterHistory[0].Rms, SMeterHistory[0].Peak, SMeterHistory[0].Min};
    const double peak = CorrectLevel(l.Peak);
    const double rms = CorrectLevel(l.Rms);
    const double lowest = CorrectLevel(l.Min);
    K7->SetSignalDb(qdSpeedButton78->Down() ? rms : peak);
    mySMeter->SetPosition(K7->GetSS());
    if (qdSpeedButton79->Down()) mySMeter->SetSecPosition(lowest);
  } catch (...) {
    // A failed measurement leaves the meter as it was.
  }
  Slave.PostLevels();
}

double TK7form::CorrectLevel(double x) {
  return smeter::CorrectLevel(x, K7->GetAGC(), static_cast<int16_t>(K7->CalibRecord().words[3]), LastCorrection);
}

void TK7form::qdSpeedButton16Click(TObject*) {
  mySMeter->SetShowDBM(qdSpeedButton16->Down());
  mySMeter->SetShowSUnits(qdSpeedButton17->Down());
  mySMeter->SetShowUV(qdSpeedButton18->Down());
}

void TK7form::qdSpeedButton79Click(TObject*) { mySMeter->SetShowSecNeedle(qdSpeedButton79->Down()); }

void TK7form::qdSpeedButton77Click(TObject*) {
  const bool averaging = qdSpeedButton77->Down();
  myIntEdit7->SetEnabled(averaging);
  myUpDown20->SetEnabled(averaging);
  if (averaging) SMeterHistory.Reset();
}

void TK7form::ApplySMeterSettings(const TK7Settings& Settings) {
  TqdSpeedButton* const units[] = {qdSpeedButton16, qdSpeedButton17, qdSpeedButton18};
  TqdSpeedButton* const displays[] = {qdSpeedButton39, qdSpeedButton78, qdSpeedButton79};
  if (Settings.SMeterUnit >= 0 && Settings.SMeterUnit < 3) units[Settings.SMeterUnit]->SetDown(true);
  qdSpeedButton16Click(this);
  if (Settings.SMeterPeak >= 0 && Settings.SMeterPeak < 3) displays[Settings.SMeterPeak]->SetDown(true);
  qdSpeedButton79Click(this);
  qdSpeedButton77->SetDown(Settings.SMeterAvg);
  qdSpeedButton77Click(this);
  myIntEdit7->SetValue(Settings.SMeterAvgTime);
}

void TK7form::StoreSMeterSettings(TK7Settings& Settings) {
  Settings.SMeterUnit = qdSpeedButton18->Down() ? 2 : qdSpeedButton17->Down() ? 1 : 0;
  Settings.SMeterPeak = qdSpeedButton79->Down() ? 2 : qdSpeedButton78->Down() ? 1 : 0;
  Settings.SMeterAvg = qdSpeedButton77->Down();
  Settings.SMeterAvgTime = myIntEdit7->Value();
}

void TK7form::mySMeterDebugString(TObject*, int Index, AnsiString& Text, TFont* Font) {
  auto show = [&](const AnsiString& S, TColor Color) {
    Text = S;
    Font->SetColor(Color);
  };
  switch (Index) {
    case 0:
      if (DebugOverlay) Text = Framed("AGC:", IntToStr(static_cast<int>(K7->InternalRSSI() >> 16)));
      break;
    case 1:
      if (DebugOverlay) Text = FloatToStr(K7->RecGain);
      break;
    case 2:
      if (DebugOverlay) Text = Framed("AG:", IntToStr(K7->GetIFGain()));
      else if (K7->GetSquelched()) show("squelched", clRed);
      break;
    case 5:
      if (RawLevelOverlay) show(Framed(" ", IntToStr(K7->RawLevel()), " "), clYellow);
      break;
    case 6:
      if (DebugOverlay) show(Framed("D=", FloatToStr(LastCorrection)), clYellow);
      else if (K7->GetAGC() == kAgcOff) show("AGC off", clRed);
      break;
    default: break;
  }
}
