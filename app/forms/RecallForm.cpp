/*
 * Shows a list of memory channels as owner-drawn rows and turns clicks on them into recall, edit
 * and delete. The list, its hotkey table and the file name are handed in through UpdateRecallList;
 * the form keeps pointers to the first two and does not free them when it is destroyed.
 * ListDrawItem leads to DrawRecallRow and CellText, which read the records at paint time, so
 * whoever changes the list has to call UpdateRecallList again. Entry checks the index for the
 * painting, the hints and the click handlers.
 */
#include "RecallForm.h"

#include <cstring>

#include "ApplicationTitle.h"
#include "FrequencyFormat.h"
#include "MakeControl.h"
#include "MemoryForm.h"
#include "MemoryGroups.h"
#include "ModeNames.h"
#include "RowListDialog.h"
#include "TmyLabel.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcl/Font.h"
#include "vcl/Seams.h"

TRecallForm* RecallForm = nullptr;

namespace {

constexpr TColor kFace = TColor(0x303030);
constexpr TColor kSelected = TColor(6513507);
// Used for drawing and also for finding the row under the mouse in ListMouseMove, so both must
// keep using the same value.
constexpr int kRowHeight = 17;
constexpr int kListLeft = 4;
constexpr int kListTop = 20;
constexpr int kButtonRow = 34;
// The cells' left ends inside a row, by column.
constexpr int kColumnX[8] = {0, 30, 150, 200, 250, 350, 420, 480};
constexpr const char* kHeaders[8] = {"No.",      "Frequency", "Mode",     "Groups",
                                     "Callsign", "Squelch",   "Priority", "Comments"};
// One pixel inside the Groups column, which starts at 200.
constexpr int kGroupBarX = 201;

// Stops at the end of the field when the text fills it completely and leaves no terminating zero.
AnsiString FixedText(const char* Field, size_t Size) { return AnsiString(Field, strnlen(Field, Size)); }

}  // namespace

TRecallForm::TRecallForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("RecallForm");
  SetFormStyle(fsStayOnTop);
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poMainFormCenter);
  SetKeyPreview(true);
  SetColor(kFace);
  Constraints().MinWidth = 520;
  Constraints().MinHeight = 180;
  const int width = 640, height = 300;
  SetClientSize(width, height);

  MakeColumnHeaders(this, kColumnX, kHeaders, 8, kListLeft, width - 8, Headers);
  // Matches priorityShown_, which starts false; ShowPriority switches both together.
  Headers[colPriority]->SetVisible(false);

  qdListBox1 = MakeRowList(this, kListLeft, kListTop, width - 2 * kListLeft, height - kListTop - kButtonRow - 4,
                           kRowHeight, TDrawItemEvent(this, &TRecallForm::ListDrawItem));
  qdListBox1->SetColor(clBlack);
  qdListBox1->SetShowHint(true);
  qdListBox1->OnClick = TNotifyEvent(this, &TRecallForm::ListClick);
  qdListBox1->OnDblClick = TNotifyEvent(this, &TRecallForm::ListDblClick);
  qdListBox1->OnMouseMove = TMouseMoveEvent(this, &TRecallForm::ListMouseMove);

  const int top = height - kButtonRow + 4;
  qdSpeedButton4 = RowListButton(this, "qdSpeedButton4", kListLeft, top, "Scan", nullptr);
  qdSpeedButton4->SetAnchors(akLeft | akBottom);
  qdSpeedButton4->SetVisible(false);
  qdSpeedButton3 = RowListButton(this, "qdSpeedButton3", width - 3 * 88, top, "Delete",
                                 TNotifyEvent(this, &TRecallForm::DeleteClick));
  qdSpeedButton2 =
      RowListButton(this, "qdSpeedButton2", width - 2 * 88, top, "Edit", TNotifyEvent(this, &TRecallForm::EditClick));
  qdSpeedButton1 =
      RowListButton(this, "qdSpeedButton1", width - 88, top, "Close", TNotifyEvent(this, &TRecallForm::CloseClick));

  OnKeyDown = TKeyEvent(this, &TRecallForm::FormKeyDown);
  OnResize = TNotifyEvent(this, &TRecallForm::FormResize);
  // The group hint comes at once and stays long enough to read.
  Application->SetHintHidePause(10000);
  // These settings belong to Application, so they affect hints outside this form too.
  Application->SetHintPause(10);
  Application->SetHintShortPause(10);
  // No list is bound yet, so this gives zero rows and a caption with empty brackets. It needs
  // qdListBox1 to exist already.
  UpdateRecallList();
}

