// The receiver controls of the main window: mode, attenuator, AGC, IF gain,
// squelch, power, volume, mute and AFC on the control panel and the compact
// strip. The controls only write the receiver's properties; the receiver's
// change events alone move the controls, so a change a plug-in makes shows
// the same way as one the user makes.
#include <algorithm>

#include "K7unit1.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySMeter.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int kAgcOff = 0;
constexpr int kAgcFast = 3;
constexpr DWORD kTuneToPeakMs = 5000;
// Status words of the slave link.
constexpr WPARAM kSlaveIdle = 0;
constexpr WPARAM kSlaveReceiverOff = 6;

const char* const kAgcNames[] = {"Off", "Slow", "Medium", "Fast"};

// Disable flags of the plug-ins, by the panel they switch off.
constexpr int kSMeterPanelBit = 10;
constexpr int kSquelchPanelBit = 11;
constexpr int kIFGainPanelBit = 14;

// A panel may be on only while the receiver is on and no plug-in holds the
// panel's disable flag, whatever else asks for it.
bool PanelAllowed(TK7form& W, int Bit) {
  return W.K7->GetPower() != 0 && ((static_cast<uint32_t>(W.QLX->Disabled()) >> Bit) & 1u) == 0;
}

void FocusIfEnabled(TWinControl* Control) {
  if (Control->Enabled() && Control->CanFocus()) Control->SetFocus();
}

}  // namespace

void TK7form::BindReceiverControls() {
  K7->OnModeChanged = TNotifyEvent(this, &TK7form::K7ModeChanged);
  K7->OnAGCChanged = TNotifyEvent(this, &TK7form::OVAGCChange);
  K7->OnAttenChanged = TNotifyEvent(this, &TK7form::OVAttenChange);
  K7->OnSquelchChanged = TNotifyEvent(this, &TK7form::OVSquelchChange);
  K7->OnIFGainChanged = TNotifyEvent(this, &TK7form::OVIFGainChange);
  K7->OnPowerChanged = TNotifyEvent(this, &TK7form::OVPowerChange);
  K7->OnMuteChanged = TNotifyEvent(this, &TK7form::K7MuteChanged);
  K7->OnVolumeChanged = TNotifyEvent(this, &TK7form::K7VolumeChanged);
  K7->OnDefeatChanged = TNotifyEvent(this, &TK7form::K7DefeatChanged);
  K7->OnAfcChanged = TNotifyEvent(this, &TK7form::K7AfcChanged);
  K7->OnSignalChanged = TNotifyEvent(this, &TK7form::K7SignalChanged);
  K7->OnBandwidthChanged = TNotifyEvent(this, &TK7form::K7BandwidthChanged);
  K7->OnIFShiftChanged = TNotifyEvent(this, &TK7form::K7IFShiftChanged);
  K7->OnAudioSS = TAudioSSEvent(this, &TK7form::K7AudioSS_15Hz);
  QLX->OnDisableChanged = TNotifyEvent(this, &TK7form::QLXDisable);
}

void TK7form::PostToMaster(UINT Msg, WPARAM W, LPARAM L) { Slave.Post(Msg, W, L); }

// ---------------------------------------------------------------------------
// Control handlers

void TK7form::OnModePressed(TObject* Sender) { K7->SetReceiverMode(static_cast<TqdSpeedButton*>(Sender)->Tag()); }

void TK7form::qdSpeedButton2Click(TObject* Sender) {
  K7->SetAtten(static_cast<TqdSpeedButton*>(Sender)->Tag() != 0 ? 1 : 0);
}

void TK7form::qdSpeedButton58Click(TObject*) { K7->SetAtten(qdSpeedButton58->Down() ? 1 : 0); }

void TK7form::qdSpeedButton4Click(TObject* Sender) {
  if (Sender != this) K7->SetAGC(static_cast<TqdSpeedButton*>(Sender)->Tag());
  // The IF gain is the user's only while the AGC is off.
  const bool manual = qdSpeedButton22->Down();
  qdPanel10->SetEnabled(manual && PanelAllowed(*this, kIFGainPanelBit));
  myIntEdit5->SetEnabled(manual);
  if (!qdPanel10->Enabled()) FocusIfEnabled(qdKnob1);
}

void TK7form::myUpDown18Direction(TObject*, int Val) {
  K7->SetAGC(std::clamp(myUpDown18->Tag() + Val, kAgcOff, kAgcFast));
}

void TK7form::myIntEdit2ValueChange(TObject* Sender) {
  // Each field runs this when the other takes the value: once is enough.
  static bool busy = false;
  if (busy) return;
  busy = true;
  const int db = static_cast<TmyIntEdit*>(Sender)->Value();
  myIntEdit2->SetValue(db);
  myIntEdit5->SetValue(db);
  busy = false;
  K7->SetIfGainDB(db);
}

