/*
 * Builds the table dialog in code and edits the caller's list in place. The list box holds only a
 * row count; each row is drawn on demand from the bound list, through Entry, CellText and FitText.
 * ShowAutostepTable has to bind the list first, and whatever changes the list calls Refresh
 * afterwards, so that the row count and the picture follow it.
 */
#include "AutostepForm.h"

#include <cstring>

#include "ApplicationTitle.h"
#include "FrequencyFormat.h"
#include "MakeControl.h"
#include "ModeNames.h"
#include "NewStepForm.h"
#include "RowListDialog.h"
#include "TmyLabel.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Font.h"
#include "vcl/Seams.h"

TAutostepForm* AutostepForm = nullptr;

namespace {

constexpr TColor kFace = TColor(0x303030);
constexpr TColor kSelected = TColor(6513507);
constexpr TColor kRow = TColor(4210752);
constexpr int kRowHeight = 17;
constexpr int kListLeft = 4;
constexpr int kListTop = 20;
constexpr int kButtonRow = 34;
// The cells' left ends inside a row, by column; the description runs to the
// list box's width - 2.
constexpr int kColumnX[6] = {0, 100, 200, 300, 350, 420};
constexpr const char* kHeaders[6] = {"Lower", "Upper", "Step", "Mode", "Squelch", "Description"};

}  // namespace

TAutostepForm::TAutostepForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("AutostepForm");
  SetCaption("Auto-stepping");
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  Constraints().MinWidth = 520;
  Constraints().MinHeight = 180;
  const int width = 600, height = 300;
  SetClientSize(width, height);

  MakeColumnHeaders(this, kColumnX, kHeaders, 6, kListLeft, width - 8, Headers);

  qdListBox1 = MakeRowList(this, kListLeft, kListTop, width - 2 * kListLeft, height - kListTop - kButtonRow - 4,
                           kRowHeight, TDrawItemEvent(this, &TAutostepForm::qdListBox1DrawItem));
  qdListBox1->SetColor(kRow);
  qdListBox1->OnDblClick = TNotifyEvent(this, &TAutostepForm::qdSpeedButton4Click);

  const int top = height - kButtonRow + 4;
  // The buttons stand 88 pixels apart from the right edge: at a width of 600 they start at 248,
  // 336, 424 and 512.
  qdSpeedButton2 = RowListButton(this, "qdSpeedButton2", width - 4 * 88, top, "New",
                                 TNotifyEvent(this, &TAutostepForm::qdSpeedButton2Click));
  qdSpeedButton4 = RowListButton(this, "qdSpeedButton4", width - 3 * 88, top, "Edit",
                                 TNotifyEvent(this, &TAutostepForm::qdSpeedButton4Click));
  qdSpeedButton3 = RowListButton(this, "qdSpeedButton3", width - 2 * 88, top, "Delete",
                                 TNotifyEvent(this, &TAutostepForm::qdSpeedButton3Click));
  qdSpeedButton1 = RowListButton(this, "qdSpeedButton1", width - 88, top, "Close",
                                 TNotifyEvent(this, &TAutostepForm::qdSpeedButton1Click));
  OnKeyDown = TKeyEvent(this, &TAutostepForm::FormKeyDown);
  OnResize = TNotifyEvent(this, &TAutostepForm::FormResize);
}

TAutostepForm::~TAutostepForm() {
  // Only the form that the global points to clears it, so destroying another instance leaves the
  // pointer alone.
  if (AutostepForm == this) AutostepForm = nullptr;
}

// The list stays the caller's and remains bound after the dialog closes. The row count is set
// before the modal loop starts, so that the first painting matches the list.
int TAutostepForm::ShowAutostepTable(TList* List) {
  list_ = List;
  Refresh();
  return ShowModal();
}

void TAutostepForm::Refresh() {
  qdListBox1->SetCount(list_ ? list_->Count() : 0);
  // An edit leaves the count as it was, so the repaint is asked for separately.
  qdListBox1->Invalidate();
}

// The bounds check that drawing, Edit and Delete rely on: null without a list, for the -1 of an
// empty selection and for an index past the end.
const TAutoStepRecord* TAutostepForm::Entry(int Index) const {
  if (!list_ || Index < 0 || Index >= list_->Count()) return nullptr;
  return static_cast<const TAutoStepRecord*>((*list_)[Index]);
}