TRecallForm::~TRecallForm() {
  if (RecallForm == this) RecallForm = nullptr;
}

// Stores the pointers as they are, so the list and the table must outlive their use here or be
// replaced by another call. A null list shows no rows, and a null table makes DeleteClick skip the
// hotkey rebuild.
void TRecallForm::UpdateRecallList(TList* List, THotkeyInUse* Hotkeys, const AnsiString& FileName) {
  list_ = List;
  hotkeys_ = Hotkeys;
  fileName_ = FileName;
  UpdateRecallList();
}

void TRecallForm::UpdateRecallList() {
  const int count = list_ ? list_->Count() : 0;
  // An edit that keeps the number of channels leaves the count alone and only repaints.
  if (qdListBox1->Count() != count) qdListBox1->SetCount(count);
  qdListBox1->Invalidate();
  SetCaption("Recall frequency      [" + fileName_ + "]");
}

void TRecallForm::SelectRow(int Index) {
  // An index outside the rows is ignored and the present selection stays.
  if (Index >= 0 && Index < qdListBox1->Count()) qdListBox1->SetItemIndex(Index);
}

void TRecallForm::ShowPriority() {
  priorityShown_ = true;
  Headers[colPriority]->SetVisible(true);
  qdListBox1->Invalidate();
}

// Gives a read-only record, or nullptr without a list or for an index out of range. EditClick and
// DeleteClick use it as a check and then fetch the pointer from the list again, because they need
// a record they can change or delete.
const TMemoryRecord* TRecallForm::Entry(int Index) const {
  if (!list_ || Index < 0 || Index >= list_->Count()) return nullptr;
  return static_cast<const TMemoryRecord*>((*list_)[Index]);
}

AnsiString TRecallForm::CellText(int Index, TColumn Column) const {
  const TMemoryRecord* m = Entry(Index);
  if (!m) return "";
  switch (Column) {
    case colNumber: {
      // The first character is reserved for the lockout mark, so channel 12 reads "x12" when
      // locked out and " 12" otherwise.
      AnsiString number((m->Flags & MEMORY_LOCKOUT) ? "x" : " ");
      number += std::to_string(m->Number);
      return number;
    }
    case colFrequency: return Freq2str(m->Frequency);
    case colMode:
      if (m->Flags & MEMORY_NO_MODE) return "-";
      return m->Mode >= 0 && m->Mode < 15 ? ModeNames[m->Mode] : "";
    // Left blank because DrawRecallRow paints this column as coloured bars.
    case colGroups: return "";
    case colCallsign: return FixedText(m->Callsign, sizeof m->Callsign);
    case colSquelch: return (m->Flags & MEMORY_NO_SQUELCH) ? AnsiString("-") : std::to_string(m->Squelch);
    case colPriority: return std::to_string(MemoryPriority(*m));
    case colComments: return FixedText(m->Comment, sizeof m->Comment);
  }
  return "";
}

AnsiString TRecallForm::GroupHint(int Index) const {
  const TMemoryRecord* m = Entry(Index);
  // Only the low 16 bits count as groups; a record with none of them set gets no hint. With groups
  // 1 and 3 the text becomes "Groups: 1 3 ", trailing space included.
  if (!m || (m->Groups & 0xFFFF) == 0) return "";
  AnsiString hint = "Groups: ";
  for (int g = 1; g <= MEMORY_GROUPS; ++g)
    if (m->Groups & MemoryGroupBit(g)) hint += std::to_string(g) + " ";
  return hint;
}

int TRecallForm::LastCellRight(int Width) const {
  int right = qdListBox1->Width() - 2;
  // A visible scroll bar covers the right end of the row, so its width is taken off. The handle is
  // tested first because asking for Handle would otherwise create the window.
  if (qdListBox1->HandleAllocated() && (GetWindowLongA(qdListBox1->Handle(), GWL_STYLE) & WS_VSCROLL))
    right -= GetSystemMetrics(SM_CXVSCROLL);
  return std::min(right, Width);
}

