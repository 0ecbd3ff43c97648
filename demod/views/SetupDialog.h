#pragma once
// The "Demodulator Setup" window of one demodulator panel. For now a shell:
// the members the panel reads and writes, with the audio filter and write
// mode controls made so the panel's handlers have something to set; the
// dialog's layout, its other sections and its operations come later.
#include <cstdint>

#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_NumEdit.h"
#include "KQ_PopupWindow.h"
#include "ovk751rt.h"

class KQ_FilterView16;
class KQ_Grid;
class KQ_Edit;
class KQ_Label;
class KQ_TabControl;
class KQ_WaveDeviceComboBox;

class SetupDialog : public KQ_PopupWindow {
 public:
  // Made hidden; panel is the owning demodulator panel and the parent.
  explicit SetupDialog(KQ_Window* owner);
  ~SetupDialog() override;

  // Designs the user audio filter from the filter controls (sender: the
  // control that changed, or null).
  void ApplyAudioFilter(KQ_Window* sender);
  // Re-opens the secondary output as configured.
  void ApplySecondaryOutput(int32_t showErrors);
  // Shows the page of the panel's current mode, and reloads its controls.
  void SelectModePage();
  void LoadModePage();
  void BrowseRecordFile();

  // --- members, in their documented order ---
  KQ_Window* panel = nullptr;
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
};
