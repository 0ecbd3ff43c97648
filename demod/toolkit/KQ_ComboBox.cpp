/*
 * Keeps a list of items, shows the chosen one in the edit field and runs the drop-down list.
 * Opening takes two steps: RequestOpen posts WM_USER to the box's own window, and HandleMessage
 * then enters RunDropDown, which pumps messages until the list is hidden. Whatever hides the list
 * therefore ends the loop, after which the pick is taken over and the list closed. The selected
 * index is adjusted whenever items are added, removed or sorted.
 */
#include "KQ_ComboBox.h"

#include <algorithm>
#include <string>

#include "KQ_MessagePump.h"
#include "StoreAndRepaint.h"

int32_t KQ_DropDownAbort = 0;

namespace {
constexpr int kDropDownGlyph = 7;
}

KQ_ComboBox::KQ_ComboBox(KQ_Window* p, int px, int py, int w, int h) : KQ_Edit(p, px, py, w, h) {
  KQStringList_Construct(&items);
  readOnly = 1;
  KQ_Edit::SetText("");
  SetTextColor(0x00FF00);
  font.SetHeight(-11);
  font.SetWeight(400);
  dropDownButton = new KQ_Button(this, 10, 10, 16, 16, kDropDownGlyph);
  dropDownButton->OnClick.Set(&KQ_ComboBox::ButtonClicked, this);
  dropDownButton->Show(SW_SHOW);
}

KQ_ComboBox::~KQ_ComboBox() {
  if (droppedDown) KQ_DropDownAbort = 1;
  KQStringList_Destruct(&items, 0);
}

// Finds the selection again by its text, because adding or sorting can shift indexes. If "d" was
// selected at 1 and "c" is sorted in before it, selected becomes 2.
void KQ_ComboBox::KeepSelectionAfter(const char* previous) {
  if (selected >= 0) selected = KQStringList_IndexOf(&items, previous);
}

const char* KQ_ComboBox::AddItem(const char* text) {
  const char* chosen = selected >= 0 ? KQStringList_Get(&items, selected) : nullptr;
  // Copied before the list changes, so the later search does not rely on a pointer into it.
  const std::string keep = chosen ? chosen : "";
  const char* added = KQStringList_Add_String(&items, text);
  KeepSelectionAfter(keep.c_str());
  return added;
}

const KQStringList* KQ_ComboBox::AddItems(const KQStringList* source) {
  if (!source) return source;
  for (int32_t i = 0; i < KQStringList_Count(source); ++i) AddItem(KQStringList_Get(source, i));
  return source;
}

const char* KQ_ComboBox::ReplaceItem(int32_t index, const char* text) {
  KQStringList_Replace_Index(&items, index, text);
  if (index == selected && selected >= 0) SetText(text);
  return text;
}

// An index out of range changes nothing. With item 3 selected, removing item 1 makes selected 2
// with the same text, while removing item 3 itself leaves -1 and an empty field.
int32_t KQ_ComboBox::RemoveItem(int32_t index) {
  if (index < 0 || index >= Count()) return index;
  KQStringList_Remove(&items, index);
  if (index == selected) {
    selected = -1;
    KQ_Edit::SetText("");
  } else if (index < selected) {
    --selected;
    KQ_Edit::SetText(selected >= 0 ? KQStringList_Get(&items, selected) : "");
  }
  return index;
}

// With three items, 7 becomes 2 and -5 becomes -1. An empty list gives the range -1 to -1, so
// nothing is selected.
void KQ_ComboBox::SelectQuietly(int32_t index) { selected = std::clamp(index, -1, Count() - 1); }

int32_t KQ_ComboBox::SetSelected(int32_t index) {
  SelectQuietly(index);
  SetText(selected >= 0 ? KQStringList_Get(&items, selected) : "");
  return selected;
}

void KQ_ComboBox::Clear() {
  KQStringList_Clear(&items);
  selected = -1;
  if (list) list->Invalidate(true);
}

int32_t KQ_ComboBox::SetSorted(int32_t flag) {
  const char* chosen = selected >= 0 ? KQStringList_Get(&items, selected) : nullptr;
  const std::string keep = chosen ? chosen : "";
  KQStringList_Sorting(&items, flag != 0);
  KeepSelectionAfter(keep.c_str());
  return flag;
}

int32_t KQ_ComboBox::SetItemHeight(int32_t pixels) {
  StoreAndRepaint(this, rowHeight, pixels);
  return pixels;
}

