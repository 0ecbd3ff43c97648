#pragma once
// A receiver's list files in a fresh program folder, with a second fresh
// folder as the current one (where the fallback and range files live).
#include <windows.h>

#include <cstring>
#include <string>

#include "ListFileNames.h"
#include "RecordFile.h"
#include "TempDir.h"

namespace filestest {

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path) {
    GetCurrentDirectoryA(MAX_PATH, saved_);
    SetCurrentDirectoryA(path.c_str());
  }
  ~CurrentFolder() { SetCurrentDirectoryA(saved_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  char saved_[MAX_PATH] = {};
};

struct ListFolders {
  ovktest::TempDir program;
  ovktest::TempDir current;
  CurrentFolder cd{current.path()};
  TListFileNames names{program.path() + "\\", "12345678"};
};

// The list's records as the bytes a file of them holds.
template <class T>
std::string RecordBytes(const TList& list) {
  std::string bytes;
  for (int i = 0; i < list.Count(); ++i) bytes.append(reinterpret_cast<const char*>(list.Items(i)), sizeof(T));
  return bytes;
}

template <class T>
std::string WithSums(T record) {
  StoreRecordSum(&record, sizeof record, T::SumOffset);
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Owns a list's records for a test's lifetime.
template <class T>
struct OwnedList {
  TList list;
  ~OwnedList() { FreeRecords<T>(list); }
  T& operator[](int i) const { return *RecordAt<T>(list, i); }
  int Count() const { return list.Count(); }
};

}  // namespace filestest
