#pragma once
// What the address description needs of a module's file image: its sections,
// its COFF symbol table and its COFF debug information.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace exguard {

struct PeImage {
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool valid = false;  // "MZ" and "PE\0\0" found
  const IMAGE_SECTION_HEADER* sections = nullptr;
  unsigned sectionCount = 0;
  uint32_t symbolTable = 0;  // file offset, 0 for none
  uint32_t symbolCount = 0;
  uint32_t coffDebug = 0;  // file offset of the COFF debug header, 0 for none

  // True when [offset, offset + length) lies in the file.
  bool Holds(uint64_t offset, uint64_t length) const { return offset + length <= size && offset + length >= offset; }
};

// Parses a mapped file image; a field that would lie outside the file ends
// the parse, keeping what was found.
PeImage ParsePeImage(const unsigned char* data, size_t size);

// The section whose name matches on its first 8 characters, any case.
const IMAGE_SECTION_HEADER* FindSection(const PeImage& image, const char* name);

}  // namespace exguard
