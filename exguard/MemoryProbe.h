#pragma once
// Readability tests before every read of the faulting process's memory.
#include <cstddef>
#include <cstdint>

namespace exguard {

// True when every byte of [address, address + length) is committed and
// readable (no guard page).
bool IsReadable(uintptr_t address, size_t length);

// The same for count elements of size bytes each; a count whose byte size
// exceeds the address space (a corrupt table) is not readable.
bool IsReadableArray(uintptr_t address, uint64_t count, size_t size);

// The same tests over a range of memory: one query per memory region rather
// than one per test. Memory can change while the report is written, so a
// probe serves one dump or one listing only.
class RangeProbe {
 public:
  bool IsReadable(uintptr_t address, size_t length);

 private:
  // A run of readable memory found by an earlier test; last is inclusive.
  uintptr_t first_ = 1, last_ = 0;
};

// The allocation base of the region holding address; 0 when none.
uintptr_t AllocationBase(uintptr_t address);

// True when address lies in committed memory that may be executed.
bool IsExecutable(uintptr_t address);

// The end of the allocation holding address (for a stack pointer: the top of
// that thread's stack); 0 when address lies in no allocation.
uintptr_t AllocationEnd(uintptr_t address);

// Reads a pointer-sized word after testing it; false when unreadable.
bool ReadPointer(uintptr_t address, uintptr_t& value);

}  // namespace exguard
