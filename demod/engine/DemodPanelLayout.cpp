// The panel's controls: positions, sizes, settings and callbacks.
#include <cstdio>

#include "DemodPanel.h"
#include "KQDynamicPixMap.h"
#include "SetupDialog.h"
#include "ShownControl.h"
#include "SignalDisplay.h"
#include "ZoomGlyphs.h"

namespace {

// Rows of the lower part: transport, labels, controls.
constexpr int y1 = 196;
// The rows stack without overlap: the transport buttons at y1 are 20 high and end at 216, where
// the labels begin.
constexpr int y2 = 216;
// Labels are 13 high, so 216 + 13 = 229 leaves one pixel above the controls.
constexpr int y3 = 230;

constexpr uint32_t kAlignCentre = 5;
constexpr uint32_t kAlignRight = 6;

// Turns a member function into the plain function a click callback takes, with the panel passed as
// an untyped pointer. The context given to Set must be a DemodPanel pointer; a pointer to another
// type would be cast wrongly without any warning.
template <void (DemodPanel::*Handler)(KQ_Window*)>
void Click(void* panel, KQ_Window* sender) {
  (static_cast<DemodPanel*>(panel)->*Handler)(sender);
}

// The same adapter for edits, whose callback also carries the new value.
template <void (DemodPanel::*Handler)(KQ_Window*, double)>
void Changed(void* panel, KQ_Window* sender, double value) {
  (static_cast<DemodPanel*>(panel)->*Handler)(sender, value);
}

KQ_Button* Bold(KQ_Button* button) {
  button->font.SetHeight(-13);
  button->font.SetWeight(700);
  return button;
}

// Radio rows pass different group numbers (1 modes, 2 SAGC, 3 presets), so that each row keeps a
// choice of its own; toggle and repeat buttons stay at 0.
KQ_Button* Kind(KQ_Button* button, int32_t kind, int32_t group = 0) {
  button->SetKind(kind);
  button->group = group;
  return button;
}

// A numeric edit with the spin button and without engineering prefixes.
KQ_NumEdit* SpinEdit(KQ_Window* parent, int x, int y, int w, int h, double minimum, double maximum, int dragSteps) {
  auto* edit = new KQ_NumEdit(parent, x, y, w, h);
  // Changes two style bits and keeps those the constructor set.
  edit->SetStyle((edit->style | KQWS_SPINBUTTON) & ~KQWS_ENGINEERING);
  edit->SetMinimum(minimum);
  edit->SetMaximum(maximum);
  edit->SetAlignment(2);
  // Zero leaves the control's own drag setting alone.
  if (dragSteps) edit->SetDragSteps(dragSteps);
  return edit;
}

KQ_Label* Label(KQ_Window* parent, int x, int y, int w, int h, const char* text, uint32_t align, bool bracket) {
  auto* label = new KQ_Label(parent, x, y, w, h, text, align);
  if (bracket) label->SetStyle(label->style | KQWS_BRACKET);
  return Shown(label);
}

}  // namespace

