/*
 * Keeps strings, tick marks, a hover row and a selected row, and draws the rows that fit from the
 * scroll position down. Mouse moves set the hover row, a press turns it into the selection, and
 * the release toggles its tick and calls OnClick. The scroll bar is created or closed during
 * Paint, because only there are row count and client height compared. As a drop-down list it
 * borrows its parent combo box's button width and drawing callback, and hides on a pick, an
 * outside press or loss of focus.
 */
#include "KQ_ListBox.h"

#include <cmath>
#include <string>

#include "KQ_ComboBox.h"
#include "StoreAndRepaint.h"
#include "SunkenLook.h"

KQ_ListBox::KQ_ListBox(KQ_Window* p, int px, int py, int w, int h, bool popup) : KQ_Window(p, px, py, w, h, popup, 0) {
  KQStringList_Construct(&items);
  ApplySunkenLook(this);
}

KQ_ListBox::~KQ_ListBox() { KQStringList_Destruct(&items, 0); }

const char* KQ_ListBox::AddItem(const char* text) {
  // The selection follows its string, wherever sorting puts the new row.
  const char* chosen = selected >= 0 ? KQStringList_Get(&items, selected) : nullptr;
  // Copied before the insertion, so the later lookup doesn't depend on the old pointer staying
  // valid.
  const std::string keep = chosen ? chosen : "";
  const char* added = KQStringList_Add_String(&items, text);
  if (chosen) selected = KQStringList_IndexOf(&items, keep.c_str());
  checkMarks.push_back(0);
  Invalidate(true);
  return added;
}

const KQStringList* KQ_ListBox::AddItems(const KQStringList* list) {
  if (!list) return list;
  for (int32_t i = 0; i < KQStringList_Count(list); ++i) AddItem(KQStringList_Get(list, i));
  return list;
}

const char* KQ_ListBox::ReplaceItem(int32_t index, const char* text) {
  KQStringList_Replace_Index(&items, index, text);
  Invalidate(true);
  return text;
}

int32_t KQ_ListBox::RemoveItem(int32_t index) {
  KQStringList_Remove(&items, index);
  // The marks of the later rows move up with their rows.
  if (index >= 0 && static_cast<size_t>(index) < checkMarks.size()) checkMarks.erase(checkMarks.begin() + index);
  Invalidate(true);
  return index;
}

// The marks go with the rows: a list filled again starts unticked.
void KQ_ListBox::Clear() {
  KQStringList_Clear(&items);
  checkMarks.clear();
  selected = -1;
  Invalidate(true);
}

int32_t KQ_ListBox::SetItemHeight(int32_t pixels) {
  StoreAndRepaint(this, rowHeight, pixels);
  return pixels;
}
COLORREF KQ_ListBox::SetItemTextColor(COLORREF c) {
  StoreAndRepaint(this, itemTextColor, c);
  return c;
}
int32_t KQ_ListBox::SetHotItem(int32_t index) {
  StoreAndRepaint(this, hover, index);
  return index;
}

uint8_t KQ_ListBox::GetCheckMark(int32_t index) const {
  // The marks are a separate vector from the strings, so both lengths are checked; a row without a
  // mark counts as unticked.
  if (index < 0 || index >= Count() || static_cast<size_t>(index) >= checkMarks.size()) return 0;
  return checkMarks[index];
}

// An index out of range changes nothing, yet value is still returned.
uint8_t KQ_ListBox::SetCheckMark(int32_t index, uint8_t value) {
  if (index >= 0 && index < Count() && static_cast<size_t>(index) < checkMarks.size())
    StoreAndRepaint(this, checkMarks[index], value);
  return value;
}

int KQ_ListBox::SetFocused(int flag) {
  const int result = KQ_Window::SetFocused(flag);
  if (!focused && (style & KQWS_DROPDOWNLIST)) Show(SW_HIDE);
  return result;
}

// The bar's value is fractional and is rounded to a whole row, so 2.6 starts at row 3. Without a
// bar the list starts at row 0.
int32_t KQ_ListBox::FirstRow() const { return scrollBar ? static_cast<int32_t>(std::lround(scrollBar->value)) : 0; }

void KQ_ListBox::Scrolled(void* list, KQ_Window*, double) { static_cast<KQ_ListBox*>(list)->Invalidate(true); }