void TRecallForm::DrawRecallRow(TCanvas* Canvas, int Index, int Width, int Height, bool Selected) {
  Canvas->Brush()->SetColor(Selected ? kSelected : clBlack);
  Canvas->FillRect(TRect(0, 0, Width, Height));
  if (!Entry(Index)) return;
  Canvas->Font()->SetColor(Selected ? clYellow : clLime);
  auto cell = [&](TColumn column, int left, int right) {
    TRect r(left, 0, right, Height);
    Canvas->DrawText(CellText(Index, column), r,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  };
  const int last = LastCellRight(Width);
  // The Groups column is missing on purpose, since its bars follow below. Each cell ends where the
  // next column begins, so Squelch runs from 350 to 420.
  for (TColumn c : {colNumber, colFrequency, colMode, colCallsign, colSquelch}) cell(c, kColumnX[c], kColumnX[c + 1]);
  if (priorityShown_) {
    cell(colPriority, kColumnX[colPriority], kColumnX[colComments]);
    cell(colComments, kColumnX[colComments], last);
  } else {
    // While the priority is hidden, the comments take over its place and start at 420 instead of
    // 480.
    cell(colComments, kColumnX[colPriority], last);
  }
  const uint32_t groups = Entry(Index)->Groups;
  const int middle = Height / 2;
  for (int i = 0; i < MEMORY_GROUPS; ++i) {
    const bool set = (groups & MemoryGroupBit(i + 1)) != 0;
    // Bars are 2 pixels wide with a gap of 1; the sixteenth starts at 201 + 45 = 246 and ends at
    // 248, before Callsign at 250. In a row 17 high the middle is 8, so a set group reaches from 3
    // to 13 and an unset one is a dash from 7 to 9.
    const int x = kGroupBarX + 3 * i, half = set ? 5 : 1;
    Canvas->Brush()->SetColor(MemoryGroupColor(i + 1, set));
    Canvas->FillRect(TRect(x, middle - half, x + 2, middle + half));
  }
}

void TRecallForm::ListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  DrawRowAside(qdListBox1, Rect, [&](TCanvas* Canvas) {
    // Only the size of Rect is passed on, since DrawRecallRow paints from 0, 0.
    DrawRecallRow(Canvas, Index, Rect.Width(), Rect.Height(), (State & odSelected) != 0);
  });
}

void TRecallForm::ListClick(TObject*) {
  const int index = qdListBox1->ItemIndex();
  // The check drops a click that leaves no valid row selected, so the handler receives only
  // indexes that have a record.
  if (Entry(index)) OnRecall(index);
}

void TRecallForm::ListDblClick(TObject*) {
  EditClick(this);
  qdListBox1->Invalidate();
}

void TRecallForm::ListMouseMove(TObject*, TShiftState, int X, int Y) {
  // With 10 rows scrolled off the top, Y = 40 gives 40 / 17 + 10 = row 12. Below the last row the
  // index has no record, and GroupHint then returns an empty text.
  const int row = Y / kRowHeight + qdListBox1->TopIndex();
  // Moving within one row must not restart its hint. hintRow_ starts at -1, so the first move over
  // a row gets past this test.
  if (row == hintRow_) return;
  Application->CancelHint();
  hintRow_ = row;
  const AnsiString hint = GroupHint(row);
  qdListBox1->SetHint(hint);
  if (hint.empty() || !qdListBox1->HandleAllocated()) return;
  POINT p{X, Y};
  ::ClientToScreen(qdListBox1->Handle(), &p);
  // Shows the hint at once at the pointer; the mouse position is relative to the list box and had
  // to be converted to screen coordinates.
  Application->ActivateHint(TPoint{p.x, p.y});
}

// Only hides the form, so the bound list, the selection and the priority setting are still there
// when it is shown again.
void TRecallForm::CloseClick(TObject*) { Hide(); }

void TRecallForm::EditClick(TObject*) {
  const int index = qdListBox1->ItemIndex();
  if (!Entry(index) || !MemoryForm) return;
  MemoryForm->ShowStoreDialog(static_cast<TMemoryRecord*>((*list_)[index]));
  // A replaced channel leaves one row fewer.
  UpdateRecallList();
}

void TRecallForm::DeleteClick(TObject*) {
  const int index = qdListBox1->ItemIndex();
  if (!Entry(index)) return;
  if (ShowMessageBox("Remove frequency ?", ApplicationTitle, MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES) return;
  delete static_cast<TMemoryRecord*>((*list_)[index]);
  // The pointer has to leave the list before RebuildHotkeys walks it, or the rebuild would be
  // given a list that still holds the deleted record.
  list_->Delete(index);
  // The channel's function key is free again.
  if (hotkeys_) RebuildHotkeys(*list_, *hotkeys_);
  UpdateRecallList();
}

void TRecallForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) CloseClick(this);
  else if (Key == VK_RETURN) EditClick(this);
  else return;
  Key = 0;
}

void TRecallForm::FormResize(TObject*) {
  qdListBox1->Invalidate();
  TmyLabel* comments = Headers[colComments];
  // The width is measured from the header's own left edge, so the header follows the right side of
  // the list as the form is resized.
  comments->SetWidth(qdListBox1->ClientWidth() - comments->Left() - 5);
}
