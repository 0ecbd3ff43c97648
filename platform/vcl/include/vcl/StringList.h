#pragma once
// A list of texts.
#include <vector>

#include "vcl/Closure.h"
#include "vcl/System.h"

class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const AnsiString& Strings(int Index) const;
  void SetStrings(int Index, const AnsiString& Value);
  const AnsiString& operator[](int Index) const { return Strings(Index); }

  int Add(const AnsiString& S);
  void Insert(int Index, const AnsiString& S);
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  // First index of S ignoring case, -1 when absent.
  int IndexOf(const AnsiString& S) const;
  void Assign(const TStringList& Source);

  // The lines joined with CR LF after each one; setting splits at CR LF, LF
  // or CR.
  AnsiString Text() const;
  void SetText(const AnsiString& Value);
  // Raise EFOpenError / EFCreateError when the file cannot be used.
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName) const;

  TNotifyEvent OnChange;

 private:
  void Changed() { OnChange(this); }
  std::vector<AnsiString> items_;
};

class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class EListError : public Exception {
 public:
  using Exception::Exception;
};
