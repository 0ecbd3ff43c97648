#pragma once
// The folder of the running test program, where its DLLs lie.
#include <windows.h>

#include <string>

namespace rxtest {

inline std::string ExeDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\'));
}

}  // namespace rxtest
