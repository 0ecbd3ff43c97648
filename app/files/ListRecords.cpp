/*
 * Prepares list records in memory: new ones are zeroed, loaded ones get their texts terminated,
 * and a channel's priority is packed into its flags.
 */
#include "ListRecords.h"

#include <cstring>

void InitMemoryRecord(TMemoryRecord& r) {
  std::memset(&r, 0, sizeof r);
  r.Bandwidth = 15000;
}

void InitAutoStepRecord(TAutoStepRecord& r) { std::memset(&r, 0, sizeof r); }

void InitExclusionRecord(TExclusionRecord& r) { std::memset(&r, 0, sizeof r); }

void InitRangeRecord(TRangeRecord& r) { std::memset(&r, 0, sizeof r); }

namespace {

template <size_t N>
void TerminateText(char (&field)[N]) {
  // Gives up the last byte: a 12-byte field keeps at most 11 characters.
  field[N - 1] = '\0';
}

}  // namespace

void TerminateTexts(TMemoryRecord& r) {
  TerminateText(r.Callsign);
  TerminateText(r.Comment);
}

void TerminateTexts(TAutoStepRecord& r) { TerminateText(r.Description); }

void TerminateTexts(TRangeRecord& r) { TerminateText(r.Description); }

int MemoryPriority(const TMemoryRecord& r) {
  const int p = static_cast<int>((r.Flags & MEMORY_PRIORITY_MASK) >> MEMORY_PRIORITY_SHIFT);
  return p == 0 ? 5 : p;
}

void SetMemoryPriority(TMemoryRecord& r, int priority) {
  // Replaces only the priority bits and keeps the other flags; priority 3 becomes 0x60000000.
  r.Flags = (r.Flags & ~MEMORY_PRIORITY_MASK) |
            ((static_cast<uint32_t>(priority) << MEMORY_PRIORITY_SHIFT) & MEMORY_PRIORITY_MASK);
}
