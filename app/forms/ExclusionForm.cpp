/*
 * Lets the user enter one frequency range and accepts it only when the lower end is below the
 * upper. The caller fills both fields, shows the form modally and reads the fields back after
 * mrOk. Mouse and keyboard share OkClick and CancelClick, so the range check cannot be bypassed
 * with Enter.
 */
#include "ExclusionForm.h"

#include "ScanDialogParts.h"
#include "TmyFrequencyEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "vcl/Seams.h"

TExclusionForm* ExclusionForm = nullptr;

using namespace scandlg;

namespace {

// Makes one labelled row and returns its edit field; the spinner comes back through the reference.
// The label sits 4 pixels lower because (22 - 14) / 2 centres it beside the field.
TmyFrequencyEdit* FrequencyField(TForm* Form, const char* Name, const char* Label, int Top, TmyUpDown*& Spinner,
                                 const char* SpinnerName) {
  auto* l = MakeControl<TmyLabel>(Form, Form, AnsiString(Name) + "Label", 8, Top + 4, 40, 14);
  l->SetAutoSize(false);
  l->SetCaption(Label);
  l->Font()->SetColor(clSilver);
  auto* e = MakeControl<TmyFrequencyEdit>(Form, Form, Name, 52, Top, 170, 22);
  e->SetColor(clBlack);
  e->Font()->SetColor(clLime);
  e->SetShowUnit(fuMHz);
  e->SetFixedPoint(fp1Hz);
  e->SetMin(1);
  e->SetMax(1000000000);
  Spinner = MakeControl<TmyUpDown>(Form, Form, SpinnerName, 224, Top, 14, 22);
  Spinner->SetFrequencyEdit(e);
  // The link is made in both directions: the spinner knows its field and the field its spinner.
  e->SetUpDownControl(Spinner);
  return e;
}

}  // namespace

TExclusionForm::TExclusionForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("ExclusionForm");
  SetCaption("Exclusion");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(248, 104);
  myFrequencyEdit1 = FrequencyField(this, "myFrequencyEdit1", "From", 8, myUpDown1, "myUpDown1");
  myFrequencyEdit2 = FrequencyField(this, "myFrequencyEdit2", "To", 38, myUpDown2, "myUpDown2");
  qdSpeedButton1 = Button(this, this, "qdSpeedButton1", 64, 72, 84, "OK", TNotifyEvent(this, &TExclusionForm::OkClick));
  qdSpeedButton2 =
      Button(this, this, "qdSpeedButton2", 156, 72, 84, "Cancel", TNotifyEvent(this, &TExclusionForm::CancelClick));
  OnKeyPress = TKeyPressEvent(this, &TExclusionForm::FormKeyPress);
}

TExclusionForm::~TExclusionForm() {
  // The global pointer is cleared only if it refers to this instance, so destroying another one
  // does not disturb it.
  if (ExclusionForm == this) ExclusionForm = nullptr;
}

void TExclusionForm::OkClick(TObject*) {
  LeaveFields(this);
  // Equal ends are refused as well: 100 to 100 is no range. LeaveFields has to run before the two
  // values are read.
  if (static_cast<uint64_t>(myFrequencyEdit1->Value()) < static_cast<uint64_t>(myFrequencyEdit2->Value())) {
    SetModalResult(mrOk);
    return;
  }
  // A control that cannot take the focus is skipped, since SetFocus may fail on it. No modal
  // result is set on this path, so the dialog stays open for correction.
  if (myFrequencyEdit1->CanFocus()) myFrequencyEdit1->SetFocus();
  ShowMessageBox("From must be smaller than To", "Invalid range !", MB_ICONWARNING | MB_TOPMOST);
}

void TExclusionForm::CancelClick(TObject*) { SetModalResult(mrCancel); }

void TExclusionForm::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') OkClick(this);
  else if (Key == '\x1b') CancelClick(this);
  else return;
  // Clearing the character marks Enter and Escape as used; other characters have returned above
  // and reach the field.
  Key = 0;
}
