/*
 * Builds a small dialog with one toggle per memory group and a switch for the group restriction,
 * and ends it with mrOk or mrCancel. It applies nothing itself: whoever shows it sets the buttons
 * beforehand and reads them after mrOk.
 */
#include "GroupForm.h"

#include "MemoryGroups.h"
#include "ScanDialogParts.h"
#include "TmyLabel.h"
#include "TqdPanel.h"

TGroupForm* GroupForm = nullptr;

using namespace scandlg;

TGroupForm::TGroupForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("GroupForm");
  SetCaption("Memory scan groups");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  SetClientSize(372, 130);

  auto* label = MakeControl<TmyLabel>(this, this, "Label1", 8, 8, 200, 14);
  label->SetAutoSize(false);
  label->SetCaption("Memory scan groups:");
  label->Font()->SetColor(clSilver);
  qdPanel1 = MakeControl<TqdPanel>(this, this, "qdPanel1", 8, 26, 356, 30);
  qdPanel1->SetColor(kFace);
  for (int g = 1; g <= MEMORY_GROUPS; ++g) {
    // Buttons sit 22 apart, so group 16 starts at 4 + 15 * 22 = 334 and still fits the 356 wide
    // panel.
    TqdSpeedButton* b = Toggle(this, qdPanel1, Numbered("qdSpeedButton", g), 4 + (g - 1) * 22, 4, 20, "", g, true);
    b->SetCaption(std::to_string(g));
    b->SetFontColorDown(MemoryGroupColor(g, true));
    // Groups count from 1, the array from 0.
    GroupButtons[g - 1] = b;
  }
  qdSpeedButton17 = Toggle(this, this, "qdSpeedButton17", 8, 64, 200, "Enable group restriction", 17, true);
  qdSpeedButton18 = Button(this, this, "qdSpeedButton18", 188, 98, 84, "OK", TNotifyEvent(this, &TGroupForm::OkClick));
  qdSpeedButton19 =
      Button(this, this, "qdSpeedButton19", 280, 98, 84, "Cancel", TNotifyEvent(this, &TGroupForm::CancelClick));
  OnKeyPress = TKeyPressEvent(this, &TGroupForm::FormKeyPress);
}

TGroupForm::~TGroupForm() {
  if (GroupForm == this) GroupForm = nullptr;
}

void TGroupForm::OkClick(TObject*) { SetModalResult(mrOk); }

void TGroupForm::CancelClick(TObject*) { SetModalResult(mrCancel); }

void TGroupForm::FormKeyPress(TObject*, char& Key) {
  // Escape acts as Cancel. Key preview lets the form see it before the focused control, and
  // clearing Key ends its handling here.
  if (Key != '\x1b') return;
  CancelClick(this);
  Key = 0;
}
