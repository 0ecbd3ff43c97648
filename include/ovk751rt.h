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
// count 16-bit or 32-bit values, not bytes.
OVKRT void MemorySet_Word(void* dst, uint16_t value, size_t count);
OVKRT void MemorySet_DWord(void* dst, uint32_t value, size_t count);
OVKRT int MemoryCompare(const void* a, const void* b, size_t bytes);
OVKRT void MemoryRead_PIO_Word(uint16_t* dst, const volatile void* port, size_t count);

OVKRT size_t StringLength(const char* s);
OVKRT char* StringCopy(char* dst, const char* src);
OVKRT char* StringDuplicate(const char* s);
OVKRT int StringCompare(const char* a, const char* b);
OVKRT int StringCompareI(const char* a, const char* b);
// Leading blanks, a sign, digits with '.' or the thread locale's decimal
// separator, an exponent; stops at the first character that does not fit.
// Text without digits gives 0.
OVKRT double StringToDouble(const char* s);

// A growing text. text is never null ("" when empty) and always
// zero-terminated; length excludes the terminator. Operations that name
// positions clamp them to the text, so no call writes outside it.
struct KQString {
  char* text;
  uint32_t length;
  uint32_t capacity;  // bytes allocated for text, 0 while it is the shared ""
};

// Builds in the caller's storage, or in a new block when s is null.
OVKRT KQString* KQString_Construct(KQString* s);
// Frees the text, and the object itself when freeIt is non-zero.
OVKRT void KQString_Destruct(KQString* s, int freeIt);
OVKRT KQString* KQString_Set_String(KQString* s, const char* text);
OVKRT KQString* KQString_Set_KQString(KQString* s, const KQString* other);
OVKRT KQString* KQString_Add_String(KQString* s, const char* text);
OVKRT KQString* KQString_Add_Character(KQString* s, char c);
OVKRT KQString* KQString_Add_KQString(KQString* s, const KQString* other);
// Base 10 (signed) or 16 (upper-case digits, the value's two's complement);
// at least minDigits digits, filled with leading zeros after any sign.
OVKRT KQString* KQString_Add_Integer(KQString* s, int32_t value, int32_t base, int32_t minDigits);
OVKRT KQString* KQString_Add_Integer64(KQString* s, int64_t value, int32_t base, int32_t minDigits);
// Cuts the text to at most length characters.
OVKRT KQString* KQString_Truncate(KQString* s, uint32_t length);
// Removes the characters first .. last (inclusive).
OVKRT KQString* KQString_Delete_Range(KQString* s, uint32_t first, uint32_t last);
OVKRT KQString* KQString_Delete_Character(KQString* s, uint32_t index);
// Inserts c before index; an index beyond the end appends.
OVKRT KQString* KQString_Insert_Character(KQString* s, uint32_t index, char c);
// Sets the text to a string value of the registry (REG_SZ or REG_EXPAND_SZ,
// unexpanded): 1 when read; 0 leaves the text as it was.
OVKRT int KQString_Set_FromRegistry(KQString* s, HKEY root, const char* key, const char* valueName);

// A list of texts, each a copy in a block of its own, so an entry keeps its
// address while others are added or removed. While sorting, entries stand in
// case-insensitive order and a new one goes after its equals.
struct KQStringList {
  char** items;
  int32_t count;
  int32_t capacity;
  int32_t sorting;
};

OVKRT KQStringList* KQStringList_Construct(KQStringList* l);
OVKRT void KQStringList_Destruct(KQStringList* l, int freeIt);
// Adds a copy of text and returns the stored entry.
OVKRT const char* KQStringList_Add_String(KQStringList* l, const char* text);
// Index of the entry equal to text (case counts), -1 = none.
OVKRT int32_t KQStringList_IndexOf(const KQStringList* l, const char* text);
// Replaces entry index with a copy of text and returns the new entry (null for
// an index outside the list); while sorting the entry moves to its place.
OVKRT const char* KQStringList_Replace_Index(KQStringList* l, int32_t index, const char* text);
// Removes entry index; returns index, or -1 when outside the list.
OVKRT int32_t KQStringList_Remove(KQStringList* l, int32_t index);
OVKRT void KQStringList_Clear(KQStringList* l);
// Non-zero sorts the entries now and keeps them sorted; 0 keeps the order.
OVKRT void KQStringList_Sorting(KQStringList* l, int sorting);
OVKRT int32_t KQStringList_Count(const KQStringList* l);
// Entry index, or null outside the list.
OVKRT const char* KQStringList_Get(const KQStringList* l, int32_t index);

// Colours are 0x00BBGGRR. Each channel of c times w / t, within 0 .. 255
// (truncating; t = 0 counts as no scaling).
OVKRT uint32_t ColorPonderate(uint32_t c, int32_t w, int32_t t);
// The colour i / n of the way from a to b per channel (truncating; i is kept
// within 0 .. n); a when n is 0.
OVKRT uint32_t ColorInterpolate(uint32_t a, uint32_t b, int32_t n, int32_t i);

// Integer part of log10 x, rounded down, exact at powers of ten. x <= 0 and
// non-finite x give 0, never a trap.
OVKRT int32_t Log10_F80_I32(long double x);
// log10 x; x <= 0 gives the logarithm of the smallest float, +infinity that of
// the largest, so the result is always finite.
OVKRT float Log10_F32_Fxx(float x);
// e^x, within 0 .. the largest float; not-a-number gives 0.
OVKRT float Exp_Float(float x);

// What the runtime knows of the processor; ticksPerSecond is the rate of
// KQCPUInfo_GetTimer.
struct KQCPUInfo {
  uint64_t ticksPerSecond;
};
OVKRT const KQCPUInfo* _CPU();
OVKRT uint64_t KQCPUInfo_GetTimer();
