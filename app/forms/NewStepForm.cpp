/*
 * Edits one band of a list that is kept in order of frequency and free of overlaps, with bands
 * running from Lower up to but not including Upper. ShowNewStepDialog loads an entry or the first
 * gap; from then on each change of the lower field goes through myFrequencyEdit1ValueChange, which
 * moves the value into a gap and limits the upper field to that gap's end. OK writes the record
 * and puts it back where its new frequency belongs. The steps share list_, index_ and edited_, and
 * updating_ keeps the dialog's own writes to the fields from being handled as user input.
 */
#include "NewStepForm.h"

#include <algorithm>
#include <cstring>

#include "ApplicationTitle.h"
#include "DialogFields.h"
#include "MakeControl.h"
#include "ModeNames.h"
#include "TK7Facilities.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmyUpDown.h"
#include "TqdEdit.h"
#include "TqdSpeedButton.h"
#include "vcl/Font.h"
#include "vcl/Seams.h"

TNewStepForm* NewStepForm = nullptr;

namespace {

constexpr TColor kFace = TColor(0x303030);
constexpr int64_t kFrequencyLimit = 10000000000;  // 10 GHz
constexpr int64_t kStepLimit = 1000000000;        // 1 GHz
constexpr int64_t kNewStep = 1000;
constexpr int kNoSquelch = AUTOSTEP_SQUELCH_NONE;

TmyFrequencyEdit* FrequencyField(TNewStepForm* Form, const char* Name, int L, int T, int64_t Max) {
  auto* e = DialogFrequencyField(Form, Name, L, T, Max);
  e->SetMaxLength(12);
  return e;
}

TqdSpeedButton* Button(TNewStepForm* Form, const char* Name, int L, int T, const char* Text, TNotifyEvent Click) {
  auto* b = MakeControl<TqdSpeedButton>(Form, Form, Name, L, T, 84, 26);
  b->SetCaption(Text);
  b->OnClick = Click;
  return b;
}

}  // namespace

TNewStepForm::TNewStepForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("NewStepForm");
  SetCaption("Auto-Stepping Range");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  // Lets FormKeyPress have Enter and Esc before the focused field gets them.
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(340, 200);

  DialogLabel(this, "Label1", 8, 6, 150, "Lower frequency");
  myFrequencyEdit1 = FrequencyField(this, "myFrequencyEdit1", 8, 22, kFrequencyLimit);
  myFrequencyEdit1->OnValueChange = TNotifyEvent(this, &TNewStepForm::myFrequencyEdit1ValueChange);
  DialogLabel(this, "Label2", 180, 6, 150, "Upper frequency");
  myFrequencyEdit2 = FrequencyField(this, "myFrequencyEdit2", 180, 22, kFrequencyLimit);
  DialogLabel(this, "Label3", 8, 52, 150, "Step");
  myFrequencyEdit3 = FrequencyField(this, "myFrequencyEdit3", 8, 68, kStepLimit);
  DialogLabel(this, "Label4", 180, 52, 70, "Mode");
  qdEdit2 = DialogField<TqdEdit>(this, this, "qdEdit2", 180, 68, 60);
  qdEdit2->SetReadOnly(true);
  myUpDown2 = MakeControl<TmyUpDown>(this, this, "myUpDown2", 242, 68, 14, 22);
  myUpDown2->OnDirection = TDirectionEvent(this, &TNewStepForm::myUpDown2Direction);
  DialogLabel(this, "Label5", 264, 52, 70, "Squelch");
  myIntEdit1 = SetUpIntEdit(DialogField<TmyIntEdit>(this, this, "myIntEdit1", 264, 68, 68), -140, -20, -20, "dBm");
  myIntEdit1->SetUndefValue(kNoSquelch);
  myIntEdit1->SetUndefValueText("none");
  myIntEdit1->SetDisplayUndefValueText(true);
  DialogLabel(this, "Label6", 8, 98, 150, "Description");
  qdEdit1 = DialogField<TqdEdit>(this, this, "qdEdit1", 8, 114, 324);
  qdEdit1->SetMaxLength(31);
  qdSpeedButton1 =
      Button(this, "qdSpeedButton1", 156, 164, "OK", TNotifyEvent(this, &TNewStepForm::qdSpeedButton1Click));
  qdSpeedButton2 =
      Button(this, "qdSpeedButton2", 248, 164, "Cancel", TNotifyEvent(this, &TNewStepForm::qdSpeedButton2Click));
  OnKeyPress = TKeyPressEvent(this, &TNewStepForm::FormKeyPress);
}

