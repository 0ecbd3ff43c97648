/*
 * Writes a hex and text dump of a memory range in aligned rows of 32 bytes, highest row first. A
 * first pass looks for one readable row, and without one nothing is written, not even the heading.
 * Both passes share one RangeProbe, and a row that cannot be read shows dashes.
 */
#include <cstdint>

#include "FaultSections.h"
#include "MemoryProbe.h"

namespace exguard {
namespace {

constexpr uintptr_t kRow = 32;

void WriteRow(ReportFile& file, const unsigned char* bytes) {
  for (uintptr_t i = 0; i < kRow; ++i) {
    // Bytes 0 to 15 come out as 00010203-04050607 08090a0b-0c0d0e0f.
    if (i % 8 == 4) file.Write("-");
    else if (i % 8 == 0 && i != 0) file.Write(" ");
    file.Print("%02x", bytes[i]);
  }
  char text[kRow + 3] = {' ', ' '};
  for (uintptr_t i = 0; i < kRow; ++i) {
    unsigned char b = bytes[i];
    text[2 + i] = b < 32 ? '.' : b >= 128 ? '\'' : static_cast<char>(b);
  }
  text[kRow + 2] = '\0';
  file.Write(text);
}

}  // namespace

void WriteMemoryDump(ReportFile& file, const char* name, uintptr_t start, size_t length) {
  // The last row holds start + length + 1; near the top of the address space
  // that sum would wrap, so it stops at the highest address instead.
  uintptr_t end = start + length + 1;
  if (end < start) end = UINTPTR_MAX;
  uintptr_t first = start & ~(kRow - 1);
  // Start 0x1010 with length 0x20 gives end 0x1031, so rows 0x1000 and 0x1020 are shown.
  uintptr_t last = end & ~(kRow - 1);
  RangeProbe probe;
  bool any = false;
  for (uintptr_t row = first;; row += kRow) {
    if (probe.IsReadable(row, kRow)) {
      any = true;
      break;
    }
    // Tested for equality after the row is handled: when last is the top row of the address space,
    // row += kRow would wrap to 0 and a less-or-equal test would never end.
    if (row == last) break;
  }
  if (!any) return;
  uintptr_t shownEnd = start + length < start ? UINTPTR_MAX : start + length;
  file.Print("\nDumping %s [", name);
  file.PointerLower(start);
  file.Write(" - ");
  file.PointerLower(shownEnd);
  file.Write("]:\n Address  ");
  for (int column = 0; column < 32; column += 4) file.Print("   %02x    ", column);
  for (uintptr_t row = last;; row -= kRow) {
    file.Write("\n");
    file.PointerLower(row);
    file.Write(": ");
    unsigned char bytes[kRow];
    if (probe.Read(row, bytes, kRow)) WriteRow(file, bytes);
    else
      file.Write(
          "-------- -------- -------- -------- -------- -------- -------- --------  "
          "--------------------------------");
    if (row == first) break;
  }
  file.Write("\n");
}

}  // namespace exguard
