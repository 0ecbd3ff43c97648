/*
 * Lets the user edit a caller's scan settings in a modal dialog. The constructor builds the
 * controls; ShowScanSettings then points record_ at the caller's record, fills the controls and
 * blocks until a button or key sets the modal result. OkClick copies delay, stop choice and resume
 * rule back, while the groups go into the record as soon as the groups dialog is accepted. Ranges
 * and exclusions are edited in dialogs of their own and do not pass through the record.
 */
#include "ScanSetForm.h"

#include "ExclusionsForm.h"
#include "GroupForm.h"
#include "MemoryGroups.h"
#include "RangesForm.h"
#include "ScanDialogParts.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TqdPanel.h"

TScanSetForm* ScanSetForm = nullptr;

using namespace scandlg;

namespace {

TmyLabel* Heading(TForm* Form, const char* Name, int L, int T, const char* Text) {
  auto* l = MakeControl<TmyLabel>(Form, Form, Name, L, T, 300, 14);
  l->SetAutoSize(false);
  l->SetCaption(Text);
  l->Font()->SetColor(clSilver);
  return l;
}

}  // namespace

TScanSetForm::TScanSetForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("ScanSetForm");
  SetCaption("Scan settings");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  // Lets FormKeyPress see Enter and Escape before the focused control does.
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(340, 300);

  Heading(this, "Label1", 8, 12, "Delay time");
  myIntEdit2 = MakeControl<TmyIntEdit>(this, this, "myIntEdit2", 100, 8, 80, 22);
  myIntEdit2->SetColor(clBlack);
  myIntEdit2->Font()->SetColor(clLime);
  SetUpIntEdit(myIntEdit2, 1, 100, 5, "sec");

  Heading(this, "Label2", 8, 40, "When a signal appears");
  // Pause and Stop share group 1 and the resume rules share group 2, so a choice in one set does
  // not release a button in the other.
  qdSpeedButton1 = Toggle(this, this, "qdSpeedButton1", 8, 56, 100, "Pause", 1, false);
  qdSpeedButton2 = Toggle(this, this, "qdSpeedButton2", 112, 56, 100, "Stop", 1, false);
  for (TqdSpeedButton* b : {qdSpeedButton1, qdSpeedButton2})
    b->OnClick = TNotifyEvent(this, &TScanSetForm::PauseStopClick);

  Heading(this, "Label3", 8, 88, "Resume scanning");
  qdPanel1 = MakeControl<TqdPanel>(this, this, "qdPanel1", 8, 104, 324, 110);
  qdPanel1->SetColor(kFace);
  struct Rule {
    int Number;
    const char* Text;
  };
  // The position in this table is the ResumeRule value that gets stored, so the order must match
  // the scanner's rules; Number only forms the button's name. The third entry, for example, is
  // rule 2 on qdSpeedButton8.
  const Rule rules[4] = {{3, "When a signal disappears"},
                         {4, "After 'Delay time'"},
                         {8, "When a signal disappears during 'Delay time'"},
                         {5, "When no signal for 'Delay time'"}};
  for (int i = 0; i < 4; ++i)
    ResumeButtons[i] =
        Toggle(this, qdPanel1, Numbered("qdSpeedButton", rules[i].Number), 4, 4 + i * 26, 316, rules[i].Text, 2, false);

  qdSpeedButton9 =
      Button(this, this, "qdSpeedButton9", 8, 226, 104, "Ranges", TNotifyEvent(this, &TScanSetForm::RangesClick));
  qdSpeedButton10 =
      Button(this, this, "qdSpeedButton10", 118, 226, 104, "Groups", TNotifyEvent(this, &TScanSetForm::GroupsClick));
  qdSpeedButton11 = Button(this, this, "qdSpeedButton11", 228, 226, 104, "Exclusions",
                           TNotifyEvent(this, &TScanSetForm::ExclusionsClick));
  qdSpeedButton6 = Button(this, this, "qdSpeedButton6", 156, 266, 84, "OK", TNotifyEvent(this, &TScanSetForm::OkClick));
  qdSpeedButton7 =
      Button(this, this, "qdSpeedButton7", 248, 266, 84, "Cancel", TNotifyEvent(this, &TScanSetForm::CancelClick));
  OnKeyPress = TKeyPressEvent(this, &TScanSetForm::FormKeyPress);
}

TScanSetForm::~TScanSetForm() {
  // Clears the global only if it points here, so destroying another instance leaves it alone.
  if (ScanSetForm == this) ScanSetForm = nullptr;
}

int TScanSetForm::ShowScanSettings(TScanSettings& Record) {
  record_ = &Record;
  (Record.StopOnFound ? qdSpeedButton2 : qdSpeedButton1)->SetDown(true);
  PauseStopClick(this);
  // A rule outside 0 to 3 would index past the array, so it leaves the buttons as they were.
  if (Record.ResumeRule >= 0 && Record.ResumeRule < 4) ResumeButtons[Record.ResumeRule]->SetDown(true);
  // Whole seconds only: 5500 ms shows as 5, and OK then stores 5000.
  myIntEdit2->SetValue(Record.DelayMs / 1000);
  const int result = ShowModal();
  // The record belongs to the caller, so the pointer is held only while the dialog runs; the
  // handlers test it for null.
  record_ = nullptr;
  return result;
}

// The resume rules matter only after a pause, since with Stop the scan ends at the signal.
void TScanSetForm::PauseStopClick(TObject*) { qdPanel1->SetEnabled(qdSpeedButton1->Down()); }

void TScanSetForm::OkClick(TObject*) {
  // Has to come before Value() is read, or a delay still being typed would be missed.
  LeaveFields(this);
  if (record_) {
    record_->DelayMs = myIntEdit2->Value() * 1000;
    record_->StopOnFound = qdSpeedButton2->Down();
    // With no rule button down, the record keeps its earlier rule.
    for (int rule = 0; rule < 4; ++rule)
      if (ResumeButtons[rule]->Down()) record_->ResumeRule = rule;
  }
  SetModalResult(mrOk);
}

void TScanSetForm::CancelClick(TObject*) { SetModalResult(mrCancel); }

void TScanSetForm::RangesClick(TObject*) {
  if (RangesForm) RangesForm->ShowModal();
}

void TScanSetForm::GroupsClick(TObject*) {
  if (!GroupForm || !record_) return;
  // Groups count from 1 but the buttons from 0, so group 1 is GroupButtons[0].
  for (int g = 1; g <= MEMORY_GROUPS; ++g)
    GroupForm->GroupButtons[g - 1]->SetDown((record_->MemGroups & MemoryGroupBit(g)) != 0);
  GroupForm->qdSpeedButton17->SetDown(record_->EnableGroups);
  if (GroupForm->ShowModal() != mrOk) return;
  // Built up from zero, so a group whose button is up loses its bit.
  int word = 0;
  for (int g = 1; g <= MEMORY_GROUPS; ++g)
    if (GroupForm->GroupButtons[g - 1]->Down()) word |= MemoryGroupBit(g);
  record_->MemGroups = word;
  record_->EnableGroups = GroupForm->qdSpeedButton17->Down();
}

void TScanSetForm::ExclusionsClick(TObject*) {
  if (!ExclusionsForm) return;
  // Bound before each showing, so the dialog works on the list last given to BindExclusions.
  ExclusionsForm->BindExclusions(exclusions_);
  ExclusionsForm->ShowModal();
}

void TScanSetForm::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') OkClick(this);
  else if (Key == '\x1b') CancelClick(this);
  else return;
  // Zero marks the key as used, so the focused control does not act on it as well.
  Key = 0;
}
