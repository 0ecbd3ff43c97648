/*
 * Runs a dialog that shows scan ranges as owner-drawn rows and lets the user add, edit, delete and
 * switch them. The records live in ranges_, a list of raw pointers filled by the constructor; the
 * list box is only told how many there are. Painting goes from ListDrawItem through DrawRangeRow
 * to CellText, which reads the record afresh through Entry, so a change to the list needs
 * UpdateList afterwards. For the mouse, ListMouseDown stores the press position first, and
 * ListClick and EditClick then use it to tell the check box from the texts.
 */
#include "RangesForm.h"

#include "ApplicationTitle.h"
#include "FrequencyFormat.h"
#include "ModeNames.h"
#include "NewRangeForm.h"
#include "RangeList.h"
#include "ScanDialogParts.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TqdListBox.h"
#include "TqdPanel.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Seams.h"

TRangesForm* RangesForm = nullptr;

using namespace scandlg;

namespace {

// Also serves as the right limit of the check box area when ListClick and EditClick judge a press,
// so changing the row height moves that limit too.
constexpr int kRowHeight = 17;
constexpr int kListLeft = 4;
constexpr int kListTop = 20;
// The cells' left ends inside a row; the check box sits before the first.
constexpr int kColumnX[5] = {20, 120, 220, 320, 350};
// Column 5 is not in kColumnX, so the loops over six columns pick this value once the index
// reaches 5.
constexpr int kDescriptionX = 420;
constexpr const char* kHeaders[6] = {"Lower", "Upper", "Step", "Mode", "Squelch", "Description"};

TmyIntEdit* AutoStoreField(TRangesForm* Form, TWinControl* Parent, const char* Name, int L, int Min, int Max,
                           int Value) {
  auto* e = MakeControl<TmyIntEdit>(Form, Parent, Name, L, 4, 80, 22);
  e->SetColor(clBlack);
  e->Font()->SetColor(clLime);
  return SetUpIntEdit(e, Min, Max, Value, "");
}

void PanelLabel(TRangesForm* Form, TWinControl* Parent, const char* Name, int L, int W, const char* Text) {
  auto* l = MakeControl<TmyLabel>(Form, Parent, Name, L, 8, W, 14);
  l->SetAutoSize(false);
  l->SetCaption(Text);
  l->Font()->SetColor(clSilver);
}

}  // namespace

