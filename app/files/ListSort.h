#pragma once
// Orders a record list by a comparison; records that compare equal keep
// their order, as the lists' neighbour-exchanging sorts always did.
#include <algorithm>
#include <vector>

#include "RecordFile.h"

template <class T, class Less>
void StableSortList(TList& list, Less less) {
  std::vector<T*> items;
  items.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(RecordAt<T>(list, i));
  std::stable_sort(items.begin(), items.end(), [&](const T* a, const T* b) { return less(*a, *b); });
  for (int i = 0; i < list.Count(); ++i) list.SetItems(i, items[static_cast<size_t>(i)]);
}