TNewStepForm::~TNewStepForm() {
  if (NewStepForm == this) NewStepForm = nullptr;
}

int TNewStepForm::ModeCount() const { return FacilityModeCount(facilities_); }

int TNewStepForm::ModeAt(int Index) const { return FacilityModeAt(facilities_, Index); }

// Follows the bands upward from the receiver's minimum for as long as each starts where the last
// one ended; this relies on the list's order. With a minimum of 0 and bands 0-100, 100-200 and
// 300-400, Lower climbs to 200 and the third band sets Upper to 300.
bool TNewStepForm::FirstFreeBand(int64_t& Lower, int64_t& Upper) const {
  Lower = facilities_->MinFrequency;
  Upper = facilities_->MaxFrequency;
  for (int i = 0; i < list_->Count(); ++i) {
    if (Entry(i)->Lower != Lower) {
      Upper = Entry(i)->Lower;
      break;
    }
    Lower = Entry(i)->Upper;
  }
  // Lower reaches the maximum only when the bands adjoin all the way up. If they stop earlier,
  // Upper is still the maximum and the gap is the rest of the range.
  return Lower != facilities_->MaxFrequency;
}

int TNewStepForm::ShowNewStepDialog(TList* List, int Index) {
  // An index equal to the count is valid and asks for a new band. The facilities are required
  // here, since the search for a gap starts from their limits.
  if (!List || !facilities_ || Index < 0 || Index > List->Count()) return mrCancel;
  list_ = List;
  index_ = Index;
  edited_ = nullptr;
  // Filling the fields must not start the gap search, which would move values while the other
  // fields still hold the last dialog's contents.
  updating_ = true;
  for (TmyFrequencyEdit* e : {myFrequencyEdit1, myFrequencyEdit2}) {
    e->SetMin(facilities_->MinFrequency);
    e->SetMax(facilities_->MaxFrequency);
  }
  int mode = 0;
  if (Index == List->Count()) {
    int64_t lower = 0, upper = 0;
    if (!FirstFreeBand(lower, upper)) {
      updating_ = false;
      ShowMessageBox("No empty ranges", ApplicationTitle, MB_ICONWARNING | MB_TOPMOST);
      return mrNone;
    }
    myFrequencyEdit1->SetValue(lower);
    myFrequencyEdit2->SetValue(upper);
    myFrequencyEdit3->SetValue(kNewStep);
    myIntEdit1->SetValue(kNoSquelch);
    qdEdit1->SetText("");
  } else {
    edited_ = Entry(Index);
    myFrequencyEdit1->SetValue(edited_->Lower);
    myFrequencyEdit2->SetValue(edited_->Upper);
    myFrequencyEdit3->SetValue(edited_->Step);
    myIntEdit1->SetValue(edited_->Squelch);
    // The tag needs an index, the record holds a mode number. A mode the receiver lacks falls back
    // to index 0.
    for (int i = 0; i < ModeCount(); ++i)
      if (ModeAt(i) == edited_->Mode) mode = i;
    qdEdit1->SetText(AnsiString(edited_->Description, strnlen(edited_->Description, sizeof edited_->Description)));
  }
  qdEdit2->SetTag(mode);
  myUpDown2Direction(this, 0);
  updating_ = false;
  // Once, so that the upper field's limits fit the band from the start.
  myFrequencyEdit1ValueChange(this);
  const int result = ShowModal();
  edited_ = nullptr;
  return result;
}

void TNewStepForm::SetUpperLimits(int64_t Min, int64_t Max) {
  myFrequencyEdit2->SetEnabled(true);
  // Widen first, so that neither limit passes the other on the way.
  myFrequencyEdit2->SetMin(std::min(Min, myFrequencyEdit2->Min()));
  // Going from 100-200 to 300-400, the minimum first stays at 100, the maximum rises to 400, and
  // then the minimum follows to 300. Setting 300 first would put it above the old maximum of 200.
  myFrequencyEdit2->SetMax(Max);
  myFrequencyEdit2->SetMin(Min);
}

