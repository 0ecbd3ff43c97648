/*
 * Moves the ranges between their file and a list in memory; saving also ends the list's life,
 * whether or not the write succeeded.
 */
#include "RangeList.h"

#include <string>

#include "RecordFile.h"

void LoadRanges(const TListFileNames& names, TList& list) {
  std::string bytes;
  ReadListFile(names.Ranges(), RANGES_FALLBACK_FILE, bytes);
  AppendRecords<TRangeRecord>(bytes, list);
}

bool SaveRanges(const TListFileNames& names, TList*& list) {
  if (!list) return false;
  const bool written = WriteRecords<TRangeRecord>(names.Ranges(), *list);
  FreeRecords<TRangeRecord>(*list);
  FreeAndNil(list);
  return written;
}
