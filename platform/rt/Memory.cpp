/*
 * Allocates, resizes and frees blocks on the process heap, and copies, fills and compares raw
 * memory. Requests for zero bytes ask for one, and new blocks are not cleared.
 */
#include <algorithm>
#include <cstring>

#include "ovk751rt.h"

void* MemoryAlloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1); }

void* MemoryReAlloc(void* block, size_t bytes) {
  if (!block) return MemoryAlloc(bytes);
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes ? bytes : 1);
}

// A null source still yields a block, with its contents left unset.
void* MemoryDuplicate(const void* block, size_t bytes) {
  void* copy = MemoryAlloc(bytes);
  if (copy && block) std::memcpy(copy, block, bytes);
  return copy;
}

void MemoryFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void MemoryCopy(void* dst, const void* src, size_t bytes) { std::memmove(dst, src, bytes); }

void MemorySet_Byte(void* dst, uint8_t value, size_t bytes) { std::memset(dst, value, bytes); }

// count is in 16-bit elements, not bytes: a count of 4 fills 8 bytes.
void MemorySet_Word(void* dst, uint16_t value, size_t count) { std::fill_n(static_cast<uint16_t*>(dst), count, value); }

void MemorySet_DWord(void* dst, uint32_t value, size_t count) {
  std::fill_n(static_cast<uint32_t*>(dst), count, value);
}

int MemoryCompare(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes); }

// A port register is 32 bits wide; each read yields the next 16-bit word.
void MemoryRead_PIO_Word(uint16_t* dst, const volatile void* port, size_t count) {
  // volatile forces a fresh read on each pass; the address stays put while dst advances.
  auto reg = static_cast<const volatile uint32_t*>(port);
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint16_t>(*reg);
}
