// levelcal.dll: calibrated signal levels from a calibration file.
#include <windows.h>

#include <string>

#include "CalRegistry.h"
#include "DiskFileRead.h"
#include "levelcal.h"

namespace {

HMODULE g_module = nullptr;

// Disk files only: a name such as COM1 opens a device whose read never ends.
bool ReadWholeFile(const std::string& path, std::string& text) {
  return ReadDiskFile(path.c_str(), text) == TDiskRead::Read;
}

bool IsRelative(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return false;
  return path.empty() || (path[0] != '\\' && path[0] != '/');
}

std::string ModuleFolder() {
  char buf[MAX_PATH];
  const DWORD n = GetModuleFileNameA(g_module, buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::string path(buf, n);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A bare file name is looked for in the current folder first, then beside
// this library, where the shipped calibration file is installed.
bool ReadCalibrationFile(const std::string& file, std::string& text) {
  if (ReadWholeFile(file, text)) return true;
  if (!IsRelative(file)) return false;
  const std::string folder = ModuleFolder();
  return !folder.empty() && ReadWholeFile(folder + file, text);
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall LoadCALFile(const char* file) {
  if (!file || !*file) return -1;
  std::string text;
  if (!ReadCalibrationFile(file, text)) return -1;
  auto table = levelcal::CalTable::Parse(text);
  if (!table) return -2;
  return levelcal::CalRegistry::Instance().Add(std::move(*table));
}

__declspec(dllexport) int __stdcall GetCS(int handle, const char* modelKey, int /*reserved*/, uint64_t hz,
                                          LEVEL_RECORD* rec) {
  if (!modelKey || !rec || rec->size < offsetof(LEVEL_RECORD, dbm) + sizeof(double)) return 0;
  bool filled = false;
  levelcal::CalRegistry::Instance().With(handle, [&](const levelcal::CalTable& table) {
    if (!table.HasModel(modelKey)) return;
    rec->dbm = levelcal::CalTable::LevelDbm(rec->raw, table.OffsetDb(modelKey, hz));
    filled = true;
  });
  return filled ? LEVELCAL_FILLED : 0;
}

__declspec(dllexport) void __stdcall Unload(int handle) { levelcal::CalRegistry::Instance().Remove(handle); }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