void TNewStepForm::myFrequencyEdit1ValueChange(TObject*) {
  if (updating_ || !list_) return;
  const int64_t entered = myFrequencyEdit1->Value();
  int64_t a = entered;
  // The edited band does not stand in its own way.
  if (edited_) list_->Remove(edited_);
  // The first pass climbs from the entered value; if it ends at the maximum, the search wraps to
  // the minimum and the second pass climbs from there. With limits 0-1000 and bands 0-100, 100-200
  // and 800-1000, an entry of 850 goes to 1000, wraps to 0 and ends at 200.
  for (int pass = 0; pass < 2; ++pass) {
    // One run through the sorted list is enough to cross adjoining bands, as each hit moves the
    // value to where the next band may start.
    for (int i = 0; i < list_->Count(); ++i)
      if (Entry(i)->Lower <= a && a < Entry(i)->Upper) a = Entry(i)->Upper;
    if (a == myFrequencyEdit1->Max()) a = myFrequencyEdit1->Min();
  }
  const int count = list_->Count();
  // The space before the first band is a gap too.
  const int64_t first = count ? Entry(0)->Lower : myFrequencyEdit1->Max();
  if (a < first) SetUpperLimits(entered, first);
  for (int i = 0; i < count; ++i) {
    // The gap after the last band ends at the field's maximum.
    const int64_t next = i + 1 < count ? Entry(i + 1)->Lower : myFrequencyEdit1->Max();
    if (Entry(i)->Upper <= a && a < next) SetUpperLimits(entered, next);
  }
  // The others have not moved, so the old index restores the order. The list must be whole again
  // before the handler returns, because Cancel does no repair.
  if (edited_) list_->Insert(std::min(index_, list_->Count()), edited_);
  // Guards against re-entry: a change event raised by this write returns at the top of the
  // handler.
  updating_ = true;
  myFrequencyEdit1->SetValue(a);
  updating_ = false;
}

void TNewStepForm::myUpDown2Direction(TObject*, int Val) {
  // Stops at both ends instead of wrapping. The inner max keeps clamp's bounds in order when there
  // are no modes.
  const int index = std::clamp(qdEdit2->Tag() + Val, 0, std::max(ModeCount() - 1, 0));
  qdEdit2->SetTag(index);
  const int mode = ModeAt(index);
  qdEdit2->SetText(mode >= 0 && mode < 15 ? ModeNames[mode] : "");
}

void TNewStepForm::qdSpeedButton1Click(TObject*) {
  if (!list_) return;
  // Focus leaves the fields, so that a value typed but not entered counts.
  if (HandleAllocated() && IsChild(Handle(), GetFocus())) ::SetFocus(Handle());
  TAutoStepRecord* r = edited_;
  if (!r) {
    r = new TAutoStepRecord;
    InitAutoStepRecord(*r);
  }
  r->Lower = myFrequencyEdit1->Value();
  r->Upper = myFrequencyEdit2->Value();
  r->Step = myFrequencyEdit3->Value();
  r->Squelch = myIntEdit1->Value();
  r->Mode = ModeAt(qdEdit2->Tag());
  const AnsiString text = qdEdit1->Text();
  // Zeroing the field first and copying at most its size less one leaves a terminator after any
  // text.
  std::memset(r->Description, 0, sizeof r->Description);
  std::memcpy(r->Description, text.c_str(), std::min(text.size(), sizeof r->Description - 1));
  // A changed lower end can alter the band's place, so an edited record is taken out and inserted
  // afresh.
  if (edited_) list_->Remove(edited_);
  // Skips the bands that end at or below the new one's start. With 100-200 and 300-400 in the
  // list, a band from 200 to 300 goes in at index 1.
  int at = 0;
  while (at < list_->Count() && Entry(at)->Upper <= r->Lower) ++at;
  list_->Insert(at, r);
  // The record now sits at its new place. A later change of the lower field would otherwise take
  // it out and put it back at the old index_.
  edited_ = nullptr;
  SetModalResult(mrOk);
}

void TNewStepForm::qdSpeedButton2Click(TObject*) { SetModalResult(mrCancel); }

void TNewStepForm::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') qdSpeedButton1Click(this);
  else if (Key == '\x1b') qdSpeedButton2Click(this);
  else return;
  // A zero key is dropped, so the focused field does not handle Enter or Esc as well.
  Key = 0;
}
