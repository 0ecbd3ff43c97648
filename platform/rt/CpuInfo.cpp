// The processor timer: the performance counter, whose rate the record gives.
#include "ovk751rt.h"

namespace {

KQCPUInfo ReadCpuInfo() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return KQCPUInfo{static_cast<uint64_t>(f.QuadPart)};
}

}  // namespace

const KQCPUInfo* _CPU() {
  static const KQCPUInfo info = ReadCpuInfo();
  return &info;
}

uint64_t KQCPUInfo_GetTimer() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<uint64_t>(t.QuadPart);
}
