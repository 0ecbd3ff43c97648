#pragma once
// Reading a whole file named by the settings, a plug-in or the user. Only
// disk files are read: a name such as COM1 or a pipe opens a device whose
// read can wait forever, so it counts as a file that cannot be read.
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

enum class TDiskRead {
  Read,        // bytes hold the whole file
  Missing,     // no such file
  Unreadable,  // something by that name exists but could not be read
};

inline TDiskRead ReadDiskFile(const char* path, std::string& bytes) {
  bytes.clear();
  struct Closer {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  // Shared as the C runtime shares a file it opens for reading.
  std::unique_ptr<std::remove_pointer_t<HANDLE>, Closer> file(CreateFileA(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME: return TDiskRead::Missing;
      default: return TDiskRead::Unreadable;
    }
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return TDiskRead::Unreadable;
  char buf[65536];
  DWORD n = 0;
  for (;;) {
    if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
      bytes.clear();
      return TDiskRead::Unreadable;
    }
    if (n == 0) return TDiskRead::Read;
    bytes.append(buf, n);
  }
}
