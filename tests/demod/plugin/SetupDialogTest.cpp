// The setup dialog of a running demo panel: its pages follow the mode, its
// controls load from and store into the panel's settings record.
#include <cstdio>
#include <cstring>
#include <vector>

#include "DemodSettingsPanel.h"
#include "KQ_AudioWave.h"
#include "KQ_DeviceComboBoxes.h"
#include "KQ_Edit.h"
#include "KQ_FilterView.h"
#include "KQ_Grid.h"
#include "KQ_Label.h"
#include "KQ_SystemDialogs.h"
#include "KQ_TabControl.h"
#include "KeyedRecordFile.h"
#include "ModeTable.h"
#include "PanelFixture.h"
#include "RecordingNames.h"
#include "SetupDialog.h"

namespace demodtest {
namespace {

// Each test starts a demo panel and works on its real setup dialog. The tests set a control's
// value and then call the dialog's handler themselves, as a user's action would, and look for the
// result in panel->Settings.
class SetupDialogTest : public PanelTest {
 protected:
  void SetUp() override {
    panel = StartDemo();
    ASSERT_NE(panel, nullptr);
    dialog = panel->SetupWindow;
    ASSERT_NE(dialog, nullptr);
  }
  // Takes a row of the mode table, not a mode id, so callers convert with RowOfModeId first. The
  // page is selected and its change handler called, which is what switches the panel's mode.
  void SwitchToRow(int row) {
    dialog->tabControl->SetSelected(row);
    dialog->OnPageChanged(dialog->tabControl);
  }
  DemodPanel* panel = nullptr;
  SetupDialog* dialog = nullptr;
};

TEST_F(SetupDialogTest, ModePagesHaveTheirRowsAndFollowTheMode) {
  struct Page {
    int32_t modeId;
    int height;
    bool sagc, tone, sideband;
  };
  // The heights follow from the rows a page has. FM has the shortest page at 40; the SAGC row adds
  // 22 for AM at 62, the tone row another 22 for CW at 84, and the sideband row 20 for ISB at 82.
  const Page pages[] = {{kModeAm, 62, true, false, false},
                        {kSettingsIsb, 82, true, false, true},
                        {kModeCw, 84, true, true, false},
                        {kModeFm, 40, false, false, false}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.modeId);
    const int row = RowOfModeId(p.modeId);
    ASSERT_GE(row, 0);
    // Pages are indexed by table row, but the edit arrays below by mode id. Mixing the two up
    // would reach another mode's controls or a null entry.
    auto* group = dynamic_cast<DemodSettingsPanel*>(dialog->tabControl->pages[row]->firstChild);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->modeId, p.modeId);
    EXPECT_EQ(group->height, p.height);
    EXPECT_NE(dialog->audioGainEdits[p.modeId], nullptr);
    EXPECT_EQ(dialog->sagcReferenceEdits[p.modeId] != nullptr, p.sagc);
    // There is a single tone edit and a single pair of sideband buttons for the dialog, so the
    // parent shows which page owns them.
    if (p.tone) {
      EXPECT_EQ(dialog->cwToneEdit->parent, group);
    }
    if (p.sideband) {
      EXPECT_EQ(dialog->lsbButton->parent, group);
    }

    SwitchToRow(row);
    EXPECT_EQ(panel->Settings.ModeId, p.modeId) << "picking a page switches the mode";
    EXPECT_EQ(dialog->tabControl->selected, row);
    // The page must show the gain stored for its own mode once it has been selected.
    EXPECT_EQ(dialog->audioGainEdits[p.modeId]->value, panel->Settings.ModeSettings[p.modeId].AudioGain);
  }
  EXPECT_EQ(dialog->audioGainEdits[1], nullptr) << "mode id 1 has no page";

  // A mode without a page leaves the selection as it is.
  const int32_t before = dialog->tabControl->selected;
  // The mode is written straight into the record, past the panel's own switching, so
  // SelectModePage alone has to cope with an id that has no row. The page left selected is FM, the
  // last one of the loop.
  panel->Settings.ModeId = 9;
  dialog->SelectModePage();
  EXPECT_EQ(dialog->tabControl->selected, before);
  EXPECT_EQ(dialog->cutOffHighEdit->maximum, 7500.0);
}

