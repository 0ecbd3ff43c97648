/*
 * Builds the demodulator's setup window and keeps its controls, the panel's SettingsRecord and the
 * running demodulator in step. Handlers write a changed value into panel->Settings and then call
 * the panel to apply it; LoadModePage and BrowseRecordFile go the other way and fill controls from
 * the record. Per-mode values are reached through Settings.ModeId, so a page change goes through
 * the panel's ApplyModeRow, and SelectModePage brings the tab to the record's mode. The
 * constructor must finish the groups before it calls SelectModePage, which touches controls in
 * several of them.
 */
#include "SetupDialog.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "AboutWindow.h"
#include "DemodLogo.h"
#include "DemodPanel.h"
#include "DemodSettingsPanel.h"
#include "KQ_AudioWave.h"
#include "KQ_DeviceComboBoxes.h"
#include "KQ_Edit.h"
#include "KQ_FilterView.h"
#include "KQ_Grid.h"
#include "KQ_GroupBox.h"
#include "KQ_Label.h"
#include "KQ_MessagePump.h"
#include "KQ_SystemDialogs.h"
#include "KQ_TabControl.h"
#include "ModeTable.h"
#include "Paths.h"
#include "RecordingNames.h"
#include "ShownControl.h"
#include "SignalDisplay.h"

namespace {

// The callbacks take a plain function and a context pointer. The member function is fixed at
// compile time and the object arrives as the context, so the context registered with this thunk
// must be the SetupDialog itself.
template <void (SetupDialog::*Handler)(KQ_Window*)>
void Click(void* dialog, KQ_Window* sender) {
  (static_cast<SetupDialog*>(dialog)->*Handler)(sender);
}

template <void (SetupDialog::*Handler)(KQ_Window*, double)>
void Changed(void* dialog, KQ_Window* sender, double value) {
  (static_cast<SetupDialog*>(dialog)->*Handler)(sender, value);
}

// Hands the view on as the sender, which is how ApplyAudioFilter recognises a change made in the
// curve.
template <void (SetupDialog::*Handler)(KQ_Window*)>
void FilterMoved(void* dialog, KQ_FilterView* view) {
  (static_cast<SetupDialog*>(dialog)->*Handler)(view);
}

template <void (SetupDialog::*Handler)(KQ_Window*)>
void Selected(void* dialog, KQ_ComboBox* combo) {
  (static_cast<SetupDialog*>(dialog)->*Handler)(combo);
}

// Unlike the thunks above, this one expects the panel as its context, not the dialog.
void RestoreDefaultsClick(void* panel, KQ_Window*) { static_cast<DemodPanel*>(panel)->RestoreDefaults(); }

KQ_Label* Label(KQ_Window* parent, int x, int y, int w, int h, const char* text, uint32_t alignment) {
  return Shown(new KQ_Label(parent, x, y, w, h, text, alignment));
}

KQ_Edit* FileEdit(KQ_Window* parent, int x, int y, int w) {
  auto* edit = Shown(new KQ_Edit(parent, x, y, w, 18));
  edit->SetMaxLength(1023);
  return edit;
}

// The initial state is set before the caller attaches OnClick, so building a box cannot run its
// handler.
KQ_CheckBox* Box(KQ_Window* parent, int x, int y, int w, int h, const char* text, int32_t group, bool checked) {
  auto* box = Shown(new KQ_CheckBox(parent, x, y, w, h, text));
  box->group = group;
  box->SetChecked(checked ? 1 : 0);
  return box;
}

KQ_Button* Button(KQ_Window* parent, int x, int y, int w, int h, const char* text, int32_t kind, int32_t group) {
  auto* button = new KQ_Button(parent, x, y, w, h, text);
  button->SetKind(kind);
  button->group = group;
  return Shown(button);
}

// A right-aligned numeric edit with a spin button; "narrow prefix space"
// leaves no blank between number and unit prefix.
KQ_NumEdit* SpinEdit(KQ_Window* parent, int x, int y, int w, double minimum, double maximum, const char* unit,
                     bool narrow) {
  auto* edit = new KQ_NumEdit(parent, x, y, w, 20);
  uint64_t style = edit->style | KQWS_SPINBUTTON;
  if (narrow) style |= KQWS_NOUNITSPACE;
  edit->SetStyle(style);
  edit->SetMinimum(minimum);
  edit->SetMaximum(maximum);
  edit->SetAlignment(2);
  if (unit) edit->SetUnit(unit);
  return Shown(edit);
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, tail) == 0;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An exclusive bound: LoadModePage accepts ids 0 to 19, the range of the record's mode tables.
constexpr int32_t kHighestModeId = 20;

// Modes whose preset editor stops at 7,500 Hz; the others go up to 15,000 Hz.
bool NarrowPresets(int32_t modeId) { return modeId == kModeUsb || modeId == kModeLsb || modeId == kSettingsIsb; }

}  // namespace

