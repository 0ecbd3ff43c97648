#pragma once
// Reads of the faulting process's memory. Another thread may free any page
// between a test and a read, so nothing is read in place: every read tests
// the range and then copies it with a read that fails rather than faults,
// and the report describes the copy.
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
  // ReadMemory through this probe's tests and through a copy of the block
  // around address: a listing decodes hundreds of overlapping instructions,
  // and copying each block once keeps that to a few reads.
  bool Read(uintptr_t address, void* buffer, size_t length);

 private:
  static constexpr size_t kCopyBlock = 512;

  // A run of readable memory found by an earlier test; last is inclusive.
  uintptr_t first_ = 1, last_ = 0;
  // The copied block: copyLength_ bytes from copyStart_.
  uintptr_t copyStart_ = 0;
  size_t copyLength_ = 0;
  unsigned char copy_[kCopyBlock];
};

// The allocation base of the region holding address; 0 when none.
uintptr_t AllocationBase(uintptr_t address);

// True when address lies in committed memory that may be executed.
bool IsExecutable(uintptr_t address);

// The end of the allocation holding address (for a stack pointer: the top of
// that thread's stack); 0 when address lies in no allocation.
uintptr_t AllocationEnd(uintptr_t address);

// Copies [address, address + length) into buffer: false, with buffer's
// contents undefined, when any byte is not readable or vanished meanwhile.
bool ReadMemory(uintptr_t address, void* buffer, size_t length);

// Reads a pointer-sized word; false when unreadable.
bool ReadPointer(uintptr_t address, uintptr_t& value);

}  // namespace exguard
