#pragma once
// The file version from a module's VERSIONINFO resource.
#include <windows.h>

#include "vcl/System.h"

struct TFileVersion {
  WORD Major = 0;
  WORD Minor = 0;
  WORD Release = 0;
  WORD Build = 0;
};

// false when the file has no version resource.
bool GetFileVersion(const AnsiString& FileName, TFileVersion& Version);
