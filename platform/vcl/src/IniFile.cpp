/*
 * Reads and writes INI files through the Windows profile functions. Typed values pass through
 * ReadString and WriteString as text, and the existence checks work on the key list that ReadList
 * collects. Each call goes to the file by name, and this code keeps no copy of the contents.
 */
#include "vcl/IniFile.h"

#include <windows.h>

#include <vector>

#include "vcl/SysUtils.h"

AnsiString TIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
  std::vector<char> buf(2048);
  for (;;) {
    const DWORD n = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), buf.data(),
                                             static_cast<DWORD>(buf.size()), fileName_.c_str());
    // A cut-off value returns the size less one, 2047 for 2048, so that result means retry with
    // twice the space.
    if (n + 1 < buf.size()) return AnsiString(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

void TIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(), fileName_.c_str()))
    throw EIniFileException("Unable to write to " + fileName_);
}

int TIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) {
  // The empty default makes a missing key and text that is no number both end in Default.
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

double TIniFile::ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default) {
  double v = 0;
  // v counts only if parsing succeeded, so a stored 0 is not mistaken for a missing value.
  return TryStrToFloat(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TIniFile::WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

void TIniFile::ReadList(const char* Section, TStringList* Strings) {
  Strings->Clear();
  std::vector<char> buf(4096);
  DWORD n;
  for (;;) {
    // A null key asks for the key names of the section; a null section asks for the section names.
    n = GetPrivateProfileStringA(Section, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), fileName_.c_str());
    // A cut-off list returns the size less two, as it ends in two nulls.
    if (n + 2 < buf.size()) break;
    buf.resize(buf.size() * 2);
  }
  // Names lie end to end, each closed by a null: after "A" the pointer moves 2, after "BC" 3.
  for (const char* p = buf.data(); p < buf.data() + n && *p; p += lstrlenA(p) + 1) Strings->Add(p);
}

void TIniFile::ReadSection(const AnsiString& Section, TStringList* Strings) { ReadList(Section.c_str(), Strings); }

void TIniFile::ReadSections(TStringList* Strings) { ReadList(nullptr, Strings); }

bool TIniFile::SectionExists(const AnsiString& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  // A section without keys counts as missing.
  return keys.Count() > 0;
}

bool TIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

void TIniFile::EraseSection(const AnsiString& Section) {
  // A null key removes the whole section with its keys.
  if (!WritePrivateProfileStringA(Section.c_str(), nullptr, nullptr, fileName_.c_str()))
    throw EIniFileException("Unable to write to " + fileName_);
}

void TIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
  WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, fileName_.c_str());
}

// All three nulls ask Windows to flush its cached copy of the file.
void TIniFile::UpdateFile() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str()); }
