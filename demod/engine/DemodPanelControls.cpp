// The handlers behind the panel's controls: what each stores in the
// settings record, writes to the DSP, shows on the IF display and tells the
// host. A handler called with a null sender (by the panel itself) tells the
// host nothing.
#include <cmath>
#include <cstdio>

#include "ControlMath.h"
#include "DemodPanel.h"
#include "DspWords.h"
#include "FormatNumber.h"
#include "KQ_OwfFile.h"
#include "PanelValues.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"

using namespace panel;

// Yields the first pressed button's row, or -1 when none is down, which SetDemodMode takes as
// nothing to apply.
int32_t DemodPanel::CurrentModeRow() const {
  for (int row = 0; row < kModeRows; ++row)
    if (ModeButtons[row]->down) return row;
  return -1;
}

bool DemodPanel::SideBand() const { return Settings.ModeId == kModeLsb || Settings.ModeId == kModeUsb; }

// Snaps and writes back the value only while the edit's spin button is being dragged; a typed
// value returns unchanged. The drag step is refreshed in both cases.
double DemodPanel::SnapEdit(KQ_NumEdit* edit, double value, bool widthEdit) {
  const bool dragging = (edit->style & KQWS_SPINBUTTON) && edit->spin && edit->spin->dragging;
  const controlmath::Snapped snapped = controlmath::SnapValue(value, widthEdit, dragging);
  edit->SetDragSteps(snapped.dragStep);
  return dragging ? edit->SetValue(snapped.value) : value;
}

int32_t DemodPanel::SquelchQuery(SQUELCHPARAMS* params) {
  return SendToHost(QLX_CMD_GET_SETTING, QLX_GET_SQUELCH, sizeof *params, params);
}

// The two groups exclude each other: FM shows the squelch and noise controls, and the other
// demodulator kinds show the SAGC row instead.
void DemodPanel::ShowSquelchGroup(bool fm) {
  const int fmShow = fm ? SW_SHOW : SW_HIDE, sagcShow = fm ? SW_HIDE : SW_SHOW;
  for (KQ_Window* w : {static_cast<KQ_Window*>(SquelchLabel), static_cast<KQ_Window*>(SquelchEdit),
                       static_cast<KQ_Window*>(SquelchButton), static_cast<KQ_Window*>(NoiseLabel),
                       static_cast<KQ_Window*>(NoiseEdit)})
    w->Show(fmShow);
  SagcLabel->Show(sagcShow);
  for (KQ_Button* b : SagcButtons) b->Show(sagcShow);
}

// The mode buttons' click: the pressed button names the row.
void DemodPanel::SetDemodMode(KQ_Window* sender) {
  const int row = CurrentModeRow();
  if (row >= 0) ApplyModeRow(row, sender != nullptr);
}

