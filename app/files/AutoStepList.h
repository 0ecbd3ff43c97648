#pragma once
// The auto-step table and its file (.k7s), older 72-byte records included.
#include "DiskFileRead.h"
#include "ListFileNames.h"
#include "ListRecords.h"
#include "vcl/List.h"

// Appends the receiver's table (or the fallback file's) to the list.
// Answers how the receiver's own file was read: one that exists but could
// not be read must not be written over.
TDiskRead LoadAutoSteps(const TListFileNames& names, TList& list);
// Writes the list to the receiver's own file.
bool SaveAutoSteps(const TListFileNames& names, const TList& list);
void FreeAutoSteps(TList& list);