TEST_F(SetupDialogTest, EditsStoreIntoTheRecord) {
  // The CW page is made current first, so the edits used below and the record entries checked
  // belong to the running mode.
  SwitchToRow(RowOfModeId(kModeCw));
  SettingsRecord& s = panel->Settings;
  dialog->audioGainEdits[kModeCw]->SetValue(777);
  dialog->OnAudioGain(dialog->audioGainEdits[kModeCw], 777);
  EXPECT_EQ(s.ModeSettings[kModeCw].AudioGain, 777.0);
  dialog->sagcReferenceEdits[kModeCw]->SetValue(-12);
  dialog->OnSagcReference(dialog->sagcReferenceEdits[kModeCw], -12);
  EXPECT_EQ(s.ModeSettings[kModeCw].SagcReference, -12.0);
  // The edit itself is not set here: the handler takes the frequency from its argument and drops
  // the fraction, so 812.9 becomes 812.
  dialog->OnCwTone(dialog->cwToneEdit, 812.9);
  EXPECT_EQ(s.CwToneFrequency, 812) << "truncated";
  dialog->attackEdits[2]->SetValue(0.25);
  dialog->decayEdits[0]->SetValue(4.5);
  // The handler is called for one attack edit only, yet the changed decay edit is stored as well.
  // It does not confine itself to its sender.
  dialog->OnSagcConstant(dialog->attackEdits[2], 0.25);
  EXPECT_EQ(s.SagcAttack[2], 0.25);
  EXPECT_EQ(s.SagcDecay[0], 4.5);
  // The buttons are not pressed here, so the sender decides: upper sideband stores 1, lower stores
  // 0.
  dialog->OnSidebandChoice(dialog->usbButton);
  EXPECT_EQ(s.IsbChannel, 1);
  dialog->OnSidebandChoice(dialog->lsbButton);
  EXPECT_EQ(s.IsbChannel, 0);
  dialog->showKhzBox->SetChecked(1);
  dialog->OnShowKhz(dialog->showKhzBox);
  EXPECT_EQ(s.ShowKhz, 1);
}

TEST_F(SetupDialogTest, AudioFilterSectionAppliesAndStores) {
  SettingsRecord& s = panel->Settings;
  // The reference is bound to the entry of the mode current at this point. The test must not
  // change the mode, or it would go on checking the old mode's entry.
  AudioFilterEntry& entry = s.AudioFilterSettings[s.ModeId];

  // A low-pass has no lower edge, so the low edit and its label are disabled. The filter type is 1
  // for low-pass and 3 for band-pass.
  dialog->lowPassButton->SetDown(1);
  dialog->ApplyAudioFilter(dialog->lowPassButton);
  EXPECT_EQ(entry.BandPass, 0);
  EXPECT_FALSE(dialog->cutOffLowEdit->IsEnabledInTree());
  EXPECT_FALSE(dialog->cutOffLowLabel->IsEnabledInTree());
  EXPECT_EQ(dialog->filterView->Fir()->firType, 1);

  dialog->bandPassButton->SetDown(1);
  dialog->cutOffLowEdit->SetValue(400);
  dialog->cutOffHighEdit->SetValue(2500);
  // Only the cut-off handler runs after the band-pass button is pressed, so it has to apply the
  // choice of type along with both edges.
  dialog->OnCutOffEdited(dialog->cutOffHighEdit);
  EXPECT_EQ(entry.BandPass, 1);
  EXPECT_EQ(entry.CutOffLow, 400.0f);
  EXPECT_EQ(entry.CutOffHigh, 2500.0f);
  EXPECT_TRUE(dialog->cutOffLowEdit->IsEnabledInTree());
  EXPECT_EQ(dialog->filterView->Fir()->firType, 3);

  // A drag beyond the edit's range is pulled back.
  dialog->filterView->SetCutOffHigh(9000);
  dialog->ApplyAudioFilter(dialog->filterView);
  // The limit has to reach the filter, the edit and the record alike. If one of them kept 9000,
  // the curve, the number and the stored setting would disagree.
  EXPECT_EQ(dialog->filterView->Fir()->cutOffHigh, 7500.0f);
  EXPECT_EQ(dialog->cutOffHighEdit->value, 7500.0);
  EXPECT_EQ(entry.CutOffHigh, 7500.0f);

  // The panel has its own audio filter button, which must follow the dialog's switch.
  dialog->filterOnButton->SetDown(1);
  dialog->ApplyAudioFilter(dialog->filterOnButton);
  EXPECT_EQ(entry.FilterOn, 1);
  EXPECT_TRUE(panel->AudioFilterButton->down);

  // Without a sender the record is not touched.
  entry.CutOffLow = 123.0f;
  dialog->ApplyAudioFilter(nullptr);
  EXPECT_EQ(entry.CutOffLow, 123.0f);
}