void KQ_ComboBox::CloseDropDown() {
  droppedDown = 0;
  if (handle && GetFocus() == handle) SetFocus(nullptr);
}

int32_t KQ_ComboBox::SetMaxVisibleItems(int32_t n) {
  if (n == maxRows) return n;
  maxRows = n;
  if (droppedDown) {
    // Hiding the list ends the running loop; the new request opens it again
    // with the new height once that loop has returned.
    if (list) list->Show(SW_HIDE);
    CloseDropDown();
    RequestOpen();
  }
  return n;
}

int32_t KQ_ComboBox::SetDroppedDown(int32_t flag) {
  if ((flag != 0) == (droppedDown != 0)) return flag;
  if (flag) {
    RequestOpen();
  } else {
    if (list) list->Show(SW_HIDE);
    CloseDropDown();
  }
  return flag;
}

void KQ_ComboBox::ButtonClicked(void* combo, KQ_Window*) {
  auto* self = static_cast<KQ_ComboBox*>(combo);
  if (!self->droppedDown) self->RequestOpen();
}

// OnDropDown runs before the count is tested, so its handler can still fill an empty list. Posting
// the message lets the caller, such as the button's click, return before the local loop starts.
void KQ_ComboBox::RequestOpen() {
  OnDropDown(this);
  if (Count() == 0) return;
  ProcessPendingMessages(nullptr);
  if (handle) PostMessageA(handle, WM_USER, 0, 0);
}

LRESULT KQ_ComboBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A second request arriving while the list is open is dropped, so loops do not nest.
  if (message == WM_USER) return droppedDown ? 0 : RunDropDown();
  return KQ_Window::HandleMessage(message, wParam, lParam);
}

LRESULT KQ_ComboBox::RunDropDown() {
  // Counted again, since the items may have gone between the post and its arrival.
  if (Count() == 0) return 0;
  droppedDown = 1;
  // The top-level window's position is on the screen already; its owner's
  // is not part of it.
  int sx = 0, sy = 0;
  // Positions are relative to the parent, so they are summed up to the top-level window: x 10 in a
  // panel at 20 in a window at 300 gives 330.
  for (const KQ_Window* w = this; w; w = w->parent) {
    sx += w->x;
    sy += w->y;
    if (w->state & KQSTATE_TOPLEVEL) break;
  }
  list = new KQ_ListBox(this, sx, sy + height, width, 100, true);
  list->RemoveStyle(KQWS_QUITONDESTROY);
  list->AddStyle(KQWS_DROPDOWNLIST);
  // With 20 items and the defaults of 8 rows of 15 pixels, this is 120 plus both borders.
  list->SetHeight(std::min(Count(), maxRows) * rowHeight + 2 * list->borderSize);
  list->AddItems(&items);
  list->SetItemHeight(rowHeight);
  list->font.Assign(font);
  list->Show(SW_SHOW);
  list->AddStyle(KQWS_TOPMOST);
  if (list->handle) BringWindowToTop(list->handle);

  // Sleep until the thread has something to do instead of spinning: every
  // message, timer or input wakes the wait; the timeout only bounds the
  // time an outside change of visibility goes unseen.
  for (;;) {
    ProcessPendingMessages(nullptr);
    // Must come straight after the pump: the messages may have destroyed this box, and list is one
    // of its members.
    if (KQ_DropDownAbort) {
      KQ_DropDownAbort = 0;
      return 0;
    }
    if (!list->IsVisibleInTree()) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }

  if (list->selected != -1) {
    const int32_t before = selected;
    SetSelected(list->selected);
    // Picking the row that was already selected rewrites the text but does not call
    // OnItemSelected.
    if (selected != before) OnItemSelected(this);
  }
  KQ_ListBox* done = list;
  // Cleared before Close, so that code run by the closing finds no open list.
  list = nullptr;
  done->Close();
  CloseDropDown();
  return 0;
}

void KQ_ComboBox::Paint() {
  const int side = client.bottom - client.top;
  dropDownButton->MoveResize(client.right - side, client.top, side, side);
  // Keeps the edit text from running under the square button.
  client.right -= side;
  if ((style & KQWS_OWNERDRAW) && selected >= 0 && OnDrawItem) {
    RECT r = client;
    // A nonzero answer means the callback drew the item; zero falls back to the edit field's own
    // drawing.
    if (OnDrawItem(this, selected, &r, 0)) return;
  }
  KQ_Edit::Paint();
}