// tellHost governs only the mode command near the end. The SAGC speed, audio filter state,
// bandwidth and IF shift go to the host on every call with a valid row.
void DemodPanel::ApplyModeRow(int32_t row, bool tellHost) {
  if (row < 0 || row >= kModeRows) return;
  const ModeRow& mode = ModeTable[row];
  // Set before the calls below, because they pick their mode block and audio filter entry by this
  // id.
  Settings.ModeId = mode.modeId;
  ModeButtons[row]->SetDown(1);
  HostMode = mode.alternateHostMode;
  if (Engine.OwfFile && RecordButton->down) Engine.OwfFile->AddMarker(2, static_cast<uint32_t>(HostMode));
  DemodKind = mode.demodKind;
  WriteDspWord(DspAddrDemodKind, DemodKind);
  if (Settings.ModeId == kModeCw) SetToneWords(Settings.CwToneFrequency, -1);
  if (DemodKind == kDemodKindIsb) SetIsbChannel();
  // The host hears the speed with every mode change, whoever made it.
  SetSagcSpeed(this);
  const bool fm = DemodKind == kDemodKindFm;
  ShowSquelchGroup(fm);
  OnRitButton(nullptr);

  AudioFilterEntry& filter = Settings.AudioFilterSettings[Settings.ModeId];
  AudioFilterButton->SetDown(filter.FilterOn != 0);
  filter.FilterOn = AudioFilterButton->down;
  SetupWindow->filterOnButton->SetDown(filter.FilterOn);
  // With the filter button down this hands over the user's filter. With it up, ApplyIfFilter below
  // designs the taps again for the new mode's bandwidth.
  DesignAudioFir(Engine.AudioFir.cutOffHigh);
  SendDemodData();

  // The new limit has to be in place before ApplyIfFilter, which passes the bandwidth through this
  // edit and works on with what the edit returns.
  IfBandwidthEdit->SetMaximum(SideBand() ? 7500 : 15000);
  // The settings hold half the bandwidth, so it is doubled here: a stored 1350 is applied as 2700.
  ApplyIfFilter(2 * Trunc(Settings.ModeSettings[Settings.ModeId].IfBandwidth), 1, Trunc(IfShiftEdit->value), 1);
  if (fm) {
    SquelchButton->SetDown(Settings.FmSquelchOn[0] != 0);
    SquelchEdit->SetValue(Settings.FmSquelchLevel[0]);
  }
  SetupWindow->SelectModePage();
  ToolWindowsAfterControl(true);
  UpdatePresetButtons();
  if (tellHost) SendToHost(QLX_CMD_SET_MODE, static_cast<uint32_t>(mode.hostMode), 0, nullptr);
  // Comes after the FM button and level are restored, since the squelch word is computed from
  // both. The null sender keeps the squelch command from going out.
  OnSquelchEdit(nullptr, SquelchEdit->value);
}

// The audio filter's state to the host, as the setup dialog's controls hold it.
void DemodPanel::SendDemodData() {
  // Value 0 without data means the filter is off. Otherwise value 2 carries three words: low
  // cut-off, high cut-off and de-emphasis, where a low cut-off of 0 stands for low-pass.
  // DemodDataChanged reads the same layout.
  if (!AudioFilterButton->down) {
    SendToHost(QLX_CMD_SET_DEMOD_DATA, 0, 0, nullptr);
    return;
  }
  int32_t record[3] = {SetupWindow->bandPassButton->down ? Trunc(SetupWindow->cutOffLowEdit->value) : 0,
                       Trunc(SetupWindow->cutOffHighEdit->value), Trunc(SetupWindow->deemphasisEdit->value)};
  SendToHost(QLX_CMD_SET_DEMOD_DATA, 2, sizeof record, record);
}

void DemodPanel::UpdatePresetButtons() {
  const ModeBlock& m = Settings.ModeSettings[Settings.ModeId];
  for (int i = 0; i < 15; ++i) {
    KQString_Set_String(&TextBuffer, "");
    // Presets are full bandwidths shown in thousands, so 2700 is formatted from 2.7.
    FormatNumber(&TextBuffer, "%.3lg", m.IfPresets[i] * 0.001);
    PresetButtons[i]->SetText(TextBuffer.text);
  }
}