SetupDialog::SetupDialog(DemodPanel* owner) : KQ_PopupWindow(owner, 100, 100, 600, 360, true), panel(owner) {
  KQString_Construct(&scratchText);
  CenterOnScreen();
  SetText("Demodulator Setup");
  font.SetFaceName("Arial");
  SetStyle(style & ~(KQWS_QUITONDESTROY | KQWS_EXTRABOX | KQWS_MAXIMIZEBOX | KQWS_MINIMIZEBOX));
  deleteOnClose = 0;  // the close box only hides the dialog

  BuildRecordingGroup();
  BuildSecondaryGroup();
  tabControl = Shown(new KQ_TabControl(this, 242, 26, 354, 330, 8));
  tabControl->OnPageChanged.Set(
      [](void* dialog, KQ_TabControl* tabs) { static_cast<SetupDialog*>(dialog)->OnPageChanged(tabs); }, this);
  // The filter and preset groups are children of the tab control rather than of a page, so a
  // single set of controls serves all modes and LoadModePage refills it.
  BuildFilterGroup();
  BuildPresetGroup();
  BuildModePages();
  // The two groups show on every page: they lie above the pages.
  for (KQ_Window* groupBox : {filterView->parent, presetGrid->parent})
    SetWindowPos(groupBox->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // In the other start modes this box is not created, which is why the destructor tests the
  // pointer before reading it.
  if (panel->StartMode == kStartPci)
    muteOnExitBox = Box(this, 10, 311, 120, 18, "Mute audio on exit", 0, panel->Settings.MuteOnExit != 0);
  showKhzBox = Box(this, 8, 333, 140, 18, "Show frequency in kHz", 0, panel->Settings.ShowKhz != 0);
  showKhzBox->OnClick.Set(&Click<&SetupDialog::OnShowKhz>, this);
  BuildSagcGroup();
  Button(this, 194, 311, 44, 18, "Help", KQ_BUTTON_PUSH, 0)->OnClick.Set(&Click<&SetupDialog::OnHelp>, this);
  Button(this, 194, 333, 44, 18, "About", KQ_BUTTON_PUSH, 0)->OnClick.Set(&Click<&SetupDialog::OnAbout>, this);

  // Without a sender no file dialog opens; the call just fills the file edits from the stored
  // name.
  BrowseRecordFile(nullptr);
  SelectModePage();
}

SetupDialog::~SetupDialog() {
  CloseHelp();
  // A panel being destroyed has let go of the dialog already and reads the
  // box itself; only a living panel is written to.
  if (panel && panel->SetupWindow == this) {
    // Clearing the panel's pointer first keeps the panel from reaching a dialog that is going
    // away.
    panel->SetupWindow = nullptr;
    if (muteOnExitBox) panel->Settings.MuteOnExit = muteOnExitBox->checked ? 1 : 0;
  }
  KQString_Destruct(&scratchText, 0);
}

void SetupDialog::BuildRecordingGroup() {
  const SettingsRecord& s = panel->Settings;
  auto* groupBox = Shown(new KQ_GroupBox(this, 4, 26, 234, 149, "Recording/Playback"));
  Label(groupBox, 4, 16, 22, 18, "Path", 4);
  pathEdit = FileEdit(groupBox, 28, 16, 202);
  Label(groupBox, 4, 38, 45, 18, "Audio file", 4);
  audioFileEdit = FileEdit(groupBox, 51, 38, 179);
  Label(groupBox, 4, 60, 45, 18, "IF file", 4);
  ifFileEdit = FileEdit(groupBox, 51, 60, 179);
  for (KQ_Edit* edit : {pathEdit, audioFileEdit, ifFileEdit})
    edit->OnFocusChanged.Set(&Click<&SetupDialog::OnFileNameEdited>, this);
  Button(groupBox, 170, 82, 60, 18, "Browse", KQ_BUTTON_PUSH, 0)
      ->OnClick.Set(&Click<&SetupDialog::BrowseRecordFile>, this);
  // The three boxes show one field: WriteMode 2, for example, checks the auto-increment box and
  // leaves the other two clear.
  overwriteBox = Box(groupBox, 4, 82, 162, 14, "Overwrite file", 1, s.WriteMode == 0);
  appendBox = Box(groupBox, 4, 98, 162, 14, "Append to file", 1, s.WriteMode == 1);
  autoIncrementBox = Box(groupBox, 4, 114, 162, 14, "Auto-increment file name", 1, s.WriteMode == 2);
  pauseBox = Box(groupBox, 4, 130, 162, 14, "Pause if below squelch", 0, s.PauseBelowSquelch != 0);
  for (KQ_CheckBox* box : {overwriteBox, appendBox, autoIncrementBox, pauseBox})
    box->OnClick.Set(&Click<&SetupDialog::OnRecordOption>, this);
}

void SetupDialog::BuildSecondaryGroup() {
  const SettingsRecord& s = panel->Settings;
  auto* groupBox = Shown(new KQ_GroupBox(this, 4, 179, 234, 52, "Secondary output"));
  // SecondaryOutput 0 leaves both boxes clear, which stands for no secondary output.
  secondaryIfBox = Box(groupBox, 4, 16, 43, 14, "IF", 2, s.SecondaryOutput == 1);
  secondaryAudioBox = Box(groupBox, 4, 33, 43, 14, "Audio", 2, s.SecondaryOutput == 2);
  for (KQ_CheckBox* box : {secondaryIfBox, secondaryAudioBox})
    box->OnClick.Set(&Click<&SetupDialog::ApplySecondaryOutput>, this);
  Label(groupBox, 51, 16, 179, 12, "Wave-out device", 5);
  waveOutCombo = new KQ_WaveDeviceComboBox(groupBox, 58, 29, 172, 18);
  // The combo box starts as a list of both kinds; this one names output
  // devices only, so that a choice selects the stream's output device.
  waveOutCombo->SetStyle((waveOutCombo->style & ~KQWS_WAVEINPUT) | KQWS_WAVEOUTPUT);
  if (panel->Engine.SecondaryAudio) waveOutCombo->SetAudioWave(panel->Engine.SecondaryAudio);
  // The stored name is put in before the selection handler is attached, so restoring it cannot run
  // ApplySecondaryOutput.
  waveOutCombo->SetText(s.WaveOutDeviceName);
  waveOutCombo->OnItemSelected.Set(&Selected<&SetupDialog::ApplySecondaryOutput>, this);
  Shown(waveOutCombo);
}

void SetupDialog::BuildFilterGroup() {
  auto* groupBox = Shown(new KQ_GroupBox(tabControl, 6, 113, 220, 189, "Audio filter settings"));
  filterView = Shown(new KQ_FilterView16(groupBox, 4, 16, 212, 111));
  filterView->SetMargin(1);
  filterView->SetClickTolerance(1);
  filterView->SetTapsNum(255);
  filterView->OnCutOffHighChanged.Set(&FilterMoved<&SetupDialog::ApplyAudioFilter>, this);
  filterView->OnCutOffLowChanged.Set(&FilterMoved<&SetupDialog::ApplyAudioFilter>, this);
  filterOnButton = Button(groupBox, 4, 131, 30, 18, "On", KQ_BUTTON_TOGGLE, 0);
  bandPassButton = Button(groupBox, 38, 131, 87, 18, "Band-pass", KQ_BUTTON_RADIO, 1);
  lowPassButton = Button(groupBox, 129, 131, 87, 18, "Low-pass", KQ_BUTTON_RADIO, 1);
  // One handler serves the buttons, the edits and the view; it decides by the sender's pointer
  // which side is the source of the new values.
  for (KQ_Button* b : {filterOnButton, bandPassButton, lowPassButton})
    b->OnClick.Set(&Click<&SetupDialog::ApplyAudioFilter>, this);
  cutOffLowLabel = Label(groupBox, 4, 151, 64, 12, "Cut-off low", 4);
  cutOffLowEdit = SpinEdit(groupBox, 4, 165, 64, 0, 7500, "Hz", true);
  Label(groupBox, 70, 151, 70, 12, "Cut-off high", 4);
  cutOffHighEdit = SpinEdit(groupBox, 70, 165, 70, 0, 7500, "Hz", true);
  Label(groupBox, 142, 151, 74, 12, "De-emphasis", 4);
  deemphasisEdit = SpinEdit(groupBox, 142, 165, 74, -9.9, 0, "dB/oct", true);
  deemphasisEdit->SetStep(0.1);
  deemphasisEdit->SetDigits(-1);
  for (KQ_NumEdit* e : {cutOffLowEdit, cutOffHighEdit, deemphasisEdit})
    e->OnValueChanged.Set(
        [](void* d, KQ_Window* sender, double) { static_cast<SetupDialog*>(d)->OnCutOffEdited(sender); }, this);
}

void SetupDialog::BuildPresetGroup() {
  auto* groupBox = Shown(new KQ_GroupBox(tabControl, 230, 25, 120, 299, "IF bandwidth presets"));
  presetGrid = new KQ_Grid(groupBox, 4, 16, 112, 279, 2, 16);
  presetGrid->SetBarMode(0);  // all 16 rows fit
  presetGrid->SetColumnWidth(0, 25);
  presetGrid->SetColumnWidth(1, 82);
  presetGrid->SetFixedRows(1);
  presetGrid->SetRowHeight(0, 19);
  // The heading's 19 pixels and 15 rows of 17 make 274, which is within the grid's height of 279.
  for (uint32_t row = 1; row < 16; ++row) presetGrid->SetRowHeight(row, 17);
  presetGrid->SetLineColor(0x000000);
  presetGrid->OnClick.Set(&Click<&SetupDialog::EditPresetCell>, this);
  presetGrid->OnDrawCell.Set([](void* d, KQ_Grid* grid, uint32_t row, uint32_t column,
                                RECT* cell) { static_cast<SetupDialog*>(d)->DrawPresetCell(grid, row, column, cell); },
                             this);
  Shown(presetGrid);
}

void SetupDialog::BuildModePages() {
  const SettingsRecord& s = panel->Settings;
  // Two numberings meet here: pages follow the rows of ModeTable, while the edit tables are
  // indexed by mode id. A mode without a row gets no edits, so users of the tables test for null.
  for (int i = 0; i < kModeRows; ++i) {
    const ModeRow& row = ModeTable[i];
    const int32_t id = row.modeId;
    KQ_Window* page = tabControl->pages[i];
    // The table's name may fill its array with no terminator; the extra zero byte supplies one.
    char caption[sizeof(row.name) + 1] = {};
    std::memcpy(caption, row.name, sizeof(row.name));
    page->SetText(caption);
    auto* groupBox = Shown(new DemodSettingsPanel(page, id));
    audioGainEdits[id] = SpinEdit(groupBox, 142, 16, 74, 1, 2047, nullptr, false);
    audioGainEdits[id]->SetStyle(audioGainEdits[id]->style & ~KQWS_ENGINEERING);
    audioGainEdits[id]->OnValueChanged.Set(&Changed<&SetupDialog::OnAudioGain>, this);
    // py is the top of the next free line in the box. In CW the tone edit takes 38 and the SAGC
    // reference 60, which leaves py at 82 and makes the box 84 high; in FM nothing is added and
    // the box is 40 high.
    int py = 38;
    if (id == kModeCw) {
      cwToneEdit = SpinEdit(groupBox, 142, py, 74, 0, 8000, "Hz", false);
      cwToneEdit->SetStep(1);
      cwToneEdit->OnValueChanged.Set(&Changed<&SetupDialog::OnCwTone>, this);
      py += 22;
    } else if (id == kSettingsIsb) {
      lsbButton = Button(groupBox, 142, py, 35, 18, "LSB", KQ_BUTTON_RADIO, 1);
      usbButton = Button(groupBox, 181, py, 35, 18, "USB", KQ_BUTTON_RADIO, 1);
      (s.IsbChannel == 0 ? lsbButton : usbButton)->SetDown(1);
      for (KQ_Button* b : {lsbButton, usbButton}) b->OnClick.Set(&Click<&SetupDialog::OnSidebandChoice>, this);
      py += 20;
    }
    // FM has no SAGC reference edit, so OnSagcReference and LoadModePage check the table entry
    // before using it.
    if (id != kModeFm) {
      sagcReferenceEdits[id] = SpinEdit(groupBox, 142, py, 74, -40, -3, "dB", false);
      sagcReferenceEdits[id]->OnValueChanged.Set(&Changed<&SetupDialog::OnSagcReference>, this);
      py += 22;
    }
    groupBox->MoveResize(groupBox->x, groupBox->y, groupBox->width, py + 2);
    Button(page, 4, 285, 220, 18, "Restore default settings", KQ_BUTTON_PUSH, 0)
        ->OnClick.Set(&RestoreDefaultsClick, panel);
  }
}

void SetupDialog::BuildSagcGroup() {
  const SettingsRecord& s = panel->Settings;
  auto* groupBox = Shown(new KQ_GroupBox(this, 4, 235, 234, 72, "SAGC speed constants"));
  Label(groupBox, 4, 28, 33, 20, "Attack", 4);
  Label(groupBox, 4, 48, 33, 20, "Decay", 4);
  // Index 0 is slow in the edits and in the record's SagcAttack and SagcDecay, whereas SagcSpeed
  // counts slow as 1 because 0 means off.
  static const char* const kSpeeds[3] = {"Slow", "Medium", "Fast"};
  for (int i = 0; i < 3; ++i) {
    // The columns start at 37, 102 and 167; each edit is 63 wide, which leaves a gap of 2.
    const int px = 37 + 65 * i;
    Label(groupBox, px, 15, 63, 12, kSpeeds[i], 5);
    attackEdits[i] = SpinEdit(groupBox, px, 28, 63, 0.005, 10, "s", true);
    decayEdits[i] = SpinEdit(groupBox, px, 48, 63, 0.005, 10, "s", true);
    for (KQ_NumEdit* e : {attackEdits[i], decayEdits[i]}) {
      e->SetStep(0.005);
      e->SetDigits(-3);
      e->OnValueChanged.Set(&Changed<&SetupDialog::OnSagcConstant>, this);
    }
    attackEdits[i]->SetValue(s.SagcAttack[i]);
    decayEdits[i]->SetValue(s.SagcDecay[i]);
  }
}

void SetupDialog::Paint() {
  // The base class paints first, so that the logo is drawn on top of the window's background.
  KQ_PopupWindow::Paint();
  const KQ_Image* logo = DemodLogo();
  DrawImage(logo, 150, 311, logo->width, logo->height, 0, 0, logo->width, logo->height);
}

// --- audio filter ---

void SetupDialog::ApplyAudioFilter(KQ_Window* sender) {
  // The sender gives the direction. A change in the view is copied to the edits, the On button
  // changes the on state, and for other senders the edits and the type buttons are pushed into the
  // view. A null sender comes from LoadModePage, which has just filled the edits from the record.
  SettingsRecord& s = panel->Settings;
  AudioFilterEntry& entry = s.AudioFilterSettings[s.ModeId];
  if (sender == filterView) {
    KQFIR* fir = filterView->Fir();
    // The view can be dragged past what the edits allow, so it is pulled back first and the edits
    // are then filled from fir. With a maximum of 7,500, a drag to 7,800 Hz ends at 7,500 in both.
    if (fir->cutOffLow > cutOffLowEdit->maximum) filterView->SetCutOffLow(static_cast<float>(cutOffLowEdit->maximum));
    if (fir->cutOffHigh > cutOffHighEdit->maximum)
      filterView->SetCutOffHigh(static_cast<float>(cutOffHighEdit->maximum));
    cutOffLowEdit->SetValue(fir->cutOffLow);
    cutOffHighEdit->SetValue(fir->cutOffHigh);
    deemphasisEdit->SetValue(filterView->Deemphasis());
  } else if (sender == filterOnButton) {
    entry.FilterOn = filterOnButton->down;
    // The panel has its own button for the same state; it is set here so that the two agree.
    panel->AudioFilterButton->SetDown(filterOnButton->down);
  } else {
    filterView->SetCutOffLow(static_cast<float>(cutOffLowEdit->value));
    filterView->SetCutOffHigh(static_cast<float>(cutOffHighEdit->value));
    filterView->SetDeemphasis(static_cast<float>(deemphasisEdit->value));
  }
  const bool bandPass = bandPassButton->down != 0;
  // The lower cut-off has no meaning for a low-pass, so its label and edit are disabled with it,
  // though its value is kept in the record.
  filterView->SetFirType(bandPass ? 3 : 1);
  cutOffLowLabel->Enable(bandPass);
  cutOffLowEdit->Enable(bandPass);
  // With a null sender this call stores nothing: the controls show what the record already holds.
  if (sender) {
    entry.BandPass = bandPassButton->down;
    entry.CutOffLow = static_cast<float>(cutOffLowEdit->value);
    entry.CutOffHigh = static_cast<float>(cutOffHighEdit->value);
    entry.DeEmphasis = static_cast<float>(deemphasisEdit->value);
  }
  // While the filter is off, moving a cut-off just changes the record. The On button always leads
  // to a new design, so that switching off takes effect as well.
  if (sender == filterOnButton || filterOnButton->down) panel->DesignAudioFir(panel->Engine.AudioFir.cutOffHigh);
}

void SetupDialog::OnCutOffEdited(KQ_Window* sender) { ApplyAudioFilter(sender); }

// --- mode pages ---

void SetupDialog::LoadModePage() {
  const SettingsRecord& s = panel->Settings;
  const int32_t m = s.ModeId;
  tabControl->InvalidateTree(true);
  // Mode id 9 works at 32,000 samples per second, the others at 16,000. The highest cut-off stays
  // below half the rate: 15,000 under 16,000 and 7,500 under 8,000. It is set before the values,
  // since ApplyAudioFilter measures the view against it.
  const bool wide = m == 9;
  filterView->SetSampleRate(wide ? 32000.0f : 16000.0f);
  cutOffHighEdit->SetMaximum(wide ? 15000.0 : 7500.0);
  // The edit tables and the record are indexed with m below, so an id outside them must stop here.
  if (m < 0 || m >= kHighestModeId) return;
  if (audioGainEdits[m]) audioGainEdits[m]->SetValue(s.ModeSettings[m].AudioGain);
  const AudioFilterEntry& entry = s.AudioFilterSettings[m];
  (entry.BandPass ? bandPassButton : lowPassButton)->SetDown(1);
  cutOffLowEdit->SetValue(entry.CutOffLow);
  cutOffHighEdit->SetValue(entry.CutOffHigh);
  deemphasisEdit->SetValue(entry.DeEmphasis);
  ApplyAudioFilter(nullptr);
  if (m == kModeCw) cwToneEdit->SetValue(s.CwToneFrequency);
  if (sagcReferenceEdits[m]) sagcReferenceEdits[m]->SetValue(s.ModeSettings[m].SagcReference);
  presetGrid->Invalidate(true);
}

void SetupDialog::SelectModePage() {
  const int row = RowOfModeId(panel->Settings.ModeId);
  // Some mode ids have no row in the table and so no page; the tab then stays where it was.
  if (row < 0) return;
  tabControl->SetSelected(row);
  LoadModePage();
}

void SetupDialog::OnPageChanged(KQ_Window*) {
  // The selected page is a row of ModeTable, not a mode id. The panel makes the change, so a click
  // on a tab switches the receiver's mode and not just the view.
  const int32_t row = tabControl->selected;
  if (row < 0 || row >= kModeRows) return;
  panel->ApplyModeRow(row, true);
}

void SetupDialog::OnAudioGain(KQ_Window*, double value) {
  // The value goes to the current mode, whichever page's edit sent it. It is stored before
  // ApplyVolume so that the panel finds the new gain in the record.
  panel->Settings.ModeSettings[panel->Settings.ModeId].AudioGain = value;
  panel->ApplyVolume(nullptr);
}

void SetupDialog::OnSagcReference(KQ_Window*, double) {
  SettingsRecord& s = panel->Settings;
  KQ_NumEdit* edit = sagcReferenceEdits[s.ModeId];
  if (!edit) return;
  s.ModeSettings[s.ModeId].SagcReference = edit->value;
  panel->SetSagcReference(static_cast<float>(edit->value));
}

void SetupDialog::OnSagcConstant(KQ_Window*, double) {
  // The six edits share this handler, so it copies all of them instead of finding out which one
  // changed, and then has the panel set the speed again.
  for (int i = 0; i < 3; ++i) {
    panel->Settings.SagcAttack[i] = attackEdits[i]->value;
    panel->Settings.SagcDecay[i] = decayEdits[i]->value;
  }
  panel->SetSagcSpeed(nullptr);
}

void SetupDialog::OnCwTone(KQ_Window*, double value) {
  // The record and the tone take whole hertz, with the fraction cut off: 800.6 becomes 800. The
  // filter design gets the unrounded value.
  const auto tone = static_cast<int32_t>(value);
  panel->Settings.CwToneFrequency = tone;
  panel->SetToneWords(tone, -1);
  panel->DesignAudioFir(static_cast<float>(value));
}

void SetupDialog::OnSidebandChoice(KQ_Window* sender) {
  // IsbChannel is 1 for the upper sideband and 0 for the lower, the same coding that
  // BuildModePages uses to press the right button.
  panel->Settings.IsbChannel = sender == usbButton ? 1 : 0;
  panel->SetIsbChannel();
}

void SetupDialog::OnShowKhz(KQ_Window*) {
  panel->Settings.ShowKhz = showKhzBox->checked ? 1 : 0;
  if (panel->IfDisplay) panel->IfDisplay->RequestUpdate(SDR_REPLOT);
}

void SetupDialog::OnHelp(KQ_Window*) {
  KQString_Set_String(&scratchText, panel->PluginFolder.text ? panel->PluginFolder.text : "");
  // HTML Help syntax: the help file's path, then "::/" and the topic inside it. PluginFolder must
  // therefore end in a backslash.
  KQString_Add_String(&scratchText, "K751Demod.chm::/K751/Demodulator settings.htm");
  KQ_ShowHelpTopic(handle, scratchText.text);
  helpShown = true;
}

// The help belongs to the panel: it goes with the dialog.
void SetupDialog::CloseHelp() {
  if (helpShown) KQ_CloseHelp();
  // Clearing the flag makes a second call harmless and leaves help alone that this dialog did not
  // open.
  helpShown = false;
}

void SetupDialog::OnAbout(KQ_Window*) {
  auto* about = new AboutWindow(this);
  about->RunModal();
}

// --- preset grid ---

void SetupDialog::DrawPresetCell(KQ_Grid* grid, uint32_t row, uint32_t column, RECT* cell) {
  const COLORREF green = 0x00FF00;
  grid->SetBkModeOnDC(TRANSPARENT);
  // A disabled grid draws its text in a mix of background and green, so it looks dimmed.
  grid->SetTextColor(grid->IsEnabledInTree() ? green : ColorInterpolate(grid->backgroundColor, green, 2, 1));
  if (row == 0) {
    grid->DrawTextInRect(cell, column == 0 ? "No." : "Bandwidth", 5);
    return;
  }
  char text[32];
  RECT r = *cell;
  r.top += 1;
  r.bottom += 1;
  if (column == 0) {
    std::snprintf(text, sizeof text, "%d ", static_cast<int>(row));
    grid->DrawTextInRect(&r, text, 6);
    return;
  }
  const SettingsRecord& s = panel->Settings;
  // Row 0 holds the headings, so row 1 shows IfPresets[0] and row 15 shows IfPresets[14].
  // PresetText writes the number into text and returns the unit, which is drawn in a field of its
  // own so that the units line up.
  const char* unitText = PresetText(s.ModeSettings[s.ModeId].IfPresets[row - 1], text);
  RECT number{r.left, r.top, r.left + 50, r.bottom};
  grid->DrawTextInRect(&number, text, 6);
  RECT unit{r.left + 56, r.top, r.right, r.bottom};
  grid->DrawTextInRect(&unit, unitText, 4);
}

const char* SetupDialog::PresetText(double hertz, char (&number)[32]) {
  const auto v = static_cast<int32_t>(hertz);
  // 3,000 is still shown as "3000" with "Hz", while 3,500 becomes "3.500" with "kHz". Fractions of
  // a hertz are cut off for display but stay in the record.
  if (v > 3000) {
    std::snprintf(number, sizeof number, "%.3lf", v * 0.001);
    return "kHz";
  }
  std::snprintf(number, sizeof number, "%d", static_cast<int>(v));
  return "Hz";
}

void SetupDialog::EditPresetCell(KQ_Window*) {
  const KQ_GridSelection& at = presetGrid->selection;
  // Only the bandwidth column of the 15 preset rows can be edited; a click on the headings or the
  // numbers does nothing.
  if (at.left != 1 || at.top < 1 || at.top > 15) return;
  const SettingsRecord& s = panel->Settings;
  // Row and mode are remembered now because the commit comes later, when the selection or the mode
  // may be different.
  presetEditRow = at.top;
  presetEditMode = s.ModeId;
  // The editor is a child of the grid and is laid over the cell: row 1 puts it at y = 24, row 15
  // at y = 262.
  auto* editor = new KQ_NumEdit(presetGrid, 28, at.top * 17 + 7, 75, 13);
  editor->SetFrameStyle(0);
  editor->SetMinimum(1.0);
  editor->SetMaximum(NarrowPresets(s.ModeId) ? 7500.0 : 15000.0);
  editor->SetValue(s.ModeSettings[s.ModeId].IfPresets[at.top - 1]);
  editor->SetUnit("Hz");
  editor->SetAlignment(2);
  editor->OnFocusChanged.Set(&Click<&SetupDialog::CommitPresetCell>, this);
  editor->Show(SW_SHOW);
  // Queued messages are handled before the editor takes the focus. Its handler is already
  // attached, so from here on losing the focus commits the value.
  ProcessPendingMessages(nullptr);
  SetFocus(editor->handle);
}

void SetupDialog::CommitPresetCell(KQ_Window* window) {
  auto* editor = static_cast<KQ_NumEdit*>(window);
  // The callback reports gaining the focus too; just the loss of it ends the edit.
  if (editor->focused) return;
  SettingsRecord& s = panel->Settings;
  // The host may have changed the mode (a memory recall, a scan) while the
  // editor held the focus: the value belongs to the mode it was opened for.
  s.ModeSettings[presetEditMode].IfPresets[presetEditRow - 1] = editor->value;
  // The panel shows the presets on buttons of its own, so both they and the grid are refreshed
  // after the store.
  panel->UpdatePresetButtons();
  presetGrid->Invalidate(true);
  // The handler is detached first, since closing the editor could otherwise report another focus
  // change and commit a second time.
  editor->OnFocusChanged.Set(nullptr, nullptr);
  editor->Close();
}

// --- recording file name and options ---

void SetupDialog::BrowseRecordFile(KQ_Window* sender) {
  // With a sender the user picks a file first. In both cases the edits are then filled from the
  // record, so OnFileNameEdited also ends here to show what was really stored.
  SettingsRecord& s = panel->Settings;
  if (sender) {
    // The dialog works on a copy, so cancelling leaves the stored name untouched. The copy has the
    // size of the record's field, so a chosen name fits when it is copied back.
    char path[sizeof s.RecordFileName];
    std::memcpy(path, s.RecordFileName, sizeof path);
    path[sizeof path - 1] = 0;
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = handle;
    ofn.lpstrFilter = "Windows PCM (*.wav)\0*.wav\0Orvantis continuous wave (*.owf)\0*.owf\0";
    // The panel's rules for the endings, so a name is of one kind in both.
    ofn.nFilterIndex = recnames::IsOwfName(path) ? 2 : 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "Select the Destination File Name";
    ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    ofn.lpstrDefExt = "wav";
    if (!KQ_OpenFileDialog(&ofn)) return;  // cancelled: nothing changes
    std::memcpy(s.RecordFileName, path, sizeof path);
  }
  char folder[kSplitPathBuffer], file[kSplitPathBuffer];
  SplitPath(s.RecordFileName, folder, file);
  pathEdit->SetText(folder);
  std::string fileName = file;
  const size_t n = fileName.size();
  const bool ifName = recnames::IsIfName(fileName);
  // The two edits show the audio and the IF form of one name. "a.if.wav" has n = 8, and erasing 3
  // characters at 1 gives "a.wav"; from "a.wav", n = 5, inserting at 1 gives "a.if.wav". IsIfName
  // guarantees more than 6 characters, so n - 7 cannot wrap; names under 4 just get ".if"
  // appended.
  if (ifName) {
    ifFileEdit->SetText(fileName.c_str());
    audioFileEdit->SetText(std::string(fileName).erase(n - 7, 3).c_str());
  } else {
    audioFileEdit->SetText(fileName.c_str());
    ifFileEdit->SetText(n >= 4 ? std::string(fileName).insert(n - 4, ".if").c_str() : (fileName + ".if").c_str());
  }
  // The panel's IF button follows the stored name, so that its state and the ending agree.
  if (panel->IfButton) panel->IfButton->SetDown(ifName ? 1 : 0);
}

void SetupDialog::OnFileNameEdited(KQ_Window* sender) {
  std::string path = TrimRight(pathEdit->name.text ? pathEdit->name.text : "");
  if (path.empty() || path.back() != '\\') path += '\\';
  const KQ_Edit* source = sender == audioFileEdit ? audioFileEdit : ifFileEdit;
  path = TrimRight(path + (source->name.text ? source->name.text : ""));
  // A name without a known ending becomes a wave file: folder "C:\Rec" and name "a" give
  // "C:\Rec\a.wav". The test ignores case, so "A.WAV" is left as typed.
  if (!EndsWithNoCase(path, ".wav") && !EndsWithNoCase(path, ".owf")) path += ".wav";
  // A name longer than the record holds is refused; the edits show the
  // stored name again.
  SettingsRecord& s = panel->Settings;
  // At most 1,023 characters pass, and the terminator copied with them then fills the last byte of
  // the field.
  if (path.size() < sizeof s.RecordFileName) std::memcpy(s.RecordFileName, path.c_str(), path.size() + 1);
  BrowseRecordFile(nullptr);
}

void SetupDialog::OnRecordOption(KQ_Window*) {
  // The pause box shares this handler with the write-mode boxes, so the mode is worked out from
  // the boxes' states and not from the sender.
  SettingsRecord& s = panel->Settings;
  if (overwriteBox->checked) {
    s.WriteMode = 0;
  } else if (autoIncrementBox->checked) {
    s.WriteMode = 2;
  } else {
    // A click may leave the group empty: appending is what then happens.
    appendBox->SetChecked(1);
    s.WriteMode = 1;
  }
  s.PauseBelowSquelch = pauseBox->checked ? 1 : 0;
  // Called last, so that the panel publishes the new write mode and pause setting together.
  panel->PublishTransport();
}
