/*
 * Turns facts queried from Windows into the plain-text opening of a report: program path and
 * command line, local time, system version, processor, memory and drives. Each writer takes the
 * caller's ReportFile, asks the system afresh and appends its text at once, so the order of calls
 * is the order of the sections. The writers share no state; byte counts pass through FormatSize
 * into small stack buffers. A failed version or disk query costs only its own lines, and the
 * section carries on.
 */
#include "SystemSections.h"

#include <windows.h>

#include "CpuInfo.h"
#include "ProgramPath.h"
#include "SizeFormat.h"
#include "ovk_abi.h"

namespace exguard {
namespace {

constexpr int kSpeedMilliseconds = 50;
constexpr int kTimeCritical = 15;
constexpr unsigned kRealtimeClass = 0x100;

// format must hold exactly one %s and no other conversion; the buffer is the 32 characters
// FormatSize asks for.
void PrintSize(ReportFile& file, const char* format, uint64_t value) {
  char text[32];
  FormatSize(value, text);
  file.Print(format, text);
}

}  // namespace

OVK_LAYOUT(sizeof(OSVERSIONINFOA) == 148);

const char* WindowsName(unsigned major, unsigned minor, unsigned platform) {
  switch (major) {
    case 3: return "Windows NT 3.51";
    case 4:
      // Major version 4 is shared by NT 4.0 and the 9x line, so the platform id has to be tested
      // before minor means anything: 0 gives 95, 10 gives 98, 90 gives ME.
      if (platform != VER_PLATFORM_WIN32_WINDOWS) return "Windows NT 4.0";
      if (minor < 10) return "Windows 95";
      if (minor >= 90) return "Windows ME";
      return "Windows 98";
    case 5:
      if (minor == 0) return "Windows 2000";
      if (minor == 1) return "Windows XP";
      return "Windows";
    default: return "Windows";
  }
}

void WriteHeader(ReportFile& file) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  file.Write(ProgramPath());
  file.Write("\nCMD Line: ");
  file.Write(GetCommandLineA());
  file.Print("\n%d.%d.%d %d:%d:%d.%d\n\n", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

void WriteSystemSection(ReportFile& file) {
  OSVERSIONINFOA version{};
  // GetVersionExA tells the record's form by this size and fails if it is not set beforehand.
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version)) {
    file.Print("OS details:\n   Version: %d.%d.%d\n", static_cast<int>(version.dwMajorVersion),
               static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber));
    file.Print("   OS type=%s %s\n", WindowsName(version.dwMajorVersion, version.dwMinorVersion, version.dwPlatformId),
               version.szCSDVersion);
  }
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  file.Print("Processor details:\n   number of processors: %d\n   processor type: %d\n",
             static_cast<int>(info.dwNumberOfProcessors), static_cast<int>(info.dwProcessorType));
  file.Print("   processor level: %d\n   processor revision: %04x\n", info.wProcessorLevel, info.wProcessorRevision);
  const char* name = GetProcessorName(info.wProcessorLevel, info.wProcessorRevision);
  if (*name) file.Print("   %s\n", name);
  int mhz = MeasureCpuSpeed(1, kSpeedMilliseconds, kTimeCritical, kRealtimeClass);
  if (mhz != 0) file.Print("   Speed: %d MHz\n", mhz);
  file.Write("\n");
}

void WriteMemorySection(ReportFile& file) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  file.Write("Memory:\n");
  PrintSize(file, "   free: %s\n", status.dwAvailPhys);
  PrintSize(file, "   total: %s\n", status.dwTotalPhys);
  // The page file figure is the part in use, unlike the free and total lines above: 4 GB total
  // with 3 GB available prints "1g".
  PrintSize(file, "   swap: %s\n", status.dwTotalPageFile - status.dwAvailPageFile);
}

void WriteDiskSection(ReportFile& file) {
  file.Write("Disks:\n");
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 32; ++i) {
    // Bit 0 stands for A:, so i = 2 tests bit 2 and builds the root "C:\".
    if (!(drives & (1u << i))) continue;
    char root[4] = {static_cast<char>('A' + i), ':', '\\', '\0'};
    switch (GetDriveTypeA(root)) {
      case DRIVE_FIXED: {
        ULARGE_INTEGER caller{}, total{}, free{};
        // caller receives the space open to this user, which a quota can lower; the line printed
        // uses free, the figure for the whole volume.
        if (GetDiskFreeSpaceExA(root, &caller, &total, &free)) {
          char freeText[32];
          FormatSize(free.QuadPart, freeText);
          // Leaves the line open after the slash for PrintSize to finish, as in "1g512m/4g".
          file.Print("   %s: %s/", root, freeText);
          PrintSize(file, "%s\n", total.QuadPart);
        } else {
          file.Print("   %s: ?????\n", root);
        }
        break;
      }
      case DRIVE_CDROM: file.Print("   %s: CDROM\n", root); break;
      case DRIVE_RAMDISK: file.Print("   %s: RAMDISK\n", root); break;
      case DRIVE_REMOTE: file.Print("   %s: REMOTE DRIVE\n", root); break;
      case DRIVE_REMOVABLE: file.Print("   %s: REMOVABLE DRIVE\n", root); break;
      case DRIVE_NO_ROOT_DIR: file.Print("   %s: MOUNTED VOLUME\n", root); break;
      default: file.Print("   %s: UNKNOWN DISK\n", root); break;
    }
  }
  file.Write("\n");
}

}  // namespace exguard
