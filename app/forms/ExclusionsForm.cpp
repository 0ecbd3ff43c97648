/*
 * Shows and edits a list of frequency ranges that belongs to someone else. BindExclusions hands
 * the list over, and from then on the window changes it directly, with no working copy and no
 * undo. The list box holds only a row count, so each change must be followed by a new count or a
 * repaint. Adding and editing go through the separate range dialog, which must already exist, and
 * end with a sort.
 */
#include "ExclusionsForm.h"

#include "ExclusionForm.h"
#include "ExclusionList.h"
#include "FrequencyFormat.h"
#include "ScanDialogParts.h"
#include "TmyFrequencyEdit.h"
#include "TmyLabel.h"
#include "TqdListBox.h"
#include "TqdPanel.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Seams.h"

TExclusionsForm* ExclusionsForm = nullptr;

using namespace scandlg;

namespace {
constexpr int kRowHeight = 16;
}

TExclusionsForm::TExclusionsForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("ExclusionsForm");
  SetCaption("Exclusions");
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  Constraints().MinWidth = 250;
  Constraints().MinHeight = 200;
  SetClientSize(300, 300);

  qdPanel1 = MakeControl<TqdPanel>(this, this, "qdPanel1", 0, 0, 300, 230);
  // The panel and the list grow with the window. The two headings have no such anchors and are
  // placed by PanelResize instead.
  qdPanel1->SetAnchors(akLeft | akTop | akRight | akBottom);
  qdPanel1->SetColor(kFace);
  Label1 = MakeControl<TmyLabel>(this, qdPanel1, "Label1", 4, 4, 146, 14);
  Label2 = MakeControl<TmyLabel>(this, qdPanel1, "Label2", 150, 4, 146, 14);
  for (TmyLabel* l : {Label1, Label2}) {
    l->SetAutoSize(false);
    l->Font()->SetColor(clSilver);
  }
  Label1->SetCaption("From");
  Label2->SetCaption("To");
  qdListBox1 = MakeControl<TqdListBox>(this, qdPanel1, "qdListBox1", 4, 20, 292, 206);
  qdListBox1->SetAnchors(akLeft | akTop | akRight | akBottom);
  qdListBox1->SetStyle(lbOwnerDrawFixed);
  qdListBox1->SetItemHeight(kRowHeight);
  qdListBox1->SetColor(clBlack);
  qdListBox1->OnDrawItem = TDrawItemEvent(this, &TExclusionsForm::ListDrawItem);
  qdListBox1->OnDblClick = TNotifyEvent(this, &TExclusionsForm::EditClick);
  qdPanel1->OnResize = TNotifyEvent(this, &TExclusionsForm::PanelResize);

  qdSpeedButton6 = Toggle(this, this, "qdSpeedButton6", 4, 236, 292, "Enable excluding while scanning", 6, true);
  qdSpeedButton6->SetAnchors(akLeft | akRight | akBottom);
  const char* captions[4] = {"Add", "Remove", "Edit", "Close"};
  const TNotifyEvent clicks[4] = {
      TNotifyEvent(this, &TExclusionsForm::AddClick), TNotifyEvent(this, &TExclusionsForm::RemoveClick),
      TNotifyEvent(this, &TExclusionsForm::EditClick), TNotifyEvent(this, &TExclusionsForm::CloseClick)};
  // Addresses of the members, so that the loop can store each new button in its own field. A step
  // of 74 leaves 4 pixels between buttons 70 wide: they start at 4, 78, 152 and 226, and the last
  // ends at 296 of 300.
  TqdSpeedButton** buttons[4] = {&qdSpeedButton1, &qdSpeedButton2, &qdSpeedButton3, &qdSpeedButton4};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = Button(this, this, Numbered("qdSpeedButton", i + 1), 4 + i * 74, 268, 70, captions[i], clicks[i]);
    (*buttons[i])->SetAnchors(akLeft | akBottom);
  }
  OnKeyDown = TKeyEvent(this, &TExclusionsForm::FormKeyDown);
}

TExclusionsForm::~TExclusionsForm() {
  if (ExclusionsForm == this) ExclusionsForm = nullptr;
}

// The list is not copied, so it must outlive its use here. Null is allowed and shows an empty
// window.
void TExclusionsForm::BindExclusions(TList* List) {
  list_ = List;
  UpdateList();
}

void TExclusionsForm::UpdateList() {
  qdListBox1->SetCount(list_ ? list_->Count() : 0);
  // Needed even when the count is unchanged, because the records behind the rows may differ.
  qdListBox1->Invalidate();
}

