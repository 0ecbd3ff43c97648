#pragma once
// The scan ranges and their file (.k7r). The ranges dialog owns the list:
// it loads it when it is made and saves and frees it at shutdown.
#include "ListFileNames.h"
#include "ListRecords.h"
#include "vcl/List.h"

// Appends the receiver's ranges (or the fallback file's) to the list.
void LoadRanges(const TListFileNames& names, TList& list);
// Writes the list to the receiver's own file, then frees every range and
// the list and clears the pointer; nothing when the list is gone already.
bool SaveRanges(const TListFileNames& names, TList*& list);