void KQ_ListBox::Paint() {
  KQ_Window::Paint();
  // A drop-down list belongs to a combo box, whose button width and row
  // drawing it takes over.
  KQ_ComboBox* combo = (style & KQWS_DROPDOWNLIST) ? dynamic_cast<KQ_ComboBox*>(parent) : nullptr;
  const bool ownerDraw = combo && (combo->style & KQWS_OWNERDRAW) && combo->OnDrawItem;
  const int32_t count = Count();
  const int rows = rowHeight > 0 ? rowHeight : 1;
  const int clientHeight = client.bottom - client.top;
  // Multiplied in 64 bits so that a long list can't overflow the comparison.
  if (static_cast<int64_t>(count) * rows <= clientHeight) {
    if (scrollBar) {
      scrollBar->Close();
      // Cleared so FirstRow falls back to 0 and a later overflow creates a new bar.
      scrollBar = nullptr;
    }
  } else {
    if (!scrollBar) {
      scrollBar = new KQ_Slider(this, 10, 10, 100, 100, KQ_SLIDER_TOP_TO_BOTTOM);
      scrollBar->ShowArrows(1);
      scrollBar->SetMinimum(0);
      // The last start position that still fills the list: 30 rows of 15 pixels in a height of 100
      // show 6 whole rows, so the maximum is 24.
      scrollBar->SetMaximum(count - clientHeight / rows);
      scrollBar->SetValue(selected);
      scrollBar->SetThumbFrameWidth(0);
      // Connected after the value is set, so the initial positioning doesn't call Scrolled.
      scrollBar->OnValueChanged.Set(&KQ_ListBox::Scrolled, this);
      scrollBar->Show(SW_SHOW);
    }
    const int barWidth = combo ? combo->dropDownButton->width : kBarWidth;
    // Narrowed before the row rectangle is built, so text and highlights stop at the bar.
    client.right -= barWidth;
    scrollBar->MoveResize(client.right, client.top, barWidth, clientHeight);
  }
  SetBkModeOnDC(TRANSPARENT);
  SetTextColor(itemTextColor);
  RECT row{client.left + 2, client.top, client.right - 2, client.top + rows};
  for (int32_t i = FirstRow(); i < count && row.top < client.bottom; ++i) {
    const bool ticked = GetCheckMark(i) != 0;
    const bool highlighted = i == hover || i == selected || ticked;
    RECT cell = row;  // the callback may change what it is given
    // A zero result from the callback falls through to the standard drawing below, which uses the
    // untouched row.
    if (ownerDraw && combo->OnDrawItem(this, i, &cell, highlighted ? 1 : 0)) {
      OffsetRect(&row, 0, rows);
      continue;
    }
    if (highlighted) {
      // Undoes the 2-pixel text margin so the highlight spans the full client width.
      const RECT fill{row.left - 2, row.top, row.right + 2, row.bottom};
      FillRect(&fill, (i == hover || i == selected) ? highlightColor : tickedColor);
    }
    DrawText(KQStringList_Get(&items, i), &row, DT_VCENTER | DT_SINGLELINE);
    OffsetRect(&row, 0, rows);
  }
}

void KQ_ListBox::OnMouse(int event, unsigned keys, int mx, int my) {
  switch (event) {
    case KQ_MOUSE_MOVE: {
      const POINT p{mx, my};
      if (!PtInRect(&client, p)) {
        SetHotItem(-1);
      } else {
        // With 15-pixel rows and first row 10, a pointer 40 pixels down gives 2 + 10 = 12. Below
        // the last row this can reach Count or more, so the press checks the range before
        // selecting.
        const int32_t row = (my - client.top) / (rowHeight > 0 ? rowHeight : 1) + FirstRow();
        SetHotItem(row);
      }
      return;
    }
    case KQ_MOUSE_LDOWN:
      if (mx < 0 || mx >= width || my < 0 || my >= height) {
        if (style & KQWS_DROPDOWNLIST) Show(SW_HIDE);
      } else if (hover >= 0 && hover < Count()) {
        // The press uses the row stored by the last move, not its own coordinates.
        StoreAndRepaint(this, selected, hover);
      }
      return;
    case KQ_MOUSE_LUP:
      if (style & KQWS_DROPDOWNLIST) Show(SW_HIDE);
      if ((style & KQWS_CHECKLIST) && selected >= 0 && selected < Count())
        SetCheckMark(selected, GetCheckMark(selected) ? 0 : 1);
      // Called last, so the handler sees the new selection and tick with a drop-down already
      // hidden.
      OnClick(this);
      return;
    default: KQ_Window::OnMouse(event, keys, mx, my);
  }
}