TEST_F(SetupDialogTest, WriteModesAndPause) {
  SettingsRecord& s = panel->Settings;
  struct Case {
    KQ_CheckBox* checked;
    int32_t writeMode;
  };
  // The stored numbers do not follow the order of this list: overwrite is 0, append is 1 and
  // auto-increment is 2.
  const Case cases[] = {{dialog->overwriteBox, 0}, {dialog->autoIncrementBox, 2}, {dialog->appendBox, 1}};
  for (const Case& c : cases) {
    c.checked->SetChecked(1);
    dialog->OnRecordOption(c.checked);
    EXPECT_EQ(s.WriteMode, c.writeMode);
  }
  // A click that leaves the group empty means appending.
  dialog->overwriteBox->SetChecked(1);
  dialog->overwriteBox->SetChecked(0);
  // The pause box is stored by the same handler, although another box is passed as the sender.
  dialog->pauseBox->SetChecked(1);
  dialog->OnRecordOption(dialog->overwriteBox);
  EXPECT_EQ(s.WriteMode, 1);
  EXPECT_TRUE(dialog->appendBox->checked);
  EXPECT_EQ(s.PauseBelowSquelch, 1);
}

TEST_F(SetupDialogTest, RecordFileNameSplitsAndRebuilds) {
  SettingsRecord& s = panel->Settings;
  std::strcpy(s.RecordFileName, "C:\\rec\\a.if.wav");
  // With a null sender the edits are filled from the stored name. One file edit gets the name
  // itself, the other its counterpart: a.if.wav gives a.wav for audio. The panel's IF button
  // follows the kind of name.
  dialog->BrowseRecordFile(nullptr);
  EXPECT_STREQ(dialog->pathEdit->name.text, "C:\\rec\\");
  EXPECT_STREQ(dialog->audioFileEdit->name.text, "a.wav");
  EXPECT_STREQ(dialog->ifFileEdit->name.text, "a.if.wav");
  EXPECT_TRUE(panel->IfButton->down);

  std::strcpy(s.RecordFileName, "C:\\rec\\a.owf");
  dialog->BrowseRecordFile(nullptr);
  EXPECT_STREQ(dialog->audioFileEdit->name.text, "a.owf");
  EXPECT_STREQ(dialog->ifFileEdit->name.text, "a.if.owf");
  EXPECT_FALSE(panel->IfButton->down);

  // A name without an ending gets .wav, even though the previous file was an .owf. An ending that
  // is typed is kept in its own case, and trailing spaces are dropped.
  dialog->audioFileEdit->SetText("b");
  dialog->OnFileNameEdited(dialog->audioFileEdit);
  EXPECT_STREQ(s.RecordFileName, "C:\\rec\\b.wav");
  dialog->audioFileEdit->SetText("b.OWF  ");
  dialog->OnFileNameEdited(dialog->audioFileEdit);
  EXPECT_STREQ(s.RecordFileName, "C:\\rec\\b.OWF");

  // The Path edit rebuilds from the IF file edit.
  dialog->pathEdit->SetText("D:\\x");
  dialog->OnFileNameEdited(dialog->pathEdit);
  EXPECT_STREQ(s.RecordFileName, "D:\\x\\b.if.OWF");
  EXPECT_TRUE(panel->IfButton->down);
}

// The dialog tells the kind of a recording name by the panel's rules: an
// ending in any case is the same ending, for the split into the two file
// edits, the IF button and the file dialog's filter alike.
int shownFilterIndex = 0;
// Stands in for the system's file dialog: it notes the filter asked for and returns FALSE, which
// means cancelled, so no modal window holds up the test.
BOOL NoteFilterAndCancel(OPENFILENAMEA* request) {
  shownFilterIndex = static_cast<int>(request->nFilterIndex);
  return FALSE;
}

