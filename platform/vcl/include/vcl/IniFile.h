#pragma once
// Settings files of sections and "name=value" lines, through the system's
// private-profile functions. A bare file name (no folder) means the file in
// the Windows folder, as those functions take it.
#include "vcl/StringList.h"
#include "vcl/System.h"

class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

class TIniFile : public TObject {
 public:
  explicit TIniFile(const AnsiString& FileName) : fileName_(FileName) {}

  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default);
  // Raises EIniFileException when the value cannot be written.
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value);
  // Decimal or hexadecimal ("$1F", "0x1F"); Default when absent or not a number.
  int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default);
  void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value);
  // "0" is false, any other number true.
  bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default);
  void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
  // In the user's number format (DecimalSeparator).
  double ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default);
  void WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value);

  bool SectionExists(const AnsiString& Section);
  bool ValueExists(const AnsiString& Section, const AnsiString& Ident);
  void ReadSection(const AnsiString& Section, TStringList* Strings);
  void ReadSections(TStringList* Strings);
  void EraseSection(const AnsiString& Section);
  void DeleteKey(const AnsiString& Section, const AnsiString& Ident);
  // Writes what the system still holds in its cache.
  void UpdateFile();

 private:
  // A double-zero-terminated list (section or key names).
  void ReadList(const char* Section, TStringList* Strings);
  AnsiString fileName_;
};
