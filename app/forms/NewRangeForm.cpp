/*
 * Runs a modal editor over a caller's list of TRangeRecord pointers. ShowNewRangeDialog copies an
 * entry, or defaults, into the controls; the record is written in OkClick, so Cancel leaves both
 * list and record as they were. The mode travels as an index into the receiver's modes, kept in
 * qdEdit2's tag, and becomes a mode number again on OK. BindReceiver has to come before the dialog
 * opens, because limits and modes are read at that point.
 */
#include "NewRangeForm.h"

#include "DialogFields.h"
#include "ModeNames.h"
#include "ScanDialogParts.h"
#include "TK7Facilities.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "TqdEdit.h"

TNewRangeForm* NewRangeForm = nullptr;

using namespace scandlg;

namespace {}  // namespace

TNewRangeForm::TNewRangeForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("NewRangeForm");
  SetCaption("New range");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  // The form must see keys before the focused field does, or FormKeyPress would miss Enter and Esc
  // typed there.
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(330, 200);

  DialogLabel(this, "Label1", 8, 6, 110, "Lower");
  myFrequencyEdit1 = DialogFrequencyField(this, "myFrequencyEdit1", 8, 22, 10000000000LL);
  DialogLabel(this, "Label2", 170, 6, 110, "Upper");
  myFrequencyEdit2 = DialogFrequencyField(this, "myFrequencyEdit2", 170, 22, 10000000000LL);
  DialogLabel(this, "Label3", 8, 50, 110, "Step");
  myFrequencyEdit3 = DialogFrequencyField(this, "myFrequencyEdit3", 8, 66, 1000000000LL);
  DialogLabel(this, "Label4", 170, 50, 110, "Squelch");
  myIntEdit1 = SetUpIntEdit(DialogField<TmyIntEdit>(this, this, "myIntEdit1", 170, 66, 90), -140, -20,
                            RANGE_SQUELCH_NONE, "dBm");
  myIntEdit1->SetUndefValue(RANGE_SQUELCH_NONE);
  myIntEdit1->SetUndefValueText("none");
  myIntEdit1->SetDisplayUndefValueText(true);
  DialogLabel(this, "Label5", 8, 94, 110, "Mode");
  qdEdit2 = DialogField<TqdEdit>(this, this, "qdEdit2", 8, 110, 80);
  qdEdit2->SetReadOnly(true);
  myUpDown2 = MakeControl<TmyUpDown>(this, this, "myUpDown2", 90, 110, 14, 22);
  myUpDown2->OnDirection = TDirectionEvent(this, &TNewRangeForm::myUpDown2Direction);
  DialogLabel(this, "Label6", 112, 94, 110, "Description");
  qdEdit1 = DialogField<TqdEdit>(this, this, "qdEdit1", 112, 110, 210);
  qdEdit1->SetMaxLength(31);
  qdSpeedButton1 =
      Button(this, this, "qdSpeedButton1", 146, 166, 84, "OK", TNotifyEvent(this, &TNewRangeForm::OkClick));
  qdSpeedButton2 =
      Button(this, this, "qdSpeedButton2", 238, 166, 84, "Cancel", TNotifyEvent(this, &TNewRangeForm::CancelClick));
  OnKeyPress = TKeyPressEvent(this, &TNewRangeForm::FormKeyPress);
}

TNewRangeForm::~TNewRangeForm() {
  // The global may point to another instance, so it is cleared just when it points here.
  if (NewRangeForm == this) NewRangeForm = nullptr;
}

int TNewRangeForm::ModeCount() const { return FacilityModeCount(facilities_); }

int TNewRangeForm::ModeAt(int Index) const { return FacilityModeAt(facilities_, Index); }

int TNewRangeForm::ShowNewRangeDialog(TList* List, int Index) {
  if (!List) return mrCancel;
  updating_ = true;
  list_ = List;
  index_ = Index;
  // Any index outside the list, not just its count, leaves edited_ null and so means a new range.
  edited_ = Index >= 0 && Index < List->Count() ? static_cast<TRangeRecord*>((*List)[Index]) : nullptr;
  // Without a bound receiver the limits fall back to 1 Hz and 10 GHz.
  const int64_t lowest = facilities_ ? facilities_->MinFrequency : 1;
  const int64_t highest = facilities_ ? facilities_->MaxFrequency : 10000000000LL;
  for (TmyFrequencyEdit* e : {myFrequencyEdit1, myFrequencyEdit2}) {
    e->SetMin(lowest);
    e->SetMax(highest);
  }
  int mode = 0;
  if (edited_) {
    myFrequencyEdit1->SetValue(edited_->Lower);
    myFrequencyEdit2->SetValue(edited_->Upper);
    myFrequencyEdit3->SetValue(edited_->Step);
    myIntEdit1->SetValue(edited_->Squelch);
    // Turns the stored mode number into an index for the tag. A mode the receiver does not offer
    // leaves index 0.
    for (int i = 0; i < ModeCount(); ++i)
      if (ModeAt(i) == edited_->Mode) mode = i;
    qdEdit1->SetText(FixedText(edited_->Description, sizeof edited_->Description));
  } else {
    myFrequencyEdit1->SetValue(lowest);
    myFrequencyEdit2->SetValue(highest);
    myFrequencyEdit3->SetValue(1000);
    // A new range keeps the receiver's squelch while it scans.
    myIntEdit1->SetValue(RANGE_SQUELCH_NONE);
    qdEdit1->SetText("");
  }
  qdEdit2->SetTag(mode);
  // A step of 0 keeps the index and just writes the mode's name, so the tag has to be set first.
  myUpDown2Direction(this, 0);
  updating_ = false;
  const int result = ShowModal();
  list_ = nullptr;
  edited_ = nullptr;
  return result;
}

void TNewRangeForm::myUpDown2Direction(TObject*, int Val) {
  // With 5 modes the index stays in 0..4, and a step up from 4 stays at 4. The inner max covers an
  // empty mode list: clamp needs its low bound not above its high one.
  const int index = std::clamp(qdEdit2->Tag() + Val, 0, std::max(ModeCount() - 1, 0));
  qdEdit2->SetTag(index);
  const int mode = ModeAt(index);
  qdEdit2->SetText(mode >= 0 && mode < 15 ? ModeNames[mode] : "");
}

void TNewRangeForm::OkClick(TObject*) {
  if (!list_) return;
  LeaveFields(this);
  TRangeRecord* r = edited_;
  if (!r) {
    // Allocated as late as this, so a cancelled dialog has no record to free.
    r = new TRangeRecord;
    InitRangeRecord(*r);
  }
  r->Lower = myFrequencyEdit1->Value();
  r->Upper = myFrequencyEdit2->Value();
  r->Mode = ModeAt(qdEdit2->Tag());
  r->Step = myFrequencyEdit3->Value();
  r->Squelch = myIntEdit1->Value();
  CopyText(r->Description, qdEdit1->Text());
  // The list takes the new pointer; an edited record is already in it and was changed in place.
  if (!edited_) list_->Add(r);
  SetModalResult(mrOk);
}

void TNewRangeForm::CancelClick(TObject*) { SetModalResult(mrCancel); }

void TNewRangeForm::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') OkClick(this);
  else if (Key == '\x1b') CancelClick(this);
  else return;
  Key = 0;
}
