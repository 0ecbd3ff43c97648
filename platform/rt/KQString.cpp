// The runtime's growing text object.
#include <algorithm>
#include <cstring>

#include "ovk751rt.h"

namespace {

// Empty strings share this text until they first grow; nothing writes to it
// because every write goes through Reserve first.
char kEmpty[1] = "";

// Room for n characters and the terminator.
void Reserve(KQString* s, uint32_t n) {
  // The capacity counts the terminator, so n must stay below it: a block of 16 holds 15
  // characters, and a request for 16 grows it to 32.
  if (n < s->capacity) return;
  uint32_t capacity = std::max<uint32_t>(16, s->capacity);
  while (capacity <= n) capacity *= 2;
  char* text = static_cast<char*>(MemoryAlloc(capacity));
  std::memcpy(text, s->text, s->length + 1);
  // Capacity 0 marks the shared empty text, which was never allocated and must not be freed.
  if (s->capacity) MemoryFree(s->text);
  s->text = text;
  s->capacity = capacity;
}

KQString* Append(KQString* s, const char* text, size_t n) {
  Reserve(s, s->length + static_cast<uint32_t>(n));
  std::memmove(s->text + s->length, text, n);  // text may be s's own
  s->length += static_cast<uint32_t>(n);
  s->text[s->length] = '\0';
  return s;
}

// Digits are produced lowest first and then reversed, so the padding zeros appended after them end
// up in front. The sign is not counted in minDigits: -5 with 3 digits becomes "-005".
KQString* AppendUnsigned(KQString* s, uint64_t magnitude, bool negative, int32_t base, int32_t minDigits) {
  const unsigned radix = base == 16 ? 16 : 10;
  char digits[64];
  int n = 0;
  // The body runs at least once, so zero gives "0" even when minDigits is 0.
  do {
    digits[n++] = "0123456789ABCDEF"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude);
  const int width = std::clamp(minDigits, 0, 64);
  while (n < width) digits[n++] = '0';
  if (negative) KQString_Add_Character(s, '-');
  std::reverse(digits, digits + n);
  return Append(s, digits, n);
}

}  // namespace

KQString* KQString_Construct(KQString* s) {
  if (!s) s = static_cast<KQString*>(MemoryAlloc(sizeof(KQString)));
  s->text = kEmpty;
  s->length = 0;
  s->capacity = 0;
  return s;
}

void KQString_Destruct(KQString* s, int freeIt) {
  if (!s) return;
  if (s->capacity) MemoryFree(s->text);
  // Going back to the shared empty text leaves an object that is not freed usable, and a second
  // call harmless.
  KQString_Construct(s);
  if (freeIt) MemoryFree(s);
}

KQString* KQString_Set_String(KQString* s, const char* text) {
  // This case must come before the truncation below, which would overwrite the start of the
  // source. With "hello" and a pointer to its third character, the result is "llo" with length 3.
  if (text && text >= s->text && text <= s->text + s->length) {
    // A tail of its own text: move it to the front.
    const size_t n = std::strlen(text);
    // With capacity 0 the text is the shared one, already empty, and must not be written.
    if (s->capacity) std::memmove(s->text, text, n + 1);
    s->length = static_cast<uint32_t>(n);
    return s;
  }
  // A null text adds nothing after this, so it simply empties the string.
  KQString_Truncate(s, 0);
  return KQString_Add_String(s, text);
}

KQString* KQString_Set_KQString(KQString* s, const KQString* other) {
  // Without this test, setting a string to itself would truncate the source before it is copied.
  if (other == s) return s;
  KQString_Truncate(s, 0);
  return other ? Append(s, other->text, other->length) : s;
}

KQString* KQString_Add_String(KQString* s, const char* text) { return text ? Append(s, text, std::strlen(text)) : s; }

KQString* KQString_Add_Character(KQString* s, char c) { return Append(s, &c, 1); }

KQString* KQString_Add_KQString(KQString* s, const KQString* other) {
  return other ? Append(s, other->text, other->length) : s;
}

KQString* KQString_Add_Integer(KQString* s, int32_t value, int32_t base, int32_t minDigits) {
  // Hexadecimal shows the bit pattern without a sign. The 32-bit cast stops sign extension, so -1
  // gives FFFFFFFF and not sixteen digits.
  if (base == 16) return AppendUnsigned(s, static_cast<uint32_t>(value), false, base, minDigits);
  const bool negative = value < 0;
  // Widening before negating lets the lowest value, -2147483648, yield its magnitude 2147483648.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : value;
  return AppendUnsigned(s, magnitude, negative, base, minDigits);
}

KQString* KQString_Add_Integer64(KQString* s, int64_t value, int32_t base, int32_t minDigits) {
  if (base == 16) return AppendUnsigned(s, static_cast<uint64_t>(value), false, base, minDigits);
  const bool negative = value < 0;
  // The subtraction is unsigned because negating the lowest int64_t would overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return AppendUnsigned(s, magnitude, negative, base, minDigits);
}

// This only ever shortens; a larger length changes nothing. The block is kept for later growth.
KQString* KQString_Truncate(KQString* s, uint32_t length) {
  if (length < s->length) {
    s->length = length;
    s->text[length] = '\0';  // shorter than a non-empty text: its own block
  }
  return s;
}

// Both ends are inclusive: deleting 1 to 2 from "abcdef" moves "def" and its terminator, 4 bytes,
// and leaves "adef".
KQString* KQString_Delete_Range(KQString* s, uint32_t first, uint32_t last) {
  // An empty string always returns here, so length - 1 below cannot wrap.
  if (first >= s->length || last < first) return s;
  last = std::min(last, s->length - 1);
  std::memmove(s->text + first, s->text + last + 1, s->length - last);  // with the terminator
  s->length -= last - first + 1;
  return s;
}

KQString* KQString_Delete_Character(KQString* s, uint32_t index) { return KQString_Delete_Range(s, index, index); }

KQString* KQString_Insert_Character(KQString* s, uint32_t index, char c) {
  // An index past the end appends.
  index = std::min(index, s->length);
  Reserve(s, s->length + 1);
  std::memmove(s->text + index + 1, s->text + index, s->length - index + 1);
  s->text[index] = c;
  ++s->length;
  return s;
}

// Returns 1 only when a string value was read and stored; on the other paths s stays unchanged.
// Variables in a REG_EXPAND_SZ value are left unexpanded.
int KQString_Set_FromRegistry(KQString* s, HKEY root, const char* key, const char* valueName) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return 0;
  DWORD type = 0, bytes = 0;
  LONG r = RegQueryValueExA(k, valueName, nullptr, &type, nullptr, &bytes);
  int done = 0;
  if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // The stored value need not end in a terminator; read into a block one
    // byte larger and cut at the first zero.
    char* buffer = static_cast<char*>(MemoryAlloc(bytes + 1));
    // Here bytes passes in the room and returns the size read. A value that grew since the size
    // query no longer fits, so the call fails and the result is 0.
    if (buffer &&
        RegQueryValueExA(k, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS) {
      buffer[bytes] = '\0';
      KQString_Set_String(s, buffer);
      done = 1;
    }
    MemoryFree(buffer);
  }
  RegCloseKey(k);
  return done;
}
