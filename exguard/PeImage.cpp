/*
 * Extracts the section table, the COFF symbol table position and the COFF debug offset from a PE
 * image laid out as on disk. ParsePeImage goes from the DOS header to the PE headers, then to the
 * sections, then to the debug directory, whose address is turned into a file offset with the help
 * of the sections. Offsets are checked through Holds before a read, and the section pointer leads
 * into data, which must outlive the result.
 */
#include "PeImage.h"

#include <cstring>

namespace exguard {
namespace {

constexpr uint32_t kDebugEntrySize = 28;

template <typename T>
bool Read(const PeImage& image, uint64_t offset, T& value) {
  if (!image.Holds(offset, sizeof(T))) return false;
  std::memcpy(&value, image.data + offset, sizeof(T));
  return true;
}

// The debug directory's file position: in ".debug" when that section starts
// at it, else in ".rdata".
bool DebugDirectoryPosition(const PeImage& image, uint32_t address, uint32_t& position) {
  if (const IMAGE_SECTION_HEADER* debug = FindSection(image, ".debug"); debug && debug->VirtualAddress == address) {
    position = debug->PointerToRawData;
    return true;
  }
  if (const IMAGE_SECTION_HEADER* rdata = FindSection(image, ".rdata")) {
    // Turns the address into a file offset: 0x5040 in a section at 0x5000 with raw data at 0x3200
    // gives 0x3240.
    position = rdata->PointerToRawData + address - rdata->VirtualAddress;
    return true;
  }
  return false;
}

void FindCoffDebug(PeImage& image, const IMAGE_DATA_DIRECTORY& directory) {
  uint32_t position = 0;
  if (directory.VirtualAddress == 0 || !DebugDirectoryPosition(image, directory.VirtualAddress, position)) return;
  for (uint32_t i = 0; i < directory.Size / kDebugEntrySize; ++i) {
    IMAGE_DEBUG_DIRECTORY entry;
    if (!Read(image, uint64_t{position} + uint64_t{i} * kDebugEntrySize, entry)) return;
    if (entry.Type == IMAGE_DEBUG_TYPE_COFF) {
      image.coffDebug = entry.PointerToRawData;
      return;
    }
  }
}

}  // namespace

PeImage ParsePeImage(const unsigned char* data, size_t size) {
  PeImage image;
  image.data = data;
  image.size = size;
  IMAGE_DOS_HEADER dos;
  if (!Read(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return image;
  // e_lfanew is signed; through uint32_t a value of -1 becomes 4294967295, which Holds refuses in
  // any smaller file.
  uint64_t pe = static_cast<uint32_t>(dos.e_lfanew);
  DWORD signature = 0;
  IMAGE_FILE_HEADER header;
  if (!Read(image, pe, signature) || signature != IMAGE_NT_SIGNATURE || !Read(image, pe + 4, header)) return image;
  image.valid = true;
  image.symbolTable = header.PointerToSymbolTable;
  image.symbolCount = header.PointerToSymbolTable ? header.NumberOfSymbols : 0;
  uint64_t optional = pe + 4 + sizeof header;
  uint64_t sections = optional + header.SizeOfOptionalHeader;
  // The table is taken whole or not at all; otherwise sectionCount stays 0 and FindSection returns
  // null.
  if (image.Holds(sections, uint64_t{header.NumberOfSections} * sizeof(IMAGE_SECTION_HEADER))) {
    image.sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(data + sections);
    image.sectionCount = header.NumberOfSections;
  }
  // The data directories sit at different places in 32- and 64-bit images.
  WORD magic = 0;
  if (!Read(image, optional, magic)) return image;
  uint64_t directories =
      optional + (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                                         : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
  IMAGE_DATA_DIRECTORY debug;
  // Has to follow the section table, since the directory's file position is found through it.
  if (Read(image, directories + IMAGE_DIRECTORY_ENTRY_DEBUG * sizeof debug, debug)) FindCoffDebug(image, debug);
  return image;
}

const IMAGE_SECTION_HEADER* FindSection(const PeImage& image, const char* name) {
  for (unsigned i = 0; i < image.sectionCount; ++i) {
    // A name of 8 characters has no terminator, so the comparison stops there.
    if (_strnicmp(reinterpret_cast<const char*>(image.sections[i].Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
      return &image.sections[i];
  }
  return nullptr;
}

}  // namespace exguard
