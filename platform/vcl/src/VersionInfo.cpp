/*
 * Reads the four-part version number from a file's version resource, leaving Version untouched
 * when it returns false.
 */
#include "vcl/VersionInfo.h"

#include <vector>

bool GetFileVersion(const AnsiString& FileName, TFileVersion& Version) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(FileName.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(FileName.c_str(), 0, size, data.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info)
    return false;
  // Each DWORD holds two parts, the high word first: 0x00010002 gives Major 1 and Minor 2.
  Version.Major = HIWORD(info->dwFileVersionMS);
  Version.Minor = LOWORD(info->dwFileVersionMS);
  Version.Release = HIWORD(info->dwFileVersionLS);
  Version.Build = LOWORD(info->dwFileVersionLS);
  return true;
}