TRangesForm::TRangesForm(TComponent* AOwner, const TListFileNames& Names) : TForm(AOwner) {
  SetName("RangesForm");
  SetCaption("Scan ranges");
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poMainFormCenter);
  // Lets the form see keys before the focused control does; FormKeyDown depends on it for Escape
  // and Return.
  SetKeyPreview(true);
  SetColor(kFace);
  Constraints().MinHeight = 250;
  Constraints().MaxHeight = 500;
  Constraints().MinWidth = 560;
  const int width = 640, height = 320;
  SetClientSize(width, height);

  qdListBox1 = MakeControl<TqdListBox>(this, this, "qdListBox1", kListLeft, kListTop, width - 2 * kListLeft,
                                       height - kListTop - 70);
  qdListBox1->SetAnchors(akLeft | akTop | akRight | akBottom);
  qdListBox1->SetStyle(lbOwnerDrawFixed);
  qdListBox1->SetItemHeight(kRowHeight);
  qdListBox1->SetColor(TColor(4210752));
  qdListBox1->OnDrawItem = TDrawItemEvent(this, &TRangesForm::ListDrawItem);
  qdListBox1->OnMouseDown = TMouseEvent(this, &TRangesForm::ListMouseDown);
  qdListBox1->OnClick = TNotifyEvent(this, &TRangesForm::ListClick);
  // A double click and the Edit button share one handler, which is why EditClick has to look at
  // the press position.
  qdListBox1->OnDblClick = TNotifyEvent(this, &TRangesForm::EditClick);
  const int listWidth = qdListBox1->Width();
  for (int c = 0; c < 6; ++c) {
    const int x = c < 5 ? kColumnX[c] : kDescriptionX;
    // A header ends one pixel before the next column: Lower gets 120 - 20 - 1 = 99. Description
    // has no right neighbour and takes what is left of the list, 632 - 420 - 2 = 210 at the
    // initial size; FormResize repeats that formula.
    const int w = c < 4 ? kColumnX[c + 1] - x - 1 : c == 4 ? kDescriptionX - x - 1 : listWidth - x - 2;
    auto* h = MakeControl<TmyLabel>(this, this, Numbered("Label", c + 1), kListLeft + x + 2, 4, w, 14);
    h->SetAutoSize(false);
    h->SetAlignment(taCenter);
    h->SetCaption(kHeaders[c]);
    h->Font()->SetColor(clSilver);
    Headers[c] = h;
  }

  // The auto-store row sits between the list and the buttons.
  const int row = height - 58;
  qdSpeedButton5 = Toggle(this, this, "qdSpeedButton5", kListLeft, row - 2, 90, "Auto store", 5, true);
  qdSpeedButton5->SetAnchors(akLeft | akBottom);
  qdSpeedButton5->OnClick = TNotifyEvent(this, &TRangesForm::AutoStoreClick);
  qdPanel1 = MakeControl<TqdPanel>(this, this, "qdPanel1", kListLeft + 96, row - 6, 440, 30);
  qdPanel1->SetAnchors(akLeft | akBottom);
  qdPanel1->SetColor(kFace);
  PanelLabel(this, qdPanel1, "Label7", 4, 70, "Write from");
  myIntEdit1 = AutoStoreField(this, qdPanel1, "myIntEdit1", 76, 1, 1000000, 900);
  PanelLabel(this, qdPanel1, "Label8", 164, 20, "to");
  myIntEdit2 = AutoStoreField(this, qdPanel1, "myIntEdit2", 186, 1, 1000000, 999);
  PanelLabel(this, qdPanel1, "Label9", 274, 80, "Group number");
  myIntEdit3 = AutoStoreField(this, qdPanel1, "myIntEdit3", 356, 1, 16, 16);
  myIntEdit3->SetUndefValueText("none");
  myIntEdit3->SetDisplayUndefValueText(true);

  const char* captions[4] = {"New", "Delete", "Edit", "Close"};
  const TNotifyEvent clicks[4] = {
      TNotifyEvent(this, &TRangesForm::NewClick), TNotifyEvent(this, &TRangesForm::DeleteClick),
      TNotifyEvent(this, &TRangesForm::EditClick), TNotifyEvent(this, &TRangesForm::CloseClick)};
  // Addresses of the member pointers, so that the loop can assign them. The captions, handlers and
  // members must stay in the same order. The left ends run from 640 - 4 * 88 = 288 to 640 - 88 =
  // 552, leaving 8 pixels between buttons 80 wide.
  TqdSpeedButton** buttons[4] = {&qdSpeedButton1, &qdSpeedButton2, &qdSpeedButton3, &qdSpeedButton4};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = Button(this, this, Numbered("qdSpeedButton", i + 1), width - (4 - i) * 88, height - 30, 80,
                         captions[i], clicks[i]);
    (*buttons[i])->SetAnchors(akRight | akBottom);
  }
  OnKeyDown = TKeyEvent(this, &TRangesForm::FormKeyDown);
  OnResize = TNotifyEvent(this, &TRangesForm::FormResize);

  ranges_ = new TList;
  LoadRanges(Names, *ranges_);
  // Called directly to bring the panel in line with the button's initial state, without waiting
  // for a click.
  AutoStoreClick(this);
  UpdateList();
}

TRangesForm::~TRangesForm() {
  // Clears the global pointer only if it refers to this form, so destroying another instance
  // leaves it alone.
  if (RangesForm == this) RangesForm = nullptr;
  // Not saved (a start that failed): the records still go.
  if (ranges_) {
    // The list holds bare pointers, so the records have to be deleted one by one before the list
    // itself.
    for (int i = 0; i < ranges_->Count(); ++i) delete Entry(i);
    delete ranges_;
  }
}

void TRangesForm::SaveRanges(const TListFileNames& Names) { ::SaveRanges(Names, ranges_); }

// Turns a row index into its record. It returns nullptr for -1 (nothing selected), for an index
// past the end and when there is no list, so callers test the result instead of checking the index
// themselves.
TRangeRecord* TRangesForm::Entry(int Index) const {
  if (!ranges_ || Index < 0 || Index >= ranges_->Count()) return nullptr;
  return static_cast<TRangeRecord*>((*ranges_)[Index]);
}

void TRangesForm::UpdateList() {
  qdListBox1->SetCount(ranges_ ? ranges_->Count() : 0);
  qdListBox1->Invalidate();
}

AnsiString TRangesForm::CellText(int Index, int Column) const {
  const TRangeRecord* r = Entry(Index);
  if (!r) return "";
  switch (Column) {
    case 0: return Freq2str(r->Lower);
    case 1: return Freq2str(r->Upper);
    case 2: return Freq2str(r->Step);
    // The bounds check keeps an unexpected mode number from indexing outside ModeNames; such a
    // cell stays blank.
    case 3: return r->Mode >= 0 && r->Mode < 15 ? ModeNames[r->Mode] : "";
    case 4:
      // Older files say "none" with -1.
      return r->Squelch == RANGE_SQUELCH_NONE || r->Squelch == -1 ? AnsiString("none") : std::to_string(r->Squelch);
    case 5: return FixedText(r->Description, sizeof r->Description);
  }
  return "";
}

