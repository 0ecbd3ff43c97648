#pragma once
// The maker's runtime library OVK751RT: the services that the receiver API
// library and the plug-in import at load time (plain C calls, undecorated).
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "ovk_abi.h"

#ifdef OVK751RT_BUILD
#define OVKRT extern "C" __declspec(dllexport)
#else
#define OVKRT extern "C" __declspec(dllimport)
#endif

// A re-entrant lock that lives in the caller's 8 bytes. It holds no pointer or
// handle, so it works inside memory shared between processes: constructed by
// one process and entered by the threads of another.
struct KQThreadExclusion {
  volatile LONG owner;  // thread id of the holder, 0 = free
  LONG depth;           // nested entries of the holder
};
OVK_LAYOUT(sizeof(KQThreadExclusion) == 8);

OVKRT void KQThreadExclusion_Construct(KQThreadExclusion* lock);
OVKRT void KQThreadExclusion_Destruct(KQThreadExclusion* lock, int freeIt);
OVKRT void KQThreadExclusion_Enter(KQThreadExclusion* lock);
OVKRT void KQThreadExclusion_Leave(KQThreadExclusion* lock);

OVKRT void* MemoryAlloc(size_t bytes);
OVKRT void* MemoryReAlloc(void* block, size_t bytes);
OVKRT void* MemoryDuplicate(const void* block, size_t bytes);
OVKRT void MemoryFree(void* block);
OVKRT void MemoryCopy(void* dst, const void* src, size_t bytes);
OVKRT void MemorySet_Byte(void* dst, uint8_t value, size_t bytes);
OVKRT int MemoryCompare(const void* a, const void* b, size_t bytes);
OVKRT void MemoryRead_PIO_Word(uint16_t* dst, const volatile void* port, size_t count);

OVKRT size_t StringLength(const char* s);
OVKRT char* StringCopy(char* dst, const char* src);
OVKRT char* StringDuplicate(const char* s);
OVKRT int StringCompare(const char* a, const char* b);
OVKRT int StringCompareI(const char* a, const char* b);
OVKRT double StringToDouble(const char* s);
