/*
 * Loads, saves, frees and sorts exclusion records, leaving file and record handling to the shared
 * list helpers.
 */
#include "ExclusionList.h"

#include <string>

#include "ListSort.h"
#include "RecordFile.h"

TDiskRead LoadExclusions(const TListFileNames& names, TList& list) {
  std::string bytes;
  const TDiskRead own = ReadListFile(names.Exclusions(), EXCLUSIONS_FALLBACK_FILE, bytes);
  AppendRecords<TExclusionRecord>(bytes, list);
  return own;
}

bool SaveExclusions(const TListFileNames& names, const TList& list) {
  return WriteRecords<TExclusionRecord>(names.Exclusions(), list);
}

void FreeExclusions(TList& list) { FreeRecords<TExclusionRecord>(list); }

void SortExclusions(TList& list) {
  StableSortList<TExclusionRecord>(list, [](const TExclusionRecord& a, const TExclusionRecord& b) {
    // Compared unsigned, so a negative From sorts behind the positive ones: -1 counts as the
    // largest value.
    return static_cast<uint64_t>(a.From) < static_cast<uint64_t>(b.From);
  });
}