// The common path for bandwidth, shift, RIT and notch changes. It takes the full bandwidth,
// updates the filter, settings, DSP words and IF display together, and each notify flag decides
// whether that value is sent to the host.
void DemodPanel::ApplyIfFilter(int32_t bandwidth, int32_t notifyBandwidth, int32_t shift, int32_t notifyShift) {
  // While this is set, HandleHostNotify drops bandwidth and IF shift notifications, so a host that
  // answers inside the sends below cannot start a second pass in the middle of this one.
  FilterBusy = 1;
  const int32_t bw = Trunc(IfBandwidthEdit->SetValue(bandwidth));
  const ModeBlock& m = Settings.ModeSettings[Settings.ModeId];
  // A preset button is down only on an exact match with the full bandwidth; any other width
  // releases them all.
  for (int i = 0; i < 15; ++i) PresetButtons[i]->SetDown(m.IfPresets[i] == bw);
  if (notifyBandwidth) SendToHost(QLX_CMD_SET_BANDWIDTH, static_cast<uint32_t>(bw), 0, nullptr);
  const int32_t half = bw / 2;
  // A pure shift, RIT or notch change leaves the taps alone. The notify flag forces the design
  // even at an equal width, so that after a mode change the new mode's block is stored too.
  if (notifyBandwidth || half != Trunc(Engine.IfFir.cutOffHigh)) {
    KQFIR_CutOffHigh(&Engine.IfFir, static_cast<float>(half));
    Settings.ModeSettings[Settings.ModeId].IfBandwidth = half;
    Engine.HandIfTaps();
  }
  Settings.IfShift = IfShiftEdit->SetValue(shift);
  if (notifyShift) SendToHost(QLX_CMD_SET_IF_SHIFT, static_cast<uint32_t>(Trunc(Settings.IfShift)), 0, nullptr);
  IfCentre = Trunc(Settings.IfShift) + kIfCentreHz;
  // RIT moves the centre only while its edit is enabled, so handlers must set that state before
  // calling here. A shift of 200 with an offset of -50 puts the centre 150 above kIfCentreHz.
  if (RitEdit->enabled && Settings.RitOn) IfCentre += Settings.RitOffset;

  float low = static_cast<float>(IfCentre - half), high = static_cast<float>(IfCentre + half);
  int32_t point = IfCentre;
  uint32_t lowColor = kRed, highColor = kRed;
  // A sideband lies wholly on one side of IfCentre, and the DSP is pointed at its middle. With
  // half = 1350, LSB spans IfCentre - 2700 to IfCentre with the point at IfCentre - 1350; USB is
  // the mirror image with the opposite tone sign. The edge that stays at IfCentre is drawn dark
  // red.
  if (Settings.ModeId == kModeLsb) {
    low = static_cast<float>(IfCentre - 2 * half), high = static_cast<float>(IfCentre);
    point = IfCentre - half;
    SetToneWords(half, 1);
    highColor = kDarkRed;
  } else if (Settings.ModeId == kModeUsb) {
    low = static_cast<float>(IfCentre), high = static_cast<float>(IfCentre + 2 * half);
    point = IfCentre + half;
    SetToneWords(half, -1);
    lowColor = kDarkRed;
  }
  // Must see the new point before IfShiftWord changes, as the passband offset is worked out from
  // the difference. A shift meant for the host also forces the write of an unchanged point.
  WriteIfShiftWords(point, notifyShift != 0);
  const bool filterUp = !AudioFilterButton->down;
  // The audio cut-off follows the passband unless the user's filter is on. Sideband audio reaches
  // the full width, 2700 for a 2700 band, while the other modes need half, 3000 for a 6000 band.
  if (filterUp) DesignAudioFir(DemodKind == kDemodKindSideband && Settings.ModeId != kModeCw ? bw : half);

  SignalDisplay* d = IfDisplay;
  // The notch is placed from the fixed kIfCentreHz, so it does not move with IF shift or RIT. A
  // notch at 1000 with width 200 has its edges 900 and 1100 above that centre.
  if (Settings.NotchOn) {
    const float centre = static_cast<float>(Settings.NotchFrequency + kIfCentreHz);
    const float w = static_cast<float>(Settings.NotchWidth / 2);
    d->SetBandCount(2);
    d->SetMarkerCount(6);
    d->SetBand(1, centre - w, centre + w, 0);
    d->SetBandColor(1, kNotchBandColor);
    d->SetMarker(3, centre, kNotchMarkerColor, 1, 0, 0, 0);
    d->SetMarker(4, centre - w, kNotchMarkerColor, 1, 0, 0, 0);
    d->SetMarker(5, centre + w, kNotchMarkerColor, 1, 0, 0, 0);
  } else {
    d->SetBandCount(1);
    d->SetMarkerCount(3);
  }
  d->SetBand(0, low, high, 1);
  d->SetMarker(0, (low + high) / 2, kRed, 1, 0, 0, 0);
  d->SetMarker(1, low, lowColor, lowColor == kRed, 0, 0, 0);
  d->SetMarker(2, high, highColor, highColor == kRed, 0, 0, 1);
  FilterBusy = 0;
}

