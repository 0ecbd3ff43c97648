/*
 * Splits file names by plain text search, without asking the disk; only FileExists does that.
 * Backslash, slash and colon all end the folder part.
 */
#include <windows.h>

#include "vcl/SysUtils.h"

namespace {

// Gives the position just after the last delimiter, or 0 without one. For "C:\dir\a.txt" it is 7,
// so the path is "C:\dir\" and the name "a.txt"; joined again they give the input.
size_t LastDelimiter(const AnsiString& s, const char* delims) {
  const size_t p = s.find_last_of(delims);
  return p == AnsiString::npos ? 0 : p + 1;
}

}  // namespace

AnsiString ExtractFilePath(const AnsiString& FileName) { return FileName.substr(0, LastDelimiter(FileName, "\\/:")); }

AnsiString ExtractFileName(const AnsiString& FileName) { return FileName.substr(LastDelimiter(FileName, "\\/:")); }

AnsiString ExtractFileExt(const AnsiString& FileName) {
  // The delimiters are searched along with the dot, so a dot in a folder name does not count:
  // "a.b\c" has no extension.
  const size_t dot = FileName.find_last_of(".\\/:");
  return dot != AnsiString::npos && FileName[dot] == '.' ? FileName.substr(dot) : AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension) {
  const size_t dot = FileName.find_last_of(".\\/:");
  const size_t cut = dot != AnsiString::npos && FileName[dot] == '.' ? dot : FileName.size();
  // Extension brings its own dot; a name without an extension simply gets it appended.
  return FileName.substr(0, cut) + Extension;
}

bool FileExists(const AnsiString& FileName) {
  const DWORD a = GetFileAttributesA(FileName.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
