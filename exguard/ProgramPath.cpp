#include "ProgramPath.h"

#include <windows.h>

namespace exguard {
namespace {

// Written as the library is loaded, before any report reads it.
char g_programPath[MAX_PATH] = {};

}  // namespace

void RememberProgramPath() {
  if (GetModuleFileNameA(nullptr, g_programPath, MAX_PATH) == 0) g_programPath[0] = '\0';
}

const char* ProgramPath() {
  if (g_programPath[0]) return g_programPath;
  static char found[MAX_PATH];
  if (GetModuleFileNameA(nullptr, found, MAX_PATH) == 0) found[0] = '\0';
  return found;
}

}  // namespace exguard