// Publishes the inputs first, then has the engine write the volume word. It also enables or
// disables the whole panel by the power state, which is why power changes come through here.
void DemodPanel::ApplyVolume(KQ_Window* sender) {
  PublishVolume();
  Engine.WriteVolumeWord();
  if (sender) SendToHost(QLX_CMD_SET_VOLUME, static_cast<uint32_t>(Settings.VolumeLevel), 0, nullptr);
  Enable(PowerOn != 0);
}

// Kept apart from ApplyVolume so that PowerChanged can hand over the values at power-on while the
// word and the enabling wait for the stream.
void DemodPanel::PublishVolume() {
  Settings.VolumeLevel = Trunc(VolumeEdit->value);
  BlockEngine::VolumeInputs v;
  v.level = Settings.VolumeLevel;
  v.audioGain = Trunc(Settings.ModeSettings[Settings.ModeId].AudioGain);
  v.sagcGain = Settings.SagcSpeed != 0 && Settings.ModeId != kModeFm;
  v.amMode = Settings.ModeId == kModeAm || Settings.ModeId == kModeAms;
  Engine.PublishVolume(v);
}

void DemodPanel::OnVolumeEdit(KQ_Window* sender, double) { ApplyVolume(sender); }

void DemodPanel::SetSagcSpeed(KQ_Window* sender) {
  // The pressed button's index is the speed; with none pressed the stored speed stays.
  for (int i = 0; i < 4; ++i)
    if (SagcButtons[i]->down) Settings.SagcSpeed = i;
  const int32_t speed = Settings.SagcSpeed;
  // Speed 0 is off and has no table entry, so speeds 1 to 3 read attack and decay at index 0 to 2.
  // FM gets a maximum gain of 0 whatever the speed.
  if (speed == 0 || Settings.ModeId == kModeFm) {
    WriteAgcMaxGain(0);
  } else {
    SetAgcAttack(static_cast<float>(Settings.SagcAttack[speed - 1]));
    SetAgcDecay(static_cast<float>(Settings.SagcDecay[speed - 1]));
    WriteAgcMaxGain(dspwords::AgcMaxGain(Settings.ModeSettings[Settings.ModeId].SagcReference));
  }
  // The published volume depends on whether SAGC is active, so it is refreshed after each speed
  // change.
  ApplyVolume(nullptr);
  if (sender) SendToHost(QLX_CMD_SET_SAGC, static_cast<uint32_t>(Settings.SagcSpeed), 0, nullptr);
  ToolWindowsAfterControl(true);
}

// Starts from the host's own flags and parameters, so whatever the panel does not set goes back as
// it came. Only FM stores the state and fills in the threshold.
void DemodPanel::OnSquelchButton(KQ_Window* sender) {
  SQUELCHPARAMS params{};
  uint32_t flags = static_cast<uint32_t>(SquelchQuery(&params)) & ~QLX_SQUELCH_THRESHOLD;
  const int32_t level = Trunc(SquelchEdit->value);
  if (Settings.ModeId == kModeFm) {
    Settings.FmSquelchOn[0] = SquelchButton->down;
    Settings.FmSquelchLevel[0] = level;
    if (SquelchButton->down) flags |= QLX_SQUELCH_THRESHOLD;
    params.Threshold = level;
  }
  if (sender) SendToHost(QLX_CMD_SET_SQUELCH, flags, sizeof params, &params);
  // The word is 0 with the button up, otherwise the level times 81: level 50 gives 4050.
  WriteDspWord(DspAddrAfSquelch, SquelchButton->down ? level * 81 : 0);
}