TEST_F(SetupDialogTest, RecordingEndingsCountInAnyCase) {
  struct Case {
    const char* name;
    const char* audio;
    const char* ifName;
    bool isIf;
    int filter;  // 1 wave, 2 owf
  };
  // Where .if is missing it is put in front of the last ending, so REC.OWF gives REC.if.OWF. With
  // .txt the name does not count as IF despite its .if part, so a second one is added, and the
  // filter is the wave one.
  const Case cases[] = {
      {"REC.IF.WAV", "REC.WAV", "REC.IF.WAV", true, 1},
      {"rec.If.Owf", "rec.Owf", "rec.If.Owf", true, 2},
      {"REC.OWF", "REC.OWF", "REC.if.OWF", false, 2},
      {"rec.if.txt", "rec.if.txt", "rec.if.if.txt", false, 1},
  };
  // The replacement is shared by the whole process and must be put back at the end. The loop uses
  // only EXPECT checks, because a failing ASSERT would return before that.
  const KQ_OpenFileFunction previous = SetOpenFileFunction(&NoteFilterAndCancel);
  SettingsRecord& s = panel->Settings;
  for (const Case& c : cases) {
    std::snprintf(s.RecordFileName, sizeof s.RecordFileName, "C:\\rec\\%s", c.name);
    dialog->BrowseRecordFile(nullptr);
    EXPECT_STREQ(dialog->audioFileEdit->name.text, c.audio) << c.name;
    EXPECT_STREQ(dialog->ifFileEdit->name.text, c.ifName) << c.name;
    EXPECT_EQ(panel->IfButton->down != 0, c.isIf) << c.name;
    EXPECT_EQ(panel->IfButton->down != 0, recnames::IsIfName(c.name)) << c.name << ": as the panel counts it";
    // 0 is neither filter, so a value left from an earlier call cannot pass for this one.
    shownFilterIndex = 0;
    dialog->BrowseRecordFile(dialog);
    EXPECT_EQ(shownFilterIndex, c.filter) << c.name;
  }
  SetOpenFileFunction(previous);
}

TEST_F(SetupDialogTest, SecondaryChoiceAndMuteOnExit) {
  dialog->secondaryAudioBox->SetChecked(1);
  dialog->ApplySecondaryOutput(dialog->secondaryAudioBox);
  EXPECT_EQ(panel->Settings.SecondaryOutput, 2);
  dialog->secondaryAudioBox->SetChecked(0);
  dialog->ApplySecondaryOutput(dialog->secondaryAudioBox);
  EXPECT_EQ(panel->Settings.SecondaryOutput, 0);

  // The box exists only on a PCI receiver, as the demo one is.
  ASSERT_EQ(panel->StartMode, kStartPci);
  ASSERT_NE(dialog->muteOnExitBox, nullptr);
  EXPECT_EQ(dialog->muteOnExitBox->checked != 0, panel->Settings.MuteOnExit != 0);
  // The setting must start as nonzero, or the 0 found in the file would not prove that the box had
  // any effect.
  ASSERT_NE(panel->Settings.MuteOnExit, 0);  // the default
  // No handler is called after the box is cleared; closing the panel has to read its state. Panel
  // and dialog are not used after that.
  dialog->muteOnExitBox->SetChecked(0);
  ClosePanel(panel);
  SettingsRecord stored{};
  const uint32_t key = SerialKey(kDemoSerial);
  // The record starts out zeroed, so MuteOnExit would be 0 even if nothing had been read. The
  // return value of 1 is what gives the last check its meaning.
  ASSERT_EQ(ReadKeyedRecord(ConfigFile().c_str(), &stored, sizeof stored, &key, sizeof key), 1);
  EXPECT_EQ(stored.MuteOnExit, 0) << "the unchecked box is stored at the close";
}