// The one place where a row becomes a record. Null covers a missing list, a row past the end and
// the -1 of an empty selection, so callers test only the result.
TExclusionRecord* TExclusionsForm::Entry(int Index) const {
  if (!list_ || Index < 0 || Index >= list_->Count()) return nullptr;
  return static_cast<TExclusionRecord*>((*list_)[Index]);
}

void TExclusionsForm::SortExclusions() {
  // The leading colons select the free function; without them the member of the same name would
  // hide it.
  if (list_) ::SortExclusions(*list_);
  qdListBox1->Invalidate();
}

// Draws from the origin, so the canvas must hold this row alone. The background comes first, which
// leaves a row without a record blank.
void TExclusionsForm::DrawExclusionRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected) {
  Canvas->Brush()->SetColor(Selected ? kSelected : qdListBox1->Color());
  Canvas->FillRect(TRect(0, 0, Width, Height));
  const TExclusionRecord* e = Entry(Index);
  if (!e) return;
  Canvas->Font()->SetColor(Selected ? clYellow : clLime);
  const int half = qdListBox1->ClientWidth() / 2;
  // Strictly narrower than half, so the From text ends before the To column. With a client width
  // of 280, To starts at 140 and a text may be 139 pixels wide.
  auto fits = [&](const AnsiString& t) { return Canvas->TextWidth(t) < half; };
  Canvas->TextOut(0, 0, Shortened(Freq2str(e->From), fits));
  Canvas->TextOut(half, 0, Shortened(Freq2str(e->To), fits));
}

void TExclusionsForm::ListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  // The row is composed off screen and copied in one step, so the cleared background does not
  // flicker.
  TBitmap row;
  row.SetSize(Rect.Width(), Rect.Height());
  DrawExclusionRow(row.Canvas(), Index, Rect.Width(), Rect.Height(), (State & odSelected) != 0);
  qdListBox1->Canvas()->Draw(Rect.left, Rect.top, &row);
}

// From and To carry the starting values in and the result out. They are written only after OK; on
// cancel, or without a dialog, they keep their values and the answer is false.
bool TExclusionsForm::RunExclusionDialog(int64_t& From, int64_t& To) {
  if (!ExclusionForm) return false;
  ExclusionForm->myFrequencyEdit1->SetValue(From);
  ExclusionForm->myFrequencyEdit2->SetValue(To);
  if (ExclusionForm->ShowModal() != mrOk) return false;
  From = ExclusionForm->myFrequencyEdit1->Value();
  To = ExclusionForm->myFrequencyEdit2->Value();
  return true;
}

void TExclusionsForm::AddClick(TObject*) {
  if (!list_) return;
  int64_t from = 1000000, to = 2000000;
  if (!RunExclusionDialog(from, to)) return;
  // Allocated only after OK, so cancelling leaves nothing to free. The list stores just the
  // pointer, and RemoveClick deletes the record later.
  auto* e = new TExclusionRecord;
  InitExclusionRecord(*e);
  e->From = from;
  e->To = to;
  list_->Add(e);
  // The new count is set before sorting, whose repaint then includes the added row.
  UpdateList();
  SortExclusions();
}

void TExclusionsForm::EditClick(TObject*) {
  TExclusionRecord* e = Entry(qdListBox1->ItemIndex());
  if (!e) return;
  // Copies go to the dialog and the record is written after OK. The number of rows stays the same,
  // so sorting and its repaint are enough.
  int64_t from = e->From, to = e->To;
  if (!RunExclusionDialog(from, to)) return;
  e->From = from;
  e->To = to;
  SortExclusions();
}

void TExclusionsForm::RemoveClick(TObject*) {
  const int index = qdListBox1->ItemIndex();
  TExclusionRecord* e = Entry(index);
  if (!e) return;
  if (ShowMessageBox("Remove the selected exclusion ?", "Remove exclusion", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) !=
      IDYES)
    return;
  // TList does not free what its pointers refer to, so the record is deleted here and its entry on
  // the next line. The row count may be refreshed only after both.
  delete e;
  list_->Delete(index);
  UpdateList();
}

void TExclusionsForm::CloseClick(TObject*) { SetModalResult(mrOk); }

void TExclusionsForm::PanelResize(TObject*) {
  const int half = qdListBox1->Width() / 2;
  Label1->SetBounds(qdListBox1->Left(), Label1->Top(), half, Label1->Height());
  // The second heading takes what is left after the halving: a width of 293 splits into 146 and
  // 147.
  Label2->SetBounds(qdListBox1->Left() + half, Label2->Top(), qdListBox1->Width() - half, Label2->Height());
  // The column split depends on the width, so the rows have to be drawn anew.
  qdListBox1->Invalidate();
}

void TExclusionsForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  // Escape gives the same mrOk as Close, since changes are already in the list and there is
  // nothing to cancel.
  CloseClick(this);
  Key = 0;
}