void DemodPanel::OnSquelchEdit(KQ_Window*, double) { OnSquelchButton(nullptr); }

void DemodPanel::OnMuteButton(KQ_Window* sender) {
  Settings.MuteOn = MuteButton->down;
  WriteDspWord(DspAddrMute, Settings.MuteOn);
  if (sender) SendToHost(QLX_CMD_SET_MUTE, static_cast<uint32_t>(Settings.MuteOn), 0, nullptr);
}

void DemodPanel::OnAudioFilterButton(KQ_Window* sender) {
  Settings.AudioFilterSettings[Settings.ModeId].FilterOn = AudioFilterButton->down;
  SetupWindow->filterOnButton->SetDown(AudioFilterButton->down);
  DesignAudioFir(Engine.AudioFir.cutOffHigh);
  if (sender) SendDemodData();
}

void DemodPanel::TakeNotchButton() {
  Settings.NotchOn = NotchButton->down;
  for (KQ_Window* w : {static_cast<KQ_Window*>(NotchFreqLabel), static_cast<KQ_Window*>(NotchWidthLabel),
                       static_cast<KQ_Window*>(NotchFreqEdit), static_cast<KQ_Window*>(NotchWidthEdit)})
    w->Enable(Settings.NotchOn != 0);
}

void DemodPanel::OnNotchButton(KQ_Window* sender) {
  TakeNotchButton();
  // Redraws the notch band for a user's click. The null sender in the next call then avoids a
  // second pass through ApplyIfFilter.
  if (sender) ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(IfShiftEdit->value), 0);
  OnNotchEdit(nullptr, 0.0);
}

void DemodPanel::OnNotchEdit(KQ_Window* sender, double value) {
  if (sender == NotchFreqEdit) SnapEdit(NotchFreqEdit, value, false);
  if (sender == NotchWidthEdit) SnapEdit(NotchWidthEdit, value, true);
  // Read from the edits after snapping, not from the argument, so callers with a null sender may
  // pass any value.
  Settings.NotchFrequency = NotchFreqEdit->value;
  Settings.NotchWidth = NotchWidthEdit->value;
  if (sender) ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(IfShiftEdit->value), 0);
  // The second trace follows the same condition as WriteNotchWords: notch on and no scan running.
  if (Settings.NotchOn && !Scanning) {
    IfDisplay->SetTraceCount(2);
    IfDisplay->SetTraceColor(0, kDarkRed);
    IfDisplay->SetTraceColor(1, kWhite);
    IfNotch.frequency = static_cast<float>(Settings.NotchFrequency + kIfCentreHz);
    IfNotch.width = static_cast<float>(Settings.NotchWidth);
  } else {
    IfDisplay->SetTraceCount(1);
    IfDisplay->SetTraceColor(0, kWhite);
  }
  WriteNotchWords();
}

void DemodPanel::OnBlankerButton(KQ_Window*) {
  Settings.BlankerOn = BlankerButton->down;
  ThresholdEdit->Enable(Settings.BlankerOn != 0);
  ThresholdLabel->Enable(Settings.BlankerOn != 0);
  Settings.BlankerThreshold = ThresholdEdit->value;
  WriteBlankerWord();
}

void DemodPanel::OnThresholdEdit(KQ_Window*, double value) {
  Settings.BlankerThreshold = value;
  WriteBlankerWord();
}

void DemodPanel::OnVideoFilterButton(KQ_Window*) {
  Settings.VideoFilterOn = VideoFilterButton->down;
  VideoFilterEdit->Enable(Settings.VideoFilterOn != 0);
  const uint64_t s = IfDisplay->style;
  IfDisplay->SetStyle(Settings.VideoFilterOn ? (s | SDS_SMOOTH) : (s & ~SDS_SMOOTH));
}

