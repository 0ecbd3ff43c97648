/*
 * Lists the modules of the current process from a Toolhelp snapshot, one line each with address
 * range, name, two usage counts and, when FileVersion finds one, the file version. ReportCut is
 * asked before each module, so a slow listing stops at the report's time bound and the snapshot is
 * still closed.
 */
#include <windows.h>
#include <tlhelp32.h>

#include "ReportWriter.h"
#include "SystemSections.h"
#include "ovk_abi.h"

namespace exguard {
namespace {

OVK_LAYOUT32(sizeof(MODULEENTRY32) == 548);

// The file version of a module, looked up by its name alone.
bool FileVersion(const char* name, DWORD& high, DWORD& low) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(name, &ignored);
  if (size == 0) return false;
  // Version blocks are small; a fixed buffer keeps the process heap out.
  static char block[64 * 1024];
  if (size > sizeof block || !GetFileVersionInfoA(name, 0, size, block)) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed || length < sizeof *fixed)
    return false;
  // fixed points into the static block, which the next call overwrites, so the values are copied
  // out here.
  high = fixed->dwFileVersionMS;
  low = fixed->dwFileVersionLS;
  return true;
}

}  // namespace

void WriteModuleSection(ReportFile& file) {
  file.Write("\nModules:\n");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32 entry{};
  // Module32First fails unless dwSize holds the structure's size.
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32First(snapshot, &entry); more && !ReportCut(file); more = Module32Next(snapshot, &entry)) {
    uintptr_t base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
    file.Write("\t");
    file.Pointer(base);
    file.Write(" - ");
    file.Pointer(base + entry.modBaseSize);
    file.Print("\t%s\t[%d/%d]", entry.szModule, static_cast<int>(entry.ProccntUsage),
               static_cast<int>(entry.GlblcntUsage));
    DWORD high = 0, low = 0;
    // Each DWORD packs two numbers: high 0x00060001 and low 0x00020003 print as 6.1.2.3.
    if (FileVersion(entry.szModule, high, low))
      file.Print("\tVersion %d.%d.%d.%d", static_cast<int>(HIWORD(high)), static_cast<int>(LOWORD(high)),
                 static_cast<int>(HIWORD(low)), static_cast<int>(LOWORD(low)));
    file.Write("\n");
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
}

}  // namespace exguard
