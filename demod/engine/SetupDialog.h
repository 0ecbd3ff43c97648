#pragma once
// The "Demodulator Setup" window of one demodulator panel: it edits the
// panel's settings record and applies each change at once through the
// panel (there is no OK or Cancel). Built hidden by the panel; its close box
// only hides it.
#include <cstdint>

#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_NumEdit.h"
#include "KQ_PopupWindow.h"
#include "ovk751rt.h"

class DemodPanel;
class KQ_FilterView16;
class KQ_Grid;
class KQ_Edit;
class KQ_Label;
class KQ_TabControl;
class KQ_WaveDeviceComboBox;

class SetupDialog : public KQ_PopupWindow {
 public:
  explicit SetupDialog(DemodPanel* owner);
  ~SetupDialog() override;
  void Paint() override;

  // sender: the control that changed, or null (the panel set the controls).
  void ApplyAudioFilter(KQ_Window* sender);
  // Sets up and starts the secondary output from the two boxes and the
  // combo box (SecondaryOutput.cpp).
  void ApplySecondaryOutput(KQ_Window* sender);
  // Shows the page of the current mode and reloads it; no page, no change.
  void SelectModePage();
  // The current mode's page and the audio filter section from the record.
  void LoadModePage();
  // With a sender first asks for a file; then shows RecordFileName in the
  // three file edits and sets the panel's "IF" button to match.
  void BrowseRecordFile(KQ_Window* sender);

  // Handlers of the dialog's own controls.
  void OnFileNameEdited(KQ_Window* sender);
  void OnRecordOption(KQ_Window* sender);
  void OnCutOffEdited(KQ_Window* sender);
  void OnPageChanged(KQ_Window* sender);
  void OnAudioGain(KQ_Window* sender, double value);
  void OnSagcReference(KQ_Window* sender, double value);
  void OnSagcConstant(KQ_Window* sender, double value);
  void OnCwTone(KQ_Window* sender, double value);
  void OnSidebandChoice(KQ_Window* sender);
  void OnShowKhz(KQ_Window* sender);
  void OnHelp(KQ_Window* sender);
  void OnAbout(KQ_Window* sender);
  void DrawPresetCell(KQ_Grid* grid, uint32_t row, uint32_t column, RECT* cell);
  // A click on a bandwidth cell opens an editor; it commits when it loses
  // the focus.
  void EditPresetCell(KQ_Window* grid);
  // A preset's number text (kHz above 3,000 Hz) and its unit.
  static const char* PresetText(double hertz, char (&number)[32]);
  void CommitPresetCell(KQ_Window* editor);

  // --- members, in their documented order ---
  DemodPanel* panel = nullptr;
  KQ_CheckBox* muteOnExitBox = nullptr;
  KQ_CheckBox* showKhzBox = nullptr;
  KQ_NumEdit* attackEdits[3] = {};
  KQ_NumEdit* decayEdits[3] = {};
  KQ_NumEdit* sagcReferenceEdits[20] = {};
  KQ_TabControl* tabControl = nullptr;
  KQ_NumEdit* audioGainEdits[20] = {};
  KQ_Button* lsbButton = nullptr;
  KQ_Button* usbButton = nullptr;
  KQ_NumEdit* cwToneEdit = nullptr;
  KQ_FilterView16* filterView = nullptr;
  KQ_Button* filterOnButton = nullptr;
  KQ_Button* bandPassButton = nullptr;
  KQ_Button* lowPassButton = nullptr;
  KQ_Label* cutOffLowLabel = nullptr;
  KQ_NumEdit* cutOffLowEdit = nullptr;
  KQ_NumEdit* cutOffHighEdit = nullptr;
  KQ_NumEdit* deemphasisEdit = nullptr;
  KQ_Grid* presetGrid = nullptr;
  KQ_Edit* pathEdit = nullptr;
  KQ_Edit* audioFileEdit = nullptr;
  KQ_Edit* ifFileEdit = nullptr;
  KQ_CheckBox* overwriteBox = nullptr;
  KQ_CheckBox* appendBox = nullptr;
  KQ_CheckBox* autoIncrementBox = nullptr;
  KQ_CheckBox* pauseBox = nullptr;
  KQ_CheckBox* secondaryIfBox = nullptr;
  KQ_CheckBox* secondaryAudioBox = nullptr;
  KQ_WaveDeviceComboBox* waveOutCombo = nullptr;
  KQString scratchText{};

 private:
  int32_t presetEditRow = 0;   // the row the open preset editor belongs to
  int32_t presetEditMode = 0;  // and the mode
  // The help viewer's entry while its window may be open; closed with the dialog.
  bool helpShown = false;
  void CloseHelp();

  void BuildRecordingGroup();
  void BuildSecondaryGroup();
  void BuildFilterGroup();
  void BuildPresetGroup();
  void BuildModePages();
  void BuildSagcGroup();
};