void DemodPanel::OnVideoFilterEdit(KQ_Window*, double value) {
  value = SnapEdit(VideoFilterEdit, value, false);
  IfDisplay->SetSmoothing(static_cast<float>(value));
  // Stores and shows the frequency the display holds after the call, which need not be the one
  // entered.
  Settings.VideoFilterFrequency = IfDisplay->smoothingFrequency;
  VideoFilterEdit->SetValue(Settings.VideoFilterFrequency);
}

void DemodPanel::OnIfBandwidthEdit(KQ_Window*, double value) {
  value = SnapEdit(IfBandwidthEdit, value, true);
  ApplyIfFilter(Trunc(value), 1, Trunc(IfShiftEdit->value), 0);
}

void DemodPanel::OnPresetButton(KQ_Window* sender) {
  for (int i = 0; i < 15; ++i)
    if (PresetButtons[i] == sender)
      ApplyIfFilter(Trunc(Settings.ModeSettings[Settings.ModeId].IfPresets[i]), 1, Trunc(IfShiftEdit->value), 0);
}

void DemodPanel::OnIfShiftEdit(KQ_Window*, double value) {
  value = SnapEdit(IfShiftEdit, value, false);
  // Cleared first, so that WriteIfShiftWords takes the passband offset back to 0 instead of
  // carrying on a drag.
  PassbandDrag = 0;
  ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(value), 1);
}

void DemodPanel::ResetIfShift(KQ_Window*) {
  IfShiftEdit->SetDragSteps(10);
  PassbandDrag = 0;
  ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, 0, 1);
}

void DemodPanel::OnRitEdit(KQ_Window*, double value) {
  Settings.RitOffset = Trunc(value);
  ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(IfShiftEdit->value), 0);
}

void DemodPanel::OnRitButton(KQ_Window* sender) {
  Settings.RitOn = RitButton->down;
  const bool rit = Settings.ModeId == kModeLsb || Settings.ModeId == kModeUsb || Settings.ModeId == kModeCw;
  RitLabel->Enable(rit);
  RitButton->Enable(rit);
  RitEdit->Enable(rit && Settings.RitOn);
  // ApplyModeRow passes null because it runs ApplyIfFilter itself later, by which time the RIT
  // edit's enabled state is settled.
  if (sender) ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(IfShiftEdit->value), 0);
}

void DemodPanel::ToggleSetup(KQ_Window*) {
  if (SetupWindow->IsVisibleInTree()) SetupWindow->Show(SW_HIDE);
  else ShowToolWindow(SetupWindow);
}

// Resets the current mode only; the other modes keep their settings.
void DemodPanel::RestoreDefaults() {
  const int32_t id = Settings.ModeId;
  const ModeBlock& defaults = DefaultSettings.ModeSettings[id];
  ModeBlock& mode = Settings.ModeSettings[id];
  ApplyIfFilter(2 * Trunc(defaults.IfBandwidth), 1, Trunc(IfShiftEdit->value), 0);
  // Has to precede SetSagcSpeed, which computes the maximum gain from this reference.
  mode.SagcReference = defaults.SagcReference;
  SetSagcSpeed(nullptr);
  // The default record holds gains of the older unit.
  mode.AudioGain = defaults.AudioGain * 16;
  Settings.AudioFilterSettings[id] = DefaultSettings.AudioFilterSettings[id];
  // Repeated although SetSagcSpeed already applied the volume, because the audio gain has changed
  // since.
  ApplyVolume(nullptr);
  for (int i = 0; i < 15; ++i) mode.IfPresets[i] = defaults.IfPresets[i];
  UpdatePresetButtons();
  if (id == kModeCw) {
    Settings.CwToneFrequency = DefaultSettings.CwToneFrequency;
    SetToneWords(Settings.CwToneFrequency, -1);
  }
  SetupWindow->LoadModePage();
  ToolWindowsAfterControl(false);
  // Applies the mode again so that the restored filter entry and presets reach the buttons and the
  // DSP. The mode command is not sent, as the mode itself is unchanged.
  ApplyModeRow(RowOfModeId(Settings.ModeId), false);
}
