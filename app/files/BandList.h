#pragma once
// The band list read from "bands.csv": lines "lower MHz,upper MHz,name"
// under a header line, in ascending order without overlaps.
#include <cstdint>

#include "vcl/List.h"
#include "vcl/System.h"

struct TBandRecord {
  int64_t Lower;  // Hz
  int64_t Upper;
  AnsiString Name;
};

extern const char* const BANDS_FILE;  // "bands.csv"

// Appends the file's bands to the list; nothing when it cannot be read.
// Empty lines and lines without a comma are left out; a band whose limits
// are not numbers is kept as 0..0 Hz under its name.
void LoadBands(const AnsiString& fileName, TList& list);
void FreeBands(TList& list);
// Index of the band between first and last that holds the frequency
// (limits included, compared unsigned), -1 when none. Binary search: the
// file's order is trusted.
int FindBand(const TList& list, int64_t frequency, int first, int last);