// Builds the controls from Settings. Where a control has both a stored state and a callback, the
// state is loaded first, so filling it in cannot run a handler while later controls do not exist
// yet. Keep that order when adding one.
void DemodPanel::CreateControls() {
  const SettingsRecord& s = Settings;
  for (int i = 0; i < kModeRows; ++i) {
    // The table's name may fill its field without a terminating zero. The precision in the format
    // stops reading after four characters, and the buffer is one byte longer than the field.
    char caption[sizeof ModeTable[i].name + 1] = {};
    std::snprintf(caption, sizeof caption, "%.4s", ModeTable[i].name);
    // A step of 40 and a width of 39 leave a one-pixel gap. Eight rows fit: the eighth runs from
    // 286 to 325, just before the Test button at 326.
    KQ_Button* b = Kind(Bold(new KQ_Button(this, 6 + 40 * i, 4, 39, 20, caption)), KQ_BUTTON_RADIO, 1);
    // Compares the row's mode id, not its index, so the table may list the modes in another order.
    b->SetDown(ModeTable[i].modeId == s.ModeId);
    b->OnClick.Set(&Click<&DemodPanel::SetDemodMode>, this);
    ModeButtons[i] = Shown(b);
  }
  Shown(Bold(new KQ_Button(this, 326, 4, 35, 20, "Test")))->OnClick.Set(&Click<&DemodPanel::ToggleTestWindow>, this);
  StudyButton = Shown(Bold(new KQ_Button(this, 362, 4, 43, 20, "Study")));
  StudyButton->OnClick.Set(&Click<&DemodPanel::ToggleStudyWindow>, this);
  Shown(Bold(new KQ_Button(this, 411, 4, 59, 20, "Setup")))->OnClick.Set(&Click<&DemodPanel::ToggleSetup>, this);

  // Must be assigned before SetUpIfDisplay, which works through this member.
  IfDisplay = Shown(new SignalDisplay(this, 5, 28, 400, 164));
  SetUpIfDisplay();

  SkipBackButton = Shown(Kind(new KQ_Button(this, 6, y1, 26, 20, KQ_GLYPH_REWIND), KQ_BUTTON_REPEAT));
  SkipBackButton->OnClick.Set(&Click<&DemodPanel::SkipBack>, this);
  StopButton = Shown(new KQ_Button(this, 32, y1, 20, 20, KQ_GLYPH_STOP));
  StopButton->OnClick.Set(&Click<&DemodPanel::StopRecording>, this);
  PauseButton = Shown(Kind(new KQ_Button(this, 52, y1, 20, 20, KQ_GLYPH_PAUSE), KQ_BUTTON_TOGGLE));
  PlayButton = Shown(Kind(new KQ_Button(this, 72, y1, 20, 20, KQ_GLYPH_PLAY), KQ_BUTTON_TOGGLE));
  PlayButton->OnClick.Set(&Click<&DemodPanel::OpenPlayback>, this);
  LoopButton = Shown(Kind(new KQ_Button(this, 92, y1, 20, 20, KQ_GLYPH_LOOP), KQ_BUTTON_TOGGLE));
  LoopButton->SetDown(s.LoopPlayback != 0);
  SkipForwardButton = Shown(Kind(new KQ_Button(this, 112, y1, 26, 20, KQ_GLYPH_FORWARD), KQ_BUTTON_REPEAT));
  SkipForwardButton->OnClick.Set(&Click<&DemodPanel::SkipForward>, this);
  for (KQ_Button* b : {SkipBackButton, SkipForwardButton}) b->firstDelay = 500, b->repeatInterval = 100;
  RecordButton = Shown(Kind(new KQ_Button(this, 138, y1, 20, 20, KQ_GLYPH_RECORD), KQ_BUTTON_TOGGLE));
  // Red, since Windows colour values hold red in the lowest byte.
  RecordButton->SetGlyphColor(0x0000FF);
  RecordButton->OnClick.Set(&Click<&DemodPanel::StartRecording>, this);
  IfButton = Shown(Kind(Bold(new KQ_Button(this, 160, y1, 20, 20, "IF")), KQ_BUTTON_TOGGLE));
  IfButton->OnClick.Set(&Click<&DemodPanel::FixRecordingExtension>, this);
  // The two text fields and the slider share the height of the button row: text from 194 to 204,
  // slider from 207 to 216.
  TimeLabel = Label(this, 183, y1 - 2, 114, 10, "0:00:00/0:00:00", kAlignRight, false);
  SizeLabel = Label(this, 299, y1 - 2, 61, 10, "0.000MB", kAlignRight, false);
  for (KQ_Label* l : {TimeLabel, SizeLabel}) {
    l->SetColor(0xFFFFFF);
    // A fixed-pitch face keeps the digits from shifting sideways as the counters change.
    l->font.SetFaceName("Courier New");
  }
  PositionSlider = Shown(new KQ_Slider(this, 183, y1 + 11, 177, 9, KQ_SLIDER_LEFT_TO_RIGHT));
  ZoomInButton = Shown(new KQ_Button(this, 364, y1, 20, 20, ZoomGlyph(0)));
  ZoomOutButton = Shown(new KQ_Button(this, 385, y1, 20, 20, ZoomGlyph(1)));
  // One handler serves both buttons and tells them apart by comparing the sender with these two
  // members.
  for (KQ_Button* b : {ZoomInButton, ZoomOutButton}) b->OnClick.Set(&Click<&DemodPanel::ZoomIfDisplay>, this);

  NotchButton = Shown(Kind(new KQ_Button(this, 411, 28, 59, 18, "Notch filter"), KQ_BUTTON_TOGGLE));
  NotchButton->SetDown(s.NotchOn != 0);
  NotchButton->OnClick.Set(&Click<&DemodPanel::OnNotchButton>, this);
  NotchFreqLabel = Label(this, 411, 48, 59, 13, "Frequency", kAlignCentre, false);
  // An offset from the IF centre, as MarkerDragged stores it. With the centre at 12000, the limits
  // give 4500 and 19500, the same as for the passband.
  NotchFreqEdit = Shown(SpinEdit(this, 411, 63, 59, 20, -7500, 7500, 10));
  NotchFreqEdit->SetValue(s.NotchFrequency);
  NotchWidthLabel = Label(this, 411, 85, 59, 13, "Bandwidth", kAlignCentre, false);
  // Full width, not half: dragging a notch edge to 400 Hz from the notch marker enters 800.
  NotchWidthEdit = Shown(SpinEdit(this, 411, 100, 59, 20, 1, 3000, 10));
  NotchWidthEdit->SetValue(s.NotchWidth);
  for (KQ_NumEdit* e : {NotchFreqEdit, NotchWidthEdit}) {
    e->SetMaxLength(11);
    // MarkerDragged calls this same handler itself after it has set either edit.
    e->OnValueChanged.Set(&Changed<&DemodPanel::OnNotchEdit>, this);
  }
  BlankerButton = Shown(Kind(new KQ_Button(this, 411, 124, 59, 18, "Blanker"), KQ_BUTTON_TOGGLE));
  BlankerButton->SetDown(s.BlankerOn != 0);
  BlankerButton->OnClick.Set(&Click<&DemodPanel::OnBlankerButton>, this);
  ThresholdLabel = Label(this, 411, 144, 59, 13, "Threshold", kAlignCentre, false);
  // Passed to Shown only after its style, unit and value are set.
  ThresholdEdit = SpinEdit(this, 411, 159, 59, 20, 0, 100, 0);
  ThresholdEdit->SetStyle(ThresholdEdit->style | KQWS_ENGINEERING);  // the unit is shown
  ThresholdEdit->SetUnit("%");
  ThresholdEdit->SetValue(s.BlankerThreshold);
  Shown(ThresholdEdit)->OnValueChanged.Set(&Changed<&DemodPanel::OnThresholdEdit>, this);
  VideoFilterButton = Shown(Kind(new KQ_Button(this, 411, 183, 59, 18, "Video filter"), KQ_BUTTON_TOGGLE));
  VideoFilterButton->SetDown(s.VideoFilterOn != 0);
  VideoFilterButton->OnClick.Set(&Click<&DemodPanel::OnVideoFilterButton>, this);
  VideoFilterEdit = Shown(SpinEdit(this, 411, 205, 59, 20, 1, 24000, 10));
  VideoFilterEdit->SetMaxLength(11);
  VideoFilterEdit->SetValue(s.VideoFilterFrequency);
  VideoFilterEdit->Enable(s.VideoFilterOn != 0);
  VideoFilterEdit->OnValueChanged.Set(&Changed<&DemodPanel::OnVideoFilterEdit>, this);

  Label(this, 5, y2, 63, 13, "IF bandwidth", kAlignCentre, false);
  // ZoomIfDisplay and MarkerDragged read the current bandwidth from this edit, so it needs its
  // value before either runs.
  IfBandwidthEdit = Shown(SpinEdit(this, 6, y3, 61, 20, 1, 15000, 100));
  IfBandwidthEdit->OnValueChanged.Set(&Changed<&DemodPanel::OnIfBandwidthEdit>, this);
  for (int i = 0; i < 15; ++i) {
    // The last of the 15 starts at 6 + 31 * 14 = 440 and ends at 470, level with the right-hand
    // column.
    PresetButtons[i] = Shown(Kind(new KQ_Button(this, 6 + 31 * i, y2 + 38, 30, 18, " "), KQ_BUTTON_RADIO, 3));
    PresetButtons[i]->OnClick.Set(&Click<&DemodPanel::OnPresetButton>, this);
  }
  Label(this, 68, y2, 77, 13, "IF shift", kAlignCentre, true);
  IfShiftEdit = Shown(SpinEdit(this, 68, y3, 46, 20, -7500, 7500, 100));
  IfShiftEdit->SetValue(s.IfShift);
  IfShiftEdit->OnValueChanged.Set(&Changed<&DemodPanel::OnIfShiftEdit>, this);
  Shown(new KQ_Button(this, 115, y3, 30, 20, "Res"))->OnClick.Set(&Click<&DemodPanel::ResetIfShift>, this);
  RitLabel = Label(this, 146, y2, 77, 13, "RIT", kAlignCentre, true);
  RitEdit = Shown(SpinEdit(this, 146, y3, 46, 20, -1000, 1000, 10));
  RitEdit->SetDragPixels(5);
  RitEdit->SetValue(s.RitOffset);
  RitEdit->OnValueChanged.Set(&Changed<&DemodPanel::OnRitEdit>, this);
  RitButton = Shown(Kind(new KQ_Button(this, 193, y3, 29, 20, "On"), KQ_BUTTON_TOGGLE));
  RitButton->SetDown(s.RitOn != 0);
  RitButton->OnClick.Set(&Click<&DemodPanel::OnRitButton>, this);

  SagcLabel = Label(this, 223, y2, 123, 13, "SAGC", kAlignCentre, true);
  static const char* const kSagcNames[4] = {"Off", "Slow", "Med", "Fast"};
  // Positions and widths belong together: each button starts one pixel after the last one ends, as
  // in 223 + 28 + 1 = 252.
  static const int kSagcX[4] = {223, 252, 285, 316};
  static const int kSagcWidth[4] = {28, 32, 30, 30};
  for (int i = 0; i < 4; ++i) {
    SagcButtons[i] =
        Shown(Kind(new KQ_Button(this, kSagcX[i], y3, kSagcWidth[i], 20, kSagcNames[i]), KQ_BUTTON_RADIO, 2));
    // The index is the stored speed, so the order of the names must not change. A speed outside 0
    // to 3 leaves all four up.
    SagcButtons[i]->SetDown(s.SagcSpeed == i);
    SagcButtons[i]->OnClick.Set(&Click<&DemodPanel::SetSagcSpeed>, this);
  }
  // From here to the noise edit, the controls lie over the SAGC ones, between 223 and 346.
  // ShowSquelchGroup therefore runs last, when both groups exist.
  SquelchLabel = Label(this, 223, y2, 61, 13, "AF Squelch", kAlignCentre, false);
  SquelchEdit = SpinEdit(this, 223, y3, 30, 20, 0, 99, 0);
  SquelchEdit->SetStyle(SquelchEdit->style | KQWS_NOUNITSPACE);
  // A fixed starting value; it does not come from Settings.
  SquelchEdit->SetValue(10);
  Shown(SquelchEdit)->OnValueChanged.Set(&Changed<&DemodPanel::OnSquelchEdit>, this);
  SquelchButton = Shown(Kind(new KQ_Button(this, 254, y3, 30, 20, "On"), KQ_BUTTON_TOGGLE));
  SquelchButton->OnClick.Set(&Click<&DemodPanel::OnSquelchButton>, this);
  NoiseLabel = Label(this, 285, y2, 61, 13, "Noise level", kAlignCentre, false);
  // Made without SpinEdit, as a read-only field needs no spin button or limits. It is centred
  // under its label, with 18 pixels on either side.
  NoiseEdit = new KQ_NumEdit(this, 303, y3, 25, 20);
  NoiseEdit->SetStyle((NoiseEdit->style | KQWS_READONLY) & ~KQWS_ENGINEERING);
  NoiseEdit->SetAlignment(2);
  NoiseEdit->SetValue(50);
  Shown(NoiseEdit);

  Label(this, 347, y2, 61, 13, "Volume", kAlignCentre, true);
  VolumeEdit = SpinEdit(this, 347, y3, 30, 20, 0, 31, 0);
  VolumeEdit->SetStyle(VolumeEdit->style | KQWS_NOUNITSPACE);
  VolumeEdit->SetDragPixels(10);
  VolumeEdit->SetValue(s.VolumeLevel);
  Shown(VolumeEdit)->OnValueChanged.Set(&Changed<&DemodPanel::OnVolumeEdit>, this);
  MuteButton = Shown(Kind(new KQ_Button(this, 378, y3, 30, 20, "Mute"), KQ_BUTTON_TOGGLE));
  MuteButton->SetDown(s.MuteOn != 0);
  MuteButton->OnClick.Set(&Click<&DemodPanel::OnMuteButton>, this);
  AudioFilterButton = Shown(Kind(new KQ_Button(this, 411, y3, 59, 20, "Audio filter"), KQ_BUTTON_TOGGLE));
  AudioFilterButton->OnClick.Set(&Click<&DemodPanel::OnAudioFilterButton>, this);

  // The SAGC and the AF squelch groups share one place; the mode picks.
  ShowSquelchGroup(Settings.ModeId == kModeFm);
}

