/*
 * Runs a named function in a second copy of the executable. RegisterChild fills a map from name to
 * function, RunChild puts the name and argument on a command line and waits for the process, and
 * DispatchChild reads them back there and calls the function. Both processes must therefore have
 * registered the same names.
 */
#include "ChildProcess.h"

#include <windows.h>

#include <cstring>
#include <map>

namespace ovktest {
namespace {

// A static inside a function is built on first use, so registrations made during static
// initialization find the map ready whatever the order of the source files.
std::map<std::string, ChildMain>& Registry() {
  static std::map<std::string, ChildMain> children;
  return children;
}

std::string OwnPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

}  // namespace

bool RegisterChild(const char* name, ChildMain fn) {
  Registry()[name] = fn;
  return true;
}

int RunChild(const std::string& name, const std::string& arg, unsigned timeoutMs) {
  std::string cmd = "\"" + OwnPath() + "\" --child=" + name;
  if (!arg.empty()) cmd += " \"--arg=" + arg + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, static_cast<UINT>(-1));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

bool DispatchChild(int argc, char** argv, int& exitCode) {
  const char* name = nullptr;
  std::string arg;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--child=", 8) == 0) name = argv[i] + 8;
    if (std::strncmp(argv[i], "--arg=", 6) == 0) arg = argv[i] + 6;
  }
  if (!name) return false;
  auto it = Registry().find(name);
  // An unregistered name still counts as a child run and ends with 127.
  exitCode = it == Registry().end() ? 127 : it->second(arg);
  return true;
}

}  // namespace ovktest
