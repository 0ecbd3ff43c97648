#pragma once
// HKLM\Software\QLX "SearchPath", the plug-in folder that the host scans and
// the demodulator keeps its settings file in, pointed at a folder for the
// lifetime of the object. Tests that use it take the ctest lock qlx_registry.
#include <windows.h>

#include <string>

namespace ovktest {

class RegistrySearchPath {
 public:
  explicit RegistrySearchPath(const std::string& folder) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\QLX", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExA(key, "SearchPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>(folder.size() + 1));
      RegCloseKey(key);
    }
  }
  ~RegistrySearchPath() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\QLX", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, "SearchPath");
      RegCloseKey(key);
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\QLX");
  }
  RegistrySearchPath(const RegistrySearchPath&) = delete;
  RegistrySearchPath& operator=(const RegistrySearchPath&) = delete;
};

}  // namespace ovktest
