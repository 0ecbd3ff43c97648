#pragma once
// Reading (and writing) values under one registry key at a time.
#include <windows.h>

#include "vcl/System.h"

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry : public TObject {
 public:
  // Access for OpenKey (KEY_ALL_ACCESS by default).
  explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS) : access_(Access) {}
  ~TRegistry() override { CloseKey(); }

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY Value);
  HKEY CurrentKey() const { return key_; }

  // Opens Key below the root key (creating it when CanCreate); false when it
  // cannot be opened.
  bool OpenKey(const AnsiString& Key, bool CanCreate);
  // Opens with read access only; never creates.
  bool OpenKeyReadOnly(const AnsiString& Key);
  void CloseKey();
  bool KeyExists(const AnsiString& Key);
  bool DeleteKey(const AnsiString& Key);

  bool ValueExists(const AnsiString& Name);
  // "" when the value is absent; ERegistryException when it is no text.
  AnsiString ReadString(const AnsiString& Name);
  void WriteString(const AnsiString& Name, const AnsiString& Value);
  // ERegistryException when the value is absent or no 32-bit number.
  int ReadInteger(const AnsiString& Name);
  void WriteInteger(const AnsiString& Name, int Value);
  bool DeleteValue(const AnsiString& Name);

 private:
  bool Open(const AnsiString& Key, REGSAM Access, bool CanCreate);
  void Write(const AnsiString& Name, DWORD Type, const void* Data, DWORD Size);

  REGSAM access_;
  HKEY root_ = HKEY_CURRENT_USER;
  HKEY key_ = nullptr;
};
