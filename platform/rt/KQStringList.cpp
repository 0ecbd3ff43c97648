// The runtime's string list: an array of pointers to texts that each live in
// a block of their own.
#include <algorithm>

#include "ovk751rt.h"

namespace {

bool InRange(const KQStringList* l, int32_t index) { return index >= 0 && index < l->count; }

bool SortsBefore(const char* a, const char* b) { return StringCompareI(a, b) < 0; }

// Where a new entry goes: at the end, or while sorting after its equals.
int32_t PlaceOf(const KQStringList* l, const char* text) {
  // upper_bound finds the first entry that sorts after the text, ignoring ASCII case: with a, B, c
  // held, b goes to index 2, behind B. This relies on the entries already being in SortsBefore
  // order.
  if (!l->sorting) return l->count;
  return static_cast<int32_t>(std::upper_bound(l->items, l->items + l->count, text, SortsBefore) - l->items);
}

void InsertAt(KQStringList* l, int32_t index, char* entry) {
  if (l->count == l->capacity) {
    // Capacity doubles from 0 to 8 to 16, so repeated adds seldom reallocate.
    const int32_t capacity = std::max(8, l->capacity * 2);
    l->items = static_cast<char**>(MemoryReAlloc(l->items, capacity * sizeof(char*)));
    l->capacity = capacity;
  }
  // Source and target overlap here, which MemoryCopy allows because it is a memmove.
  MemoryCopy(l->items + index + 1, l->items + index, (l->count - index) * sizeof(char*));
  l->items[index] = entry;
  ++l->count;
}

// Passes ownership of the entry to the caller, who must free it.
char* TakeOut(KQStringList* l, int32_t index) {
  char* entry = l->items[index];
  MemoryCopy(l->items + index, l->items + index + 1, (l->count - index - 1) * sizeof(char*));
  --l->count;
  return entry;
}

}  // namespace

KQStringList* KQStringList_Construct(KQStringList* l) {
  if (!l) l = static_cast<KQStringList*>(MemoryAlloc(sizeof(KQStringList)));
  *l = KQStringList{};
  return l;
}

void KQStringList_Destruct(KQStringList* l, int freeIt) {
  if (!l) return;
  KQStringList_Clear(l);
  MemoryFree(l->items);
  *l = KQStringList{};
  if (freeIt) MemoryFree(l);
}

// The list owns the copy; the returned pointer lasts until that entry is replaced, removed or
// cleared.
const char* KQStringList_Add_String(KQStringList* l, const char* text) {
  char* entry = StringDuplicate(text);
  InsertAt(l, PlaceOf(l, entry), entry);
  return entry;
}

// Matches case, unlike the sort order, so it scans from the front even when sorting.
int32_t KQStringList_IndexOf(const KQStringList* l, const char* text) {
  for (int32_t i = 0; i < l->count; ++i)
    if (StringCompare(l->items[i], text) == 0) return i;
  return -1;
}

const char* KQStringList_Replace_Index(KQStringList* l, int32_t index, const char* text) {
  if (!InRange(l, index)) return nullptr;
  // Copied before the old entry is freed, since text may point into that entry.
  char* entry = StringDuplicate(text);
  if (l->sorting) {
    MemoryFree(TakeOut(l, index));
    // PlaceOf runs after the removal, so it searches only the remaining entries; the new text may
    // land at another index.
    InsertAt(l, PlaceOf(l, entry), entry);
  } else {
    MemoryFree(l->items[index]);
    l->items[index] = entry;
  }
  return entry;
}

int32_t KQStringList_Remove(KQStringList* l, int32_t index) {
  if (!InRange(l, index)) return -1;
  MemoryFree(TakeOut(l, index));
  return index;
}

// Keeps the array and the sorting flag for refilling.
void KQStringList_Clear(KQStringList* l) {
  for (int32_t i = 0; i < l->count; ++i) MemoryFree(l->items[i]);
  l->count = 0;
}

void KQStringList_Sorting(KQStringList* l, int sorting) {
  l->sorting = sorting != 0;
  // Stable, so entries differing only in case keep their order; switching sorting off moves
  // nothing.
  if (l->sorting) std::stable_sort(l->items, l->items + l->count, SortsBefore);
}

int32_t KQStringList_Count(const KQStringList* l) { return l->count; }

const char* KQStringList_Get(const KQStringList* l, int32_t index) {
  return InRange(l, index) ? l->items[index] : nullptr;
}
