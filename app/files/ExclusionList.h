#pragma once
// The exclusions and their file (.k7e).
#include "DiskFileRead.h"
#include "ListFileNames.h"
#include "ListRecords.h"
#include "vcl/List.h"

// Appends the receiver's exclusions (or the fallback file's) to the list.
// Answers how the receiver's own file was read: one that exists but could
// not be read must not be written over.
TDiskRead LoadExclusions(const TListFileNames& names, TList& list);
// Writes the list to the receiver's own file.
bool SaveExclusions(const TListFileNames& names, const TList& list);
void FreeExclusions(TList& list);
// Orders the list by from frequency (unsigned); equal ones keep their order.
void SortExclusions(TList& list);
