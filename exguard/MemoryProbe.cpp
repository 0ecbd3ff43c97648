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

// The copy itself: the system reads the memory on the process's behalf and
// reports a page it cannot read instead of raising a fault. Some systems
// read a page that was decommitted meanwhile as zeros rather than fail, so
// the range is tested once more after the copy: a copy of memory that is
// gone by then is not taken.
bool CopyOut(uintptr_t address, void* buffer, size_t length) {
  SIZE_T copied = 0;
  uintptr_t first = 0, last = 0;
  return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), buffer, length, &copied) &&
         copied == length && ReadableRun(address, address + length - 1, first, last);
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

bool RangeProbe::Read(uintptr_t address, void* buffer, size_t length) {
  if (length == 0) return true;
  if (copyLength_ != 0 && address >= copyStart_ && address - copyStart_ <= copyLength_ &&
      length <= copyLength_ - (address - copyStart_)) {
    std::memcpy(buffer, copy_ + (address - copyStart_), length);
    return true;
  }
  if (!IsReadable(address, length)) return false;
  if (length > kCopyBlock) return CopyOut(address, buffer, length);
  // The block starts up to half a block below address (a back-scan reads
  // downwards) and stays inside the readable run the test found.
  uintptr_t start = address & ~uintptr_t{kCopyBlock / 2 - 1};
  if (start < first_ || address - start + length > kCopyBlock) start = address;
  const size_t block = last_ - start < kCopyBlock - 1 ? last_ - start + 1 : kCopyBlock;
  copyLength_ = 0;
  if (!CopyOut(start, copy_, block)) {
    // Memory changed since the test: what was found readable no longer
    // holds, and a smaller read may still succeed.
    first_ = 1;
    last_ = 0;
    return CopyOut(address, buffer, length);
  }
  copyStart_ = start;
  copyLength_ = block;
  std::memcpy(buffer, copy_ + (address - start), length);
  return true;
}

bool ReadMemory(uintptr_t address, void* buffer, size_t length) {
  return length == 0 || (IsReadable(address, length) && CopyOut(address, buffer, length));
}

bool ReadPointer(uintptr_t address, uintptr_t& value) { return ReadMemory(address, &value, sizeof value); }

}  // namespace exguard
