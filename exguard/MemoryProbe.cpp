#include "MemoryProbe.h"

#include <windows.h>

#include <cstring>

namespace exguard {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Walks the regions from address on; true when [address, last] is readable,
// with the readable run found in [runFirst, runLast].
bool ReadableRun(uintptr_t address, uintptr_t last, uintptr_t& runFirst, uintptr_t& runLast) {
  uintptr_t p = address;
  for (;;) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<const void*>(p), &info, sizeof info) == 0) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & kReadable))
      return false;
    if (p == address) runFirst = reinterpret_cast<uintptr_t>(info.BaseAddress);
    uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (end == 0 || end > last) {  // end == 0: region reaches the top
      runLast = end - 1;
      return true;
    }
    p = end;
  }
}

}  // namespace

bool IsReadable(uintptr_t address, size_t length) { return RangeProbe().IsReadable(address, length); }

bool RangeProbe::IsReadable(uintptr_t address, size_t length) {
  if (length == 0) return true;
  uintptr_t last = address + length - 1;
  if (last < address) return false;
  if (first_ <= address && last <= last_) return true;
  uintptr_t first = 0, runLast = 0;
  if (!ReadableRun(address, last, first, runLast)) return false;
  first_ = first;
  last_ = runLast;
  return true;
}

bool IsReadableArray(uintptr_t address, uint64_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return false;
  return IsReadable(address, static_cast<size_t>(count * size));
}

uintptr_t AllocationBase(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return 0;
  return reinterpret_cast<uintptr_t>(info.AllocationBase);
}

bool IsExecutable(uintptr_t address) {
  constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return false;
  return info.State == MEM_COMMIT && (info.Protect & kExecutable) && !(info.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

uintptr_t AllocationEnd(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0 || !info.AllocationBase) return 0;
  const void* base = info.AllocationBase;
  uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  while (end != 0 && VirtualQuery(reinterpret_cast<const void*>(end), &info, sizeof info) != 0 &&
         info.AllocationBase == base)
    end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  return end;
}

bool ReadPointer(uintptr_t address, uintptr_t& value) {
  if (!IsReadable(address, sizeof value)) return false;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
  return true;
}

}  // namespace exguard
