/*
 * Writes a byte count as the sum of its g, m, k and byte parts, leaving out parts that are zero:
 * 1536 becomes 1k512.
 */
#include "SizeFormat.h"

namespace exguard {

// Digits come out lowest first and are then reversed. No terminator is added, and 0 gives no
// digits, so FormatSize handles 0 itself.
int FormatDecimal(uint32_t value, char* text) {
  char digits[10];
  int n = 0;
  for (; value != 0; value /= 10) digits[n++] = static_cast<char>('0' + value % 10);
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  return n;
}

void FormatSize(uint64_t value, char* text) {
  if (value == 0) {
    text[0] = '0';
    text[1] = '\0';
    return;
  }
  const struct {
    uint64_t part;
    char letter;
  } parts[] = {{value >> 30, 'g'}, {(value >> 20) % 1024, 'm'}, {(value >> 10) % 1024, 'k'}, {value % 1024, '\0'}};
  int n = 0;
  for (const auto& p : parts) {
    if (p.part == 0) continue;
    // Gigabytes need more than 32 bits only from 4 EB on, beyond any disk.
    n += FormatDecimal(static_cast<uint32_t>(p.part), text + n);
    if (p.letter) text[n++] = p.letter;
  }
  text[n] = '\0';
}

}  // namespace exguard
