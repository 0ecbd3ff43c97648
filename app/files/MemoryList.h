#pragma once
// The memory channel list and its file (.k7m): a TList of TMemoryRecord that
// owns its records, and the table of function-key hotkeys in use.
#include <array>

#include "DiskFileRead.h"
#include "ListRecords.h"
#include "vcl/List.h"
#include "vcl/System.h"

// Flag h (2..12) is set when some channel has hotkey h; 0 and 1 stay clear.
using THotkeyInUse = std::array<bool, 13>;

// Appends the channels of the file (92-byte records, or, when none of those
// is found, the older 84-byte ones) to the list, sorts it stably by number
// and rebuilds the hotkey table from the whole list. A file that cannot be
// read leaves the list as it was; the answer says whether it was read, is
// missing, or exists but could not be read (then it must not be written
// over). A file that is not empty but is not a whole number of records of
// one layout, or holds no channel whose sum matches, is no memory file: it
// too leaves the list as it was and is answered as unreadable. A channel
// whose number the list or an earlier channel of the file holds gets the
// first number that neither the list nor the file holds (above 9999 only
// when all are taken), so numbers stay unique.
TDiskRead LoadMemories(const AnsiString& fileName, TList& list, THotkeyInUse& hotkeys);
// Whether the memory list may move to the file: it is missing (the next save
// creates it), empty, or a memory file that can be read.
bool CanOpenMemoryFile(const AnsiString& fileName);
// Writes the whole list in 92-byte records; stops at the first record that
// cannot be written. True when every record was written and the file closed.
bool SaveMemories(const AnsiString& fileName, const TList& list);

void FreeMemories(TList& list);

// Clears the table, then sets the flag of every channel's hotkey; a hotkey
// outside 2..12 becomes 0 in its channel.
void RebuildHotkeys(TList& list, THotkeyInUse& hotkeys);
// Clears the table, then sets the flag of every channel's hotkey in 2..12;
// the channels stay as they are.
void MarkHotkeysInUse(const TList& list, THotkeyInUse& hotkeys);

// Index of the first channel with that number, -1 when none (any order).
int FindMemory(const TList& list, int number);
// Binary search of a list sorted by number over first..last; -1 when none.
int IndexOfMemory(const TList& list, int number, int first, int last);
inline int IndexOfMemory(const TList& list, int number) { return IndexOfMemory(list, number, 0, list.Count() - 1); }
// Orders the list by number; channels with equal numbers keep their order.
void SortMemories(TList& list);