void DemodPanel::SetUpIfDisplay() {
  SignalDisplay* d = IfDisplay;
  d->SetPlotKind(PlotSpectrum);
  // The window is set only if the display has an FFT at this point.
  if (d->GetFft()) KQFFT_WindowType(d->GetFft(), KQFFT_WINDOW_HANN);
  d->SetStyle((d->style | SDS_LEFTLABELS | SDS_SIGNEDFREQ | SDS_FREEMARKERS | SDS_RIGHTDRAG) & ~SDS_READOUT);
  d->SetSampleRate(48000.0f);
  // Starts with 10 kHz on either side of 12000, below the 24000 that a 48000 sample rate can show.
  // ZoomIfDisplay later replaces both limits.
  d->SetMinFrequency(2000.0);
  d->SetMaxFrequency(22000.0);
  // Affects the labels: 12000 reads as 0 and 2000 as -10000. Marker frequencies stay unshifted,
  // and MarkerDragged relies on that.
  d->SetFrequencyOffset(-12000.0);
  d->SetBandCount(1);
  // Marker 0 is the passband centre, 1 and 2 its edges. MarkerDragged treats 3 to 5 as the notch
  // and its edges, and ignores an index beyond the current count.
  d->SetMarkerCount(3);
  // Set even while the filter is off; the style bit below decides whether smoothing applies.
  d->SetSmoothing(static_cast<float>(Settings.VideoFilterFrequency));
  if (Settings.VideoFilterOn) d->SetStyle(d->style | SDS_SMOOTH);
  // 20000 Hz in 20 parts puts a line every 1000 Hz, so a label falls on every fifth line.
  d->SetGridDivisions(20);
  d->labelStep = 5000.0;
  // The three hooks are static functions that cast their context back to the panel, so the panel
  // must outlive their use by the display.
  d->BandColorCallback.Set(&DemodPanel::IfBandColor, this);
  d->OnDrag.Set(&DemodPanel::OnIfMarkerDragged, this);
  d->LabelHook.Set(&DemodPanel::DrawIfMarkerLabel, this);
}

// The setup dialog's audio filter section shows the current mode's entry.
void DemodPanel::LoadFilterControls() {
  // The mode id is used directly as the array index, so it must be a valid one, and SetupWindow
  // must already exist.
  const AudioFilterEntry& f = Settings.AudioFilterSettings[Settings.ModeId];
  SetupWindow->filterOnButton->SetDown(f.FilterOn != 0);
  (f.BandPass ? SetupWindow->bandPassButton : SetupWindow->lowPassButton)->SetDown(1);
  // Both cut-offs are filled in for either filter type.
  SetupWindow->cutOffLowEdit->SetValue(f.CutOffLow);
  SetupWindow->cutOffHighEdit->SetValue(f.CutOffHigh);
  SetupWindow->deemphasisEdit->SetValue(f.DeEmphasis);
}
