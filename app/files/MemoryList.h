#pragma once
// The memory channel list and its file (.k7m): a TList of TMemoryRecord that
// owns its records, and the table of function-key hotkeys in use.
#include <array>

#include "ListRecords.h"
#include "vcl/List.h"
#include "vcl/System.h"

// Flag h (2..12) is set when some channel has hotkey h; 0 and 1 stay clear.
using THotkeyInUse = std::array<bool, 13>;

// Appends the channels of the file (92-byte records, or, when none of those
// is found, the older 84-byte ones) to the list and rebuilds the hotkey table
// from the whole list. A file that cannot be opened leaves the list as it
// was. A channel whose number the list already holds gets the first free
// number from 1 (above 9999 only when all are taken), so numbers stay unique.
void LoadMemories(const AnsiString& fileName, TList& list, THotkeyInUse& hotkeys);
// Writes the whole list in 92-byte records; stops at the first record that
// cannot be written. True when every record was written and the file closed.
bool SaveMemories(const AnsiString& fileName, const TList& list);

void FreeMemories(TList& list);

// Clears the table, then sets the flag of every channel's hotkey; a hotkey
// outside 2..12 becomes 0 in its channel.
void RebuildHotkeys(TList& list, THotkeyInUse& hotkeys);

// Index of the first channel with that number, -1 when none (any order).
int FindMemory(const TList& list, int number);
// Binary search of a list sorted by number over first..last; -1 when none.
int IndexOfMemory(const TList& list, int number, int first, int last);
inline int IndexOfMemory(const TList& list, int number) {
  return IndexOfMemory(list, number, 0, list.Count() - 1);
}
// Orders the list by number; channels with equal numbers keep their order.
void SortMemories(TList& list);