// The wave-out list names the stream's output devices, and a choice selects
// the output device and is stored by name.
TEST_F(SetupDialogTest, WaveOutListHoldsAndSelectsOutputDevices) {
  KQ_AudioWave* wave = panel->Engine.SecondaryAudio;
  ASSERT_NE(wave, nullptr);
  // The flag picks the direction: false means outputs, true means inputs.
  const KQStringList* outputs = wave->DeviceNames(false);
  KQ_WaveDeviceComboBox* combo = dialog->waveOutCombo;
  // Number and order must both match, because the selected row is used as the device number.
  ASSERT_EQ(combo->Count(), KQStringList_Count(outputs));
  for (int32_t i = 0; i < combo->Count(); ++i)
    EXPECT_STREQ(KQStringList_Get(&combo->items, i), KQStringList_Get(outputs, i)) << i;

  // The input device is noted first, to show that choosing an output leaves it alone.
  const int32_t input = wave->CurrentDevice(true);
  const int32_t last = combo->Count() - 1;
  combo->SetSelected(last);
  dialog->ApplySecondaryOutput(combo);
  EXPECT_EQ(wave->CurrentDevice(false), last);
  EXPECT_EQ(wave->CurrentDevice(true), input);
  EXPECT_STREQ(panel->Settings.WaveOutDeviceName, KQStringList_Get(outputs, last));
}

TEST_F(SetupDialogTest, PresetGridShowsAndEditsTheCurrentModesPresets) {
  struct Text {
    double hertz;
    const char *number, *unit;
  };
  // Up to and including 3000 the text is in whole hertz with the fraction cut off, so 2999.9 gives
  // 2999. Above that it is in kilohertz, so 3001 gives 3.001.
  for (const Text& t : {Text{3000, "3000", "Hz"}, Text{3001, "3.001", "kHz"}, Text{2999.9, "2999", "Hz"}}) {
    char number[32];
    const char* unit = SetupDialog::PresetText(t.hertz, number);
    EXPECT_STREQ(number, t.number);
    EXPECT_STREQ(unit, t.unit);
  }

  // Finds the number edit that is open in the grid, or null. An editor that is already closing can
  // still be among the grid's children and must not be taken for an open one.
  auto editor = [&]() -> KQ_NumEdit* {
    for (KQ_Window* c = dialog->presetGrid->firstChild; c; c = c->nextSibling)
      if (auto* e = dynamic_cast<KQ_NumEdit*>(c); e && !(e->state & KQSTATE_CLOSING)) return e;
    return nullptr;
  };
  SwitchToRow(RowOfModeId(kModeUsb));
  for (auto [column, row] : {std::pair{0, 3}, std::pair{1, 0}}) {
    dialog->presetGrid->SetSelection(column, row, column, row);
    dialog->EditPresetCell(dialog->presetGrid);
    EXPECT_EQ(editor(), nullptr) << "header and number cells open no editor";
  }
  // Row 0 is the header, so row 3 stands for preset index 2. Column 1 holds the values that can be
  // edited.
  dialog->presetGrid->SetSelection(1, 3, 1, 3);
  dialog->EditPresetCell(dialog->presetGrid);
  KQ_NumEdit* e = editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->maximum, 7500.0);
  EXPECT_EQ(e->minimum, 1.0);
  e->SetValue(4321);
  EXPECT_NE(panel->Settings.ModeSettings[kModeUsb].IfPresets[2], 4321.0) << "stored only when the focus goes";
  // The flag is set by hand so that SetFocused(0) acts as the loss of focus that stores the value.
  e->focused = 1;
  e->SetFocused(0);
  EXPECT_EQ(panel->Settings.ModeSettings[kModeUsb].IfPresets[2], 4321.0);

  // The host changes the mode while the editor holds the focus: the value
  // still goes to the mode the editor was opened for.
  dialog->presetGrid->SetSelection(1, 4, 1, 4);
  dialog->EditPresetCell(dialog->presetGrid);
  e = editor();
  ASSERT_NE(e, nullptr);
  e->SetValue(7000);
  // Row 4 is preset index 3. The AM value at the same index is kept, since that is the one a store
  // into the current mode would overwrite.
  const double amPreset = panel->Settings.ModeSettings[kModeAm].IfPresets[3];
  // The notification carries the host's own number for the mode, taken from the table, not the
  // panel's mode id.
  qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_MODE, static_cast<uint32_t>(ModeTable[RowOfModeId(kModeAm)].hostMode),
                  0, nullptr);
  // The test means nothing unless the mode has really changed before the editor loses the focus.
  ASSERT_EQ(panel->Settings.ModeId, kModeAm);
  e->focused = 1;
  e->SetFocused(0);
  EXPECT_EQ(panel->Settings.ModeSettings[kModeUsb].IfPresets[3], 7000.0);
  EXPECT_EQ(panel->Settings.ModeSettings[kModeAm].IfPresets[3], amPreset);
}