void TK7form::myIntEdit3ValueChange(TObject*) { K7->SetSquelch(myIntEdit3->Value()); }

void TK7form::myUpDown4MiddleStart(TObject*) { SquelchTimer->SetEnabled(true); }

// While the squelch spinner is dragged only the meter's mark follows.
void TK7form::SquelchTimerTimer(TObject*) { mySMeter->SetSquelch(myIntEdit3->Value()); }

void TK7form::myUpDown4MiddleEnd(TObject*) {
  SquelchTimer->SetEnabled(false);
  OVSquelchChange(this);
}

void TK7form::qdSpeedButton8Click(TObject*) {
  if (myIntEdit3->Focused()) FocusIfEnabled(qdKnob1);
  const bool defeat = qdSpeedButton8->Down();
  myIntEdit3->SetEnabled(!defeat);
  myUpDown4->SetEnabled(!defeat);
  K7->SetSquelchDefeat(defeat);
  mySMeter->SetDefeat(defeat);
}

void TK7form::qdSpeedButton1Click(TObject*) {
  K7->SetPower(qdSpeedButton1->Down() ? 1 : 0);
  if (K7->GetPower() != 0) {
    // Away and back, so that the receiver and every listener hear it again.
    const int agc = K7->GetAGC();
    K7->SetAGC(agc == kAgcOff ? 1 : kAgcOff);
    K7->SetAGC(agc);
  } else {
    mySMeter->SetEnabled(false);
  }
}

void TK7form::myIntEdit6ValueChange(TObject*) { K7->SetReceiverVolume(myIntEdit6->Value()); }

void TK7form::qdSpeedButton59Click(TObject*) { K7->SetMute(qdSpeedButton59->Down() ? 1 : 0); }

void TK7form::qdSpeedButton74Click(TObject*) {
  if (!Scanner.IsRunning()) {
    RememberedAFC = qdSpeedButton74->Down();
    K7->SetAFC(RememberedAFC);
  }
  TuneToPeakDeadline = 0;
  qdSpeedButton74->SetDown(K7->GetAFC());
}

void TK7form::qdSpeedButton73Click(TObject*) {
  if (qdSpeedButton74->Down()) return;
  TuneToPeakDeadline = TickCount() + kTuneToPeakMs;
  K7->SetAFC(true);
}

void TK7form::TuneToPeakTimeout() {
  if (!TuneToPeakDeadline || static_cast<int32_t>(TickCount() - TuneToPeakDeadline) < 0) return;
  RememberedAFC = false;
  K7->SetAFC(false);
  TuneToPeakDeadline = 0;
}

void TK7form::qdPanel1Resize(TObject*) {
  // Centre the block from the demodulator to the S-meter.
  const int left = qdPanel4->Left();
  const int width = qdPanel7->Left() + qdPanel7->Width() - left;
  const int dx = (qdPanel1->Width() - width) / 2 - left;
  if (dx == 0) return;
  for (int i = 0; i < qdPanel1->ControlCount(); ++i) {
    TControl* c = qdPanel1->Controls(i);
    c->SetLeft(c->Left() + dx);
  }
}

// ---------------------------------------------------------------------------
// Receiver events

void TK7form::K7ModeChanged(TObject*) {
  SMeterHistory.Reset();
  const int mode = K7->GetReceiverMode();
  PostToMaster(WM_USER + 4, static_cast<WPARAM>(static_cast<uint64_t>(K7->GetFreq()) & 0xFFFFFFFFu), mode);
  const int n = std::min(K7->K7Facilities().ModesCount, 8);
  for (int i = 0; i < n; ++i)
    if (ModeButtons[i]->Tag() == mode) ModeButtons[i]->SetDown(true);
  ActiveVFO->Mode = mode;
}

void TK7form::OVAGCChange(TObject*) {
  const int agc = K7->GetAGC();
  TqdSpeedButton* const buttons[] = {qdSpeedButton22, qdSpeedButton4, qdSpeedButton5, qdSpeedButton6};
  if (agc >= kAgcOff && agc <= kAgcFast) {
    buttons[agc]->SetDown(true);
    qdSpeedButton4Click(buttons[agc]);
    qdAlignEdit1->SetText(kAgcNames[agc]);
    myUpDown18->SetTag(agc);
  }
  SMeterHistory.Reset();
  const bool automatic = agc != kAgcOff;
  qdPanel7->SetEnabled(automatic && PanelAllowed(*this, kSMeterPanelBit));
  qdPanel9->SetEnabled(automatic && PanelAllowed(*this, kSquelchPanelBit));
  if (automatic) qdSpeedButton8Click(qdSpeedButton8);
}

