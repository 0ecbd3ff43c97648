/*
 * Builds a popup with filter and recording controls, which the owning panel reaches through the
 * public members. The constructor makes each control as a child of the dialog and sets its limits,
 * kind and group. Control pointers it does not assign, such as filterView and pathEdit, stay null,
 * so code using them must allow for that.
 */
#include "SetupDialog.h"

#include "KQ_Label.h"
#include "ShownControl.h"

namespace {

KQ_NumEdit* FilterEdit(KQ_Window* parent, int y, double minimum, double maximum) {
  auto* edit = Shown(new KQ_NumEdit(parent, 90, y, 60, 20));
  edit->SetMinimum(minimum);
  edit->SetMaximum(maximum);
  return edit;
}

KQ_Button* Latching(KQ_Button* button, int32_t kind, int32_t group) {
  button->SetKind(kind);
  button->group = group;
  return Shown(button);
}

}  // namespace

// The owner serves both as the popup's parent and as the panel.
SetupDialog::SetupDialog(KQ_Window* owner) : KQ_PopupWindow(owner, 120, 120, 420, 300, true), panel(owner) {
  KQString_Construct(&scratchText);
  SetText("Demodulator Setup");
  // Keep caption drag and the close box only.
  RemoveStyle(0x701);
  // The toggle has group 0, apart from the two radio buttons that share group 1.
  filterOnButton = Latching(new KQ_Button(this, 10, 40, 70, 20, "On"), KQ_BUTTON_TOGGLE, 0);
  bandPassButton = Latching(new KQ_Button(this, 10, 64, 70, 20, "Band-pass"), KQ_BUTTON_RADIO, 1);
  lowPassButton = Latching(new KQ_Button(this, 10, 88, 70, 20, "Low-pass"), KQ_BUTTON_RADIO, 1);
  cutOffLowLabel = Shown(new KQ_Label(this, 160, 40, 80, 20, "Cut-off low", 4));
  cutOffLowEdit = FilterEdit(this, 40, 0.0, 8000.0);
  cutOffHighEdit = FilterEdit(this, 64, 0.0, 8000.0);
  deemphasisEdit = FilterEdit(this, 88, -12.0, 12.0);
  overwriteBox = Shown(new KQ_CheckBox(this, 10, 130, 180, 18, "Overwrite file"));
  appendBox = Shown(new KQ_CheckBox(this, 10, 150, 180, 18, "Append to file"));
  autoIncrementBox = Shown(new KQ_CheckBox(this, 10, 170, 180, 18, "Auto-increment file name"));
  for (KQ_CheckBox* box : {overwriteBox, appendBox, autoIncrementBox}) box->group = 1;
  pauseBox = Shown(new KQ_CheckBox(this, 10, 190, 180, 18, "Pause below squelch"));
}

// Pairs with the KQString_Construct call in the constructor; the control pointers are not deleted
// here.
SetupDialog::~SetupDialog() { KQString_Destruct(&scratchText, 0); }

void SetupDialog::ApplyAudioFilter(KQ_Window*) {}
void SetupDialog::ApplySecondaryOutput(int32_t) {}
void SetupDialog::SelectModePage() {}
void SetupDialog::LoadModePage() {}
void SetupDialog::BrowseRecordFile() {}