AnsiString TAutostepForm::CellText(int Index, TColumn Column) const {
  const TAutoStepRecord* e = Entry(Index);
  if (!e) return "";
  switch (Column) {
    case colLower: return Freq2str(e->Lower);
    case colUpper: return Freq2str(e->Upper);
    case colStep: return Freq2str(e->Step);
    // A mode outside 0 to 14 gives an empty cell instead of reading beyond the names.
    case colMode: return e->Mode >= 0 && e->Mode < 15 ? ModeNames[e->Mode] : "";
    case colSquelch: return std::to_string(e->Squelch);
    // The array's size bounds the search, so a description that fills it without a terminator is
    // still read within it.
    case colDescription: return AnsiString(e->Description, strnlen(e->Description, sizeof e->Description));
  }
  return "";
}

// Each pass makes the text one character shorter: "Wideband" becomes "Wideb..", then "Wide..". The
// loop ends at three characters even if those are still too wide, so it cannot run forever.
AnsiString TAutostepForm::FitText(TCanvas* Canvas, AnsiString Text, int Width) {
  while (Canvas->TextWidth(Text) > Width && Text.size() > 3) Text = Text.substr(0, Text.size() - 3) + "..";
  return Text;
}

void TAutostepForm::DrawStepRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected) {
  Canvas->Brush()->SetColor(Selected ? kSelected : kRow);
  // The background is painted before the entry is looked up, so a row without one comes out blank.
  Canvas->FillRect(TRect(0, 0, Width, Height));
  if (!Entry(Index)) return;
  Canvas->Font()->SetColor(Selected ? clYellow : clLime);
  // With a clear brush the text is drawn without a background box of its own.
  Canvas->Brush()->SetStyle(bsClear);
  for (int c = 0; c < 6; ++c) {
    const int left = kColumnX[c];
    const int right = c < 5 ? kColumnX[c + 1] : qdListBox1->Width() - 2;
    const AnsiString text = FitText(Canvas, CellText(Index, TColumn(c)), right - left);
    // Centres the text in its cell: 40 pixels of text in the column from 100 to 200 start at 130.
    Canvas->TextOut(left + (right - left - Canvas->TextWidth(text)) / 2, 0, text);
  }
  Canvas->Brush()->SetStyle(bsSolid);
}

void TAutostepForm::qdListBox1DrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  DrawRowAside(qdListBox1, Rect, [&](TCanvas* Canvas) {
    DrawStepRow(Canvas, Index, Rect.Width(), Rect.Height(), (State & odSelected) != 0);
  });
}

void TAutostepForm::qdSpeedButton1Click(TObject*) { SetModalResult(mrCancel); }

void TAutostepForm::qdSpeedButton2Click(TObject*) {
  if (!list_ || !NewStepForm) return;
  // The index one past the last row stands for an entry that does not exist yet; Edit passes the
  // index of an existing one.
  NewStepForm->ShowNewStepDialog(list_, list_->Count());
  Refresh();
}

void TAutostepForm::qdSpeedButton4Click(TObject*) {
  const int index = qdListBox1->ItemIndex();
  if (!Entry(index) || !NewStepForm) return;
  NewStepForm->ShowNewStepDialog(list_, index);
  Refresh();
}

void TAutostepForm::qdSpeedButton3Click(TObject*) {
  const int index = qdListBox1->ItemIndex();
  if (!Entry(index)) return;
  if (ShowMessageBox("Remove autostep entry ?", ApplicationTitle, MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES)
    return;
  // The list holds bare pointers, so the record is freed before its slot goes; after the removal
  // the same index would name the next record.
  delete static_cast<TAutoStepRecord*>((*list_)[index]);
  list_->Delete(index);
  Refresh();
}

void TAutostepForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) qdSpeedButton1Click(this);
  else if (Key == VK_RETURN) qdSpeedButton4Click(this);
  else return;
  // A key used here is cleared so that the focused control does not handle it as well; other keys
  // pass on unchanged.
  Key = 0;
}

void TAutostepForm::FormResize(TObject*) {
  // The last column is centred between its left end and the list box's edge, so a new width moves
  // its text in every row.
  qdListBox1->Invalidate();
  TmyLabel* description = Headers[colDescription];
  description->SetWidth(qdListBox1->ClientWidth() - description->Left() - 2);
}
