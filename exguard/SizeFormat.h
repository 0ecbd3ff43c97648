#pragma once
#include <cstdint>

namespace exguard {

// Writes the decimal digits of value (no terminator) and returns their
// count; 0 writes nothing.
int FormatDecimal(uint32_t value, char* text);

// A byte count as gigabytes, megabytes, kilobytes and bytes, each non-zero
// part followed by "g", "m", "k" (bytes without a letter): 1536 -> "1k512",
// 0 -> "0". text needs 32 characters.
void FormatSize(uint64_t value, char* text);

}  // namespace exguard
