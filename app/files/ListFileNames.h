#pragma once
// Where the per-receiver list files live. The serial is the receiver's
// serial number text as a file name takes it (SerialName), or "demo" for the
// demo receiver (whose serial holds characters that a file name cannot).
#include "vcl/System.h"

AnsiString ListFileSerial(const AnsiString& serialNum, bool demo);

// Read when the receiver's own file cannot be opened; never written.
extern const char* const AUTOSTEP_FALLBACK_FILE;    // "autostep.k7s"
extern const char* const EXCLUSIONS_FALLBACK_FILE;  // "exclusions.k7e"
extern const char* const RANGES_FALLBACK_FILE;      // "ranges.k7r"

struct TListFileNames {
  AnsiString ProgramFolder;  // with its trailing separator
  AnsiString Serial;         // as ListFileSerial gives it

  AnsiString AutoSteps() const { return ProgramFolder + Serial + ".k7s"; }
  AnsiString Exclusions() const { return ProgramFolder + Serial + ".k7e"; }
  // In the current folder.
  AnsiString Ranges() const { return Serial + ".k7r"; }
};

// The running program's folder, with its trailing separator.
AnsiString ProgramFolder();
