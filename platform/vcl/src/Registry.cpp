/*
 * Reads and writes registry values through one open key at a time. OpenKey looks up its path from
 * the root key, while KeyExists and DeleteKey start at the open key if there is one. Values need
 * an open key; without one, the tests and ReadString give false or an empty string, and
 * ReadInteger and the writers raise ERegistryException.
 */
#include "vcl/Registry.h"

#include <vector>

void TRegistry::SetRootKey(HKEY Value) {
  if (Value == root_) return;
  // The open key lies under the old root, so it cannot stay open. Setting the same root again
  // keeps it.
  CloseKey();
  root_ = Value;
}

bool TRegistry::Open(const AnsiString& Key, REGSAM Access, bool CanCreate) {
  const char* path = Key.c_str();
  while (*path == '\\') ++path;  // a leading backslash means "from the root"
  HKEY key = nullptr;
  LONG rc = CanCreate ? RegCreateKeyExA(root_, path, 0, nullptr, 0, Access, nullptr, &key, nullptr)
                      : RegOpenKeyExA(root_, path, 0, Access, &key);
  if (rc != ERROR_SUCCESS) return false;
  // The old key is closed only after the new one is open, so a failed call leaves the object as it
  // was.
  CloseKey();
  key_ = key;
  return true;
}

bool TRegistry::OpenKey(const AnsiString& Key, bool CanCreate) { return Open(Key, access_, CanCreate); }

bool TRegistry::OpenKeyReadOnly(const AnsiString& Key) { return Open(Key, KEY_READ, false); }

void TRegistry::CloseKey() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

bool TRegistry::KeyExists(const AnsiString& Key) {
  HKEY key = nullptr;
  // Asks for read access, so a key that the user may not read counts as missing.
  if (RegOpenKeyExA(key_ ? key_ : root_, Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& Key) {
  // Windows refuses to delete a key that still has subkeys, and the result is then false.
  return RegDeleteKeyA(key_ ? key_ : root_, Key.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const AnsiString& Name) {
  return key_ && RegQueryValueExA(key_, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A missing value gives an empty string, but a value of another type raises an error. The first
// query gets the type and size, the second the data.
AnsiString TRegistry::ReadString(const AnsiString& Name) {
  if (!key_) return {};
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key_, Name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException("Invalid data type for '" + Name + "'");
  // The extra zero byte ends the text even if the stored data does not: "abc" stored as 3 bytes is
  // read into 4, the last of them still zero.
  std::vector<char> buf(size + 1, '\0');
  if (RegQueryValueExA(key_, Name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
    return {};
  return AnsiString(buf.data());  // up to the terminator, which the data may lack
}

// Unlike ReadString, this raises an error for a missing value too, since no number could stand for
// "not there".
int TRegistry::ReadInteger(const AnsiString& Name) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (!key_ ||
      RegQueryValueExA(key_, Name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    throw ERegistryException("Invalid data type for '" + Name + "'");
  return static_cast<int>(value);
}

void TRegistry::Write(const AnsiString& Name, DWORD Type, const void* Data, DWORD Size) {
  if (!key_ || RegSetValueExA(key_, Name.c_str(), 0, Type, static_cast<const BYTE*>(Data), Size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + Name + "'");
}

void TRegistry::WriteString(const AnsiString& Name, const AnsiString& Value) {
  // The size includes the terminator, as REG_SZ data should: "abc" is written as 4 bytes.
  Write(Name, REG_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

void TRegistry::WriteInteger(const AnsiString& Name, int Value) {
  // The bits are kept, so -1 is stored as 0xFFFFFFFF and ReadInteger turns it back into -1.
  const DWORD v = static_cast<DWORD>(Value);
  Write(Name, REG_DWORD, &v, sizeof v);
}

bool TRegistry::DeleteValue(const AnsiString& Name) {
  return key_ && RegDeleteValueA(key_, Name.c_str()) == ERROR_SUCCESS;
}