// Paints at the origin of whatever canvas it is given, so it does not depend on where the row sits
// in the list. The background is filled before the record is looked up, which leaves an index
// without a record as an empty row.
void TRangesForm::DrawRangeRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected) {
  Canvas->Brush()->SetColor(Selected ? kSelected : TColor(4210752));
  Canvas->FillRect(TRect(0, 0, Width, Height));
  const TRangeRecord* r = Entry(Index);
  if (!r) return;
  Canvas->Font()->SetColor(Selected ? clYellow : clLime);
  // The last column stops inside the list box even when the given width is larger.
  const int right = std::min(Width, qdListBox1->Width() - 2);
  for (int c = 0; c < 6; ++c) {
    const int left = c < 5 ? kColumnX[c] : kDescriptionX;
    const int end = c < 4 ? kColumnX[c + 1] : c == 4 ? kDescriptionX : right;
    // Captures the current column's limits, so Shortened can test candidate texts against that
    // cell: 100 pixels for Lower, but only 30 for Mode.
    auto fits = [&](const AnsiString& t) { return Canvas->TextWidth(t) <= end - left; };
    TRect cell(left, 0, end, Height);
    Canvas->DrawText(Shortened(CellText(Index, c), fits), cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // For a row 17 high the box spans 2 to 15 across and 1 to 15 down, which ends before the first
  // text column at 20. The box is ticked when RANGE_OFF is clear.
  RECT box{(18 - (Height - 2)) / 2 + 1, 1, Height - 2, Height - 2};
  DrawFrameControl(Canvas->Handle(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | ((r->Flags & RANGE_OFF) ? 0 : DFCS_CHECKED));
}

// Composes the row in a bitmap and copies it over in one step, so the cleared background never
// shows on screen between the fill and the texts.
void TRangesForm::ListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TBitmap row;
  row.SetSize(Rect.Width(), Rect.Height());
  DrawRangeRow(row.Canvas(), Index, Rect.Width(), Rect.Height(), (State & odSelected) != 0);
  qdListBox1->Canvas()->Draw(Rect.left, Rect.top, &row);
}

// The click events carry no coordinates, so the position is kept here for the handlers that follow
// the press.
void TRangesForm::ListMouseDown(TObject*, TMouseButton, TShiftState, int X, int) { pressX_ = X; }

void TRangesForm::ListClick(TObject*) {
  if (pressX_ > kRowHeight) return;
  TRangeRecord* r = Entry(qdListBox1->ItemIndex());
  if (!r) return;
  // Flips only this bit and leaves the record's other flags as they were.
  r->Flags ^= RANGE_OFF;
  qdListBox1->Invalidate();
}

void TRangesForm::NewClick(TObject*) {
  if (!NewRangeForm || !ranges_) return;
  // Passes the count, one past the last row, where EditClick passes the selected row: with three
  // ranges, New hands over 3 and Edit 0 to 2.
  NewRangeForm->ShowNewRangeDialog(ranges_, ranges_->Count());
  UpdateList();
}

void TRangesForm::EditClick(TObject*) {
  // A press on the check box switches the range; it does not edit it.
  if (pressX_ < kRowHeight || !NewRangeForm) return;
  if (!Entry(qdListBox1->ItemIndex())) return;
  NewRangeForm->ShowNewRangeDialog(ranges_, qdListBox1->ItemIndex());
  UpdateList();
}

void TRangesForm::DeleteClick(TObject*) {
  const int index = qdListBox1->ItemIndex();
  TRangeRecord* r = Entry(index);
  if (!r) return;
  if (ShowMessageBox("Remove range ?", ApplicationTitle, MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES) return;
  // The record is freed and its pointer removed together, with nothing in between that could
  // repaint the row from a deleted record. UpdateList then lowers the row count.
  delete r;
  ranges_->Delete(index);
  UpdateList();
}

void TRangesForm::CloseClick(TObject*) {
  // The limits matter only while auto store is on. From 900 to 899 is refused and the dialog stays
  // open; equal values pass as a range of one. Escape comes through here as well, so it cannot
  // skip the check.
  if (qdSpeedButton5->Down() && myIntEdit2->Value() < myIntEdit1->Value()) {
    ShowMessageBox("Invalid auto store range", "Range error", MB_ICONWARNING | MB_TOPMOST);
    return;
  }
  SetModalResult(mrOk);
}

void TRangesForm::AutoStoreClick(TObject*) { qdPanel1->SetEnabled(qdSpeedButton5->Down()); }

void TRangesForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) CloseClick(this);
  else if (Key == VK_RETURN) EditClick(this);
  else return;
  // Zero marks the key as handled, so the focused control does not act on it too; other keys
  // return before this and pass through.
  Key = 0;
}

void TRangesForm::FormResize(TObject*) {
  qdListBox1->Invalidate();
  TmyLabel* description = Headers[5];
  description->SetWidth(qdListBox1->Width() - kDescriptionX - 2);
}
