/*
 * Keeps the inclusive range First..Last of the tabs in view as the selection, the tab count or the
 * room changes. Both ends are -1 when there are no tabs, and a negative First means that no window
 * is placed yet.
 */
#include "TabWindow.h"

#include <algorithm>

namespace {

void EndAt(TTabWindow& w, int Last, int Visible) {
  w.Last = Last;
  // Last 9 with 4 visible gives First 6; near the start First stops at 0 and the window is
  // shorter.
  w.First = std::max(0, Last - Visible + 1);
}

void StartAt(TTabWindow& w, int First, int Visible, int Count) {
  w.First = First;
  w.Last = std::min(First + Visible - 1, Count - 1);
}

}  // namespace

bool TTabWindow::BringIntoView(int Index, int Visible, int Count) {
  if (Index < 0 || Index >= Count) return false;
  if (First < 0 || Index < First) {
    StartAt(*this, Index, Visible, Count);
    return true;
  }
  if (Index > Last) {
    EndAt(*this, Index, Visible);
    return true;
  }
  return false;
}

void TTabWindow::CountChanged(int Count, int Visible) {
  if (Count <= 0) {
    First = Last = -1;
    return;
  }
  // If tabs vanish under the window, it slides back to end at the last one: 6..9 with 8 tabs left
  // and 4 visible becomes 4..7. Otherwise First stays and Last grows as far as the tabs allow.
  if (First < 0) StartAt(*this, 0, Visible, Count);
  else if (Last < Count) StartAt(*this, First, Visible, Count);
  else EndAt(*this, Count - 1, Visible);
}

void TTabWindow::Refit(int Visible, int Count) {
  if (Count <= 0 || First < 0) return;
  // More room past the last tab is filled from the left: First 5 with 4 visible of 7 tabs becomes
  // 3..6.
  if (First + Visible - 1 > Count - 1) EndAt(*this, Count - 1, Visible);
  else Last = First + Visible - 1;
}

bool TTabWindow::CanScroll(TTabScroll Direction, int Count) const {
  if (First < 0) return false;
  return Direction == tsBack ? First > 0 : Last < Count - 1;
}

bool TTabWindow::Scroll(TTabScroll Direction, int Count) {
  if (!CanScroll(Direction, Count)) return false;
  const int by = Direction == tsBack ? -1 : 1;
  // Both ends move together to keep the window's width; CanScroll has already ruled out leaving
  // the tabs.
  First += by;
  Last += by;
  return true;
}