void TK7form::OVAttenChange(TObject*) {
  const bool on = K7->GetAtten() != 0;
  (on ? qdSpeedButton43 : qdSpeedButton2)->SetDown(true);
  qdSpeedButton58->SetDown(on);
  SMeterHistory.Reset();
}

void TK7form::OVSquelchChange(TObject*) {
  const int squelch = K7->GetSquelch();
  if (!SquelchTimer->Enabled()) mySMeter->SetSquelch(squelch);
  myIntEdit3->SetValue(squelch);
  Slave.PostLevels();
}

void TK7form::OVIFGainChange(TObject*) {
  SMeterHistory.Reset();
  myIntEdit2->SetValue(K7->IfGainDB());
  myIntEdit5->SetValue(K7->IfGainDB());
}

void TK7form::OVPowerChange(TObject*) {
  SMeterHistory.Reset();
  const bool on = K7->GetPower() != 0;
  qdSpeedButton1->SetDown(on);
  // The children follow the power (power and scope buttons excepted); the
  // panel itself stays enabled so that those can still be pressed.
  qdPanel1->Enable4All = true;
  qdPanel1->SetEnabled(on);
  qdPanel1->Enable4All = false;
  qdPanel1->SetEnabled(true);
  qdPanel16->SetEnabled(on);
  qdPanel17->SetEnabled(on);
  KeepScopeArrows();
  WPARAM status;
  if (on) {
    QLXDisable(this);
    FocusIfEnabled(qdKnob1);
    status = kSlaveIdle;
  } else {
    // A scan ends in any state; its scan mode is off while it listens or pauses.
    if (K7->GetScanMode() || Scanner.IsRunning()) {
      Scanner.Stop();
      Sweep.Stop();
    }
    status = kSlaveReceiverOff;
  }
  PostToMaster(WM_USER + 5, status, 0);
}

void TK7form::K7MuteChanged(TObject*) {
  qdSpeedButton59->SetDown(K7->GetMute() != 0);
  // An inactive slave stays silent whoever unmutes it.
  if (Slave.IsSlave() && !QLX->Visible()) K7->SetMute(1);
}

void TK7form::K7VolumeChanged(TObject*) { myIntEdit6->SetValue(K7->GetReceiverVolume()); }

void TK7form::K7DefeatChanged(TObject*) {
  if (qdSpeedButton8->Down() == K7->GetSquelchDefeat()) return;
  qdSpeedButton8->SetDown(K7->GetSquelchDefeat());
  qdSpeedButton8Click(qdSpeedButton8);
}

void TK7form::K7AfcChanged(TObject*) {
  const bool afc = K7->GetAFC();
  if (!TuneToPeakDeadline) {
    qdSpeedButton74->SetDown(afc);
  } else if (!afc) {
    qdSpeedButton74->SetDown(false);
    TuneToPeakDeadline = 0;
  }
}

void TK7form::K7SignalChanged(TObject*) { myLabel24->SetCaption(FormatFloat("0", K7->GetSS()) + " dBm"); }

void TK7form::K7BandwidthChanged(TObject*) {}

void TK7form::K7IFShiftChanged(TObject*) {}

// ---------------------------------------------------------------------------
// The plug-ins' disable flags

void TK7form::QLXDisable(TObject*) {
  const uint32_t flags = static_cast<uint32_t>(QLX->Disabled());
  auto set = [flags](int bit) { return (flags >> bit) & 1u; };
  // The S-meter and squelch panels also stay off while the AGC is.
  const bool automatic = K7->GetAGC() != kAgcOff;
  qdPanel17->SetEnabled(PanelAllowed(*this, 0));
  KeepScopeArrows();
  Exit1->SetEnabled(!set(1));
  qdPanel16->SetEnabled(PanelAllowed(*this, 2));
  for (TMenuItem* m : {Plugins1, Trunking1, Demodulators1, DSP1, DF1, Decoders1, Modetools1}) m->SetEnabled(!set(4));
  myFrequencyEdit1->SetReadOnly(set(8));
  qdPanel5->SetEnabled(PanelAllowed(*this, 8));
  qdKnob1->SetEnabled(PanelAllowed(*this, 8));
  qdPanel7->SetEnabled(automatic && PanelAllowed(*this, kSMeterPanelBit));
  qdPanel9->SetEnabled(automatic && PanelAllowed(*this, kSquelchPanelBit));
  qdPanel10->SetEnabled(PanelAllowed(*this, kIFGainPanelBit));
  qdPanel6->SetEnabled(PanelAllowed(*this, 19));
  qdPanel14->SetEnabled(PanelAllowed(*this, 20));
  constexpr uint32_t kWholePanel = 0x00FFFF00;
  qdPanel1->Enable4All = false;
  qdPanel1->SetEnabled((flags & kWholePanel) != kWholePanel);
  qdSpeedButton16Click(this);
  if (qdPanel10->Enabled()) qdSpeedButton4Click(this);
}