// Where a control is on the screen: its window's place, or for a control
// without a window of its own, its place within the parent's.
RECT OnScreen(const KQ_Window* w) {
  // A control without a window adds its place to its parent's, step by step, until an ancestor
  // with a window is found. The chain must contain one, since a missing parent is not checked for.
  RECT r{};
  if (w->handle) {
    GetWindowRect(w->handle, &r);
    return r;
  }
  const RECT p = OnScreen(w->parent);
  return RECT{p.left + w->x, p.top + w->y, p.left + w->x + w->width, p.top + w->y + w->height};
}

// The shown dialog as a user sees it: its size in the middle of the screen
// and the groups and controls where the layout puts them, each offset from
// the dialog's corner through its groups and the tab control.
TEST_F(SetupDialogTest, ShownCentredWithItsControlsWhereTheLayoutPutsThem) {
  panel->ToggleSetup(nullptr);
  // Lets the messages caused by showing the dialog be handled before its windows are measured.
  ovktest::PumpFor(20);
  ASSERT_TRUE(IsWindowVisible(dialog->handle));
  char caption[64] = {};
  GetWindowTextA(dialog->handle, caption, sizeof caption);
  EXPECT_STREQ(caption, "Demodulator Setup");
  const RECT d = OnScreen(dialog);
  EXPECT_EQ(d.right - d.left, 600);
  EXPECT_EQ(d.bottom - d.top, 360);
  // On a screen 1920 wide, for example, the left edge is (1920 - 600) / 2 = 660.
  EXPECT_EQ(d.left, (GetSystemMetrics(SM_CXSCREEN) - 600) / 2);
  EXPECT_EQ(d.top, (GetSystemMetrics(SM_CYSCREEN) - 360) / 2);

  struct Place {
    const char* what;
    const KQ_Window* control;
    int x, y, width, height;  // from the dialog's corner
  };
  // Nested places are written as sums, the outer corner first. The filter view starts at 242 for
  // the tab control, plus 6 for its group, plus 4 inside the group, which is 252 from the dialog's
  // left edge.
  const Place places[] = {
      {"Recording/Playback", dialog->pathEdit->parent, 4, 26, 234, 149},
      {"path", dialog->pathEdit, 4 + 28, 26 + 16, 202, 18},
      {"pause below squelch", dialog->pauseBox, 4 + 4, 26 + 130, 162, 14},
      {"Secondary output", dialog->secondaryIfBox->parent, 4, 179, 234, 52},
      {"wave-out device", dialog->waveOutCombo, 4 + 58, 179 + 29, 172, 18},
      {"SAGC speed constants", dialog->attackEdits[0]->parent, 4, 235, 234, 72},
      {"fast decay", dialog->decayEdits[2], 4 + 37 + 130, 235 + 48, 63, 20},
      {"show kHz", dialog->showKhzBox, 8, 333, 140, 18},
      {"mode pages", dialog->tabControl, 242, 26, 354, 330},
      {"Audio filter settings", dialog->filterView->parent, 242 + 6, 26 + 113, 220, 189},
      {"filter view", dialog->filterView, 242 + 6 + 4, 26 + 113 + 16, 212, 111},
      {"de-emphasis", dialog->deemphasisEdit, 242 + 6 + 142, 26 + 113 + 165, 74, 20},
      {"IF bandwidth presets", dialog->presetGrid, 242 + 230 + 4, 26 + 25 + 16, 112, 279},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    const RECT r = OnScreen(p.control);
    // Comparing all four numbers as one vector makes a failure print the whole rectangle, not just
    // the first value that differs.
    EXPECT_EQ((std::vector<long>{r.left - d.left, r.top - d.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<long>{p.x, p.y, p.width, p.height}));
    EXPECT_TRUE(p.control->IsVisibleInTree());
  }
}

}  // namespace
}  // namespace demodtest
