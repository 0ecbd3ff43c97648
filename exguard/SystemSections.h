#pragma once
// The first sections of the report: header, system, memory, disks, modules.
#include "ReportFile.h"

namespace exguard {

// The Windows name for a version record's major and minor version and
// platform id.
const char* WindowsName(unsigned major, unsigned minor, unsigned platform);

void WriteHeader(ReportFile& file);
void WriteSystemSection(ReportFile& file);
void WriteMemorySection(ReportFile& file);
void WriteDiskSection(ReportFile& file);
void WriteModuleSection(ReportFile& file);

}  // namespace exguard
