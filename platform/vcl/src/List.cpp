/*
 * Keeps an ordered array of raw pointers and checks an index with CheckListIndex before it touches
 * items_, so a bad index raises EListError and changes nothing. Taking an item out does not free
 * what it points to.
 */
#include "vcl/List.h"

#include <algorithm>

#include "ListIndex.h"
#include "vcl/StringList.h"

void* TList::Items(int Index) const {
  vcl::detail::CheckListIndex(Index, Count());
  return items_[static_cast<size_t>(Index)];
}

void TList::SetItems(int Index, void* Item) {
  vcl::detail::CheckListIndex(Index, Count());
  items_[static_cast<size_t>(Index)] = Item;
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // The limit is one higher than elsewhere so that an item can go in after the last one: with 3
  // items, 0 to 3 are valid.
  vcl::detail::CheckListIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, Item);
}

void TList::Delete(int Index) {
  vcl::detail::CheckListIndex(Index, Count());
  items_.erase(items_.begin() + Index);
}

// Takes out only the first match and returns the index it had, or -1 when the pointer is not in
// the list.
int TList::Remove(void* Item) {
  const int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int Index1, int Index2) {
  vcl::detail::CheckListIndex(Index1, Count());
  vcl::detail::CheckListIndex(Index2, Count());
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
}
