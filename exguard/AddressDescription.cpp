#include "AddressDescription.h"

#include <windows.h>

#include <cstring>

#include "MemoryProbe.h"

namespace exguard {
namespace {

constexpr WORD kSymbolMapId = 0xAAAA;
constexpr uint32_t kSymbolMapHeader = 32;
constexpr BYTE kClassFile = 103;
constexpr BYTE kClassExternal = 2;
constexpr BYTE kClassStatic = 3;
constexpr WORD kFunctionType = 0x20;
constexpr size_t kLineRecordSize = 6;

// What the description reads of one module: its file's path, the file
// mapped read-only, the image's headers and the module's symbol map.
class ModuleFile {
 public:
  ModuleFile() = default;
  ~ModuleFile() { Close(); }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  // False when the module has no file that can be mapped.
  bool Open(uintptr_t module) {
    base = module;
    if (GetModuleFileNameA(reinterpret_cast<HMODULE>(module), path, MAX_PATH) == 0) return false;
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size) || size.QuadPart == 0) return false;
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping_) return false;
    view_ = static_cast<const unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (!view_) return false;
    image = ParsePeImage(view_, static_cast<size_t>(size.QuadPart));
    hasMap = LoadSymbolMap(module, map);
    return true;
  }
  void Close() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    view_ = nullptr;
    mapping_ = nullptr;
    file_ = INVALID_HANDLE_VALUE;
  }

  uintptr_t base = 0;
  char path[MAX_PATH] = {};
  PeImage image;
  SymbolMap map;
  bool hasMap = false;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const unsigned char* view_ = nullptr;
};

// The modules read during one report, kept until it ends: a report
// describes hundreds of addresses that lie in a handful of modules.
// Allocation bases that have no module file are remembered as such.
constexpr int kMaxCachedModules = 64;
struct CachedModule {
  ModuleFile file;
  bool opened = false;
};
struct ModuleCache {
  CachedModule modules[kMaxCachedModules];
  int count = 0;
  int users = 0;
} g_cache;

// The module read for this description: from the report's cache, or into
// fresh when there is none (or it is full); nullptr when it has no file.
const ModuleFile* ReadModule(uintptr_t module, ModuleFile& fresh) {
  if (g_cache.users > 0) {
    for (int i = 0; i < g_cache.count; ++i)
      if (g_cache.modules[i].file.base == module) return g_cache.modules[i].opened ? &g_cache.modules[i].file : nullptr;
    if (g_cache.count < kMaxCachedModules) {
      CachedModule& entry = g_cache.modules[g_cache.count++];
      entry.opened = entry.file.Open(module);
      if (!entry.opened) entry.file.Close();
      return entry.opened ? &entry.file : nullptr;
    }
  }
  return fresh.Open(module) ? &fresh : nullptr;
}

bool ReadSymbol(const PeImage& image, uint32_t index, IMAGE_SYMBOL& symbol) {
  uint64_t at = uint64_t{image.symbolTable} + uint64_t{index} * IMAGE_SIZEOF_SYMBOL;
  if (!image.Holds(at, IMAGE_SIZEOF_SYMBOL)) return false;
  std::memcpy(&symbol, image.data + at, IMAGE_SIZEOF_SYMBOL);
  return true;
}

// The source file name kept in the auxiliary records of a ".file" symbol.
void PrintFileName(ReportFile& file, const PeImage& image, uint32_t index, unsigned auxCount) {
  uint64_t at = uint64_t{image.symbolTable} + uint64_t{index + 1} * IMAGE_SIZEOF_SYMBOL;
  uint64_t length = uint64_t{auxCount} * IMAGE_SIZEOF_SYMBOL;
  if (!image.Holds(at, length)) return;
  const char* name = reinterpret_cast<const char*>(image.data + at);
  file.Print("%.*s", static_cast<int>(strnlen(name, length)), name);
}

bool IsSectionSymbol(const IMAGE_SYMBOL& symbol) {
  const char* name = reinterpret_cast<const char*>(symbol.N.ShortName);
  if (symbol.N.Name.Short == 0) return false;
  return _strnicmp(name, ".text", 5) == 0 || _strnicmp(name, "CODE", IMAGE_SIZEOF_SHORT_NAME) == 0;
}

uint32_t TextSectionAddress(const PeImage& image) {
  const IMAGE_SECTION_HEADER* text = FindSection(image, ".text");
  return text ? text->VirtualAddress : 0;
}

// What the description needs of a module as it is loaded: the size of its
// image and its export directory, copied from its headers.
struct LoadedImage {
  uint32_t size = 0;
  IMAGE_DATA_DIRECTORY exports{};

  // True when [offset, offset + length) lies inside the image.
  bool Holds(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
};

bool ReadLoadedImage(uintptr_t module, LoadedImage& image) {
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS nt;
  if (!ReadMemory(module, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !ReadMemory(module + static_cast<uint32_t>(dos.e_lfanew), &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE)
    return false;
  image.size = nt.OptionalHeader.SizeOfImage;
  image.exports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  return true;
}

// Export names this long and longer are taken as corrupt.
constexpr size_t kMaxExportName = 1024;

// Copies the name at rva into name (size bytes, kMaxExportName + 1 at most):
// false when it does not end, readable, inside the image and the bound.
bool ReadName(uintptr_t module, const LoadedImage& image, uint32_t rva, char* name, size_t size) {
  if (!image.Holds(rva, 1)) return false;
  const size_t room = image.size - rva < size ? image.size - rva : size;
  // Page by page: a short name may end just before memory that cannot be read.
  constexpr uintptr_t kPage = 4096;
  for (size_t done = 0; done < room;) {
    const uintptr_t at = module + rva + done;
    size_t chunk = kPage - (at & (kPage - 1));
    if (chunk > room - done) chunk = room - done;
    if (!ReadMemory(at, name + done, chunk)) return false;
    if (std::memchr(name + done, 0, chunk)) return true;
    done += chunk;
  }
  return false;
}

}  // namespace

void PrintCoffSymbolName(ReportFile& file, const PeImage& image, const IMAGE_SYMBOL& symbol) {
  if (symbol.N.Name.Short != 0) {
    file.Print("%8.8s ", reinterpret_cast<const char*>(symbol.N.ShortName));
    return;
  }
  uint64_t strings = uint64_t{image.symbolTable} + uint64_t{image.symbolCount} * IMAGE_SIZEOF_SYMBOL;
  uint64_t at = strings + symbol.N.Name.Long;
  if (!image.Holds(at, 1)) return;
  const char* name = reinterpret_cast<const char*>(image.data + at);
  file.Print("%.*s ", static_cast<int>(strnlen(name, image.size - at)), name);
}

void PrintCoffSymbols(ReportFile& file, const PeImage& image, uint32_t offset) {
  bool haveFile = false, fileFound = false, functionFound = false;
  uint32_t fileIndex = 0, foundFileIndex = 0;
  unsigned fileAux = 0, foundFileAux = 0;
  IMAGE_SYMBOL function{};
  IMAGE_SYMBOL symbol;
  for (uint32_t i = 0; i < image.symbolCount && ReadSymbol(image, i, symbol); i += 1 + symbol.NumberOfAuxSymbols) {
    if (symbol.StorageClass == kClassFile) {
      haveFile = true;
      fileIndex = i;
      fileAux = symbol.NumberOfAuxSymbols;
    } else if (IsSectionSymbol(symbol) && symbol.NumberOfAuxSymbols > 0) {
      IMAGE_SYMBOL aux;
      uint32_t length = 0;
      if (ReadSymbol(image, i + 1, aux)) std::memcpy(&length, &aux, sizeof length);
      if (haveFile && symbol.Value <= offset && uint64_t{symbol.Value} + length >= offset) {
        fileFound = true;
        foundFileIndex = fileIndex;
        foundFileAux = fileAux;
      }
    } else if ((symbol.Type & 0x30) == kFunctionType &&
               (symbol.StorageClass == kClassExternal || symbol.StorageClass == kClassStatic) && symbol.Value > 0 &&
               symbol.Value <= offset && (!functionFound || symbol.Value > function.Value)) {
      functionFound = true;
      function = symbol;
    }
  }
  // Without a covering section symbol there is no file to name, and without
  // a function symbol no function: those parts are left out.
  if (fileFound) {
    file.Write("file: ");
    PrintFileName(file, image, foundFileIndex, foundFileAux);
    file.Write(" ");
  }
  if (functionFound) {
    file.Write("fnc: ");
    PrintCoffSymbolName(file, image, function);
  }
}

void PrintCoffLineNumber(ReportFile& file, const PeImage& image, uint32_t offset) {
  IMAGE_COFF_SYMBOLS_HEADER header;
  if (!image.Holds(image.coffDebug, sizeof header)) return;
  std::memcpy(&header, image.data + image.coffDebug, sizeof header);
  uint64_t first = uint64_t{image.coffDebug} + header.LvaToFirstLinenumber;
  uint32_t bestAddress = 0;
  unsigned bestLine = 0;
  for (uint32_t i = 0; i < header.NumberOfLinenumbers; ++i) {
    uint64_t at = first + uint64_t{i} * kLineRecordSize;
    if (!image.Holds(at, kLineRecordSize)) break;
    uint32_t address = 0;
    uint16_t line = 0;
    std::memcpy(&address, image.data + at, 4);
    std::memcpy(&line, image.data + at + 4, 2);
    if (line != 0 && address <= offset && address > bestAddress) {
      bestAddress = address;
      bestLine = line;
    }
  }
  if (bestAddress > 0) file.Print("Line: %d", static_cast<int>(bestLine));
}

bool LoadSymbolMap(uintptr_t module, SymbolMap& map) {
  HMODULE handle = reinterpret_cast<HMODULE>(module);
  HRSRC info = FindResourceA(handle, MAKEINTRESOURCEA(kSymbolMapId), MAKEINTRESOURCEA(10));
  if (!info) return false;
  HGLOBAL loaded = LoadResource(handle, info);
  const unsigned char* data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
  DWORD size = SizeofResource(handle, info);
  if (!data || size < kSymbolMapHeader) return false;
  // The resource's place and size are taken from the module as they stand:
  // a map that does not lie inside the module's image is no map.
  LoadedImage image;
  const uintptr_t at = reinterpret_cast<uintptr_t>(data);
  if (!ReadLoadedImage(module, image) || at < module || !image.Holds(at - module, size)) return false;
  map.entries = data + kSymbolMapHeader;
  map.size = size - kSymbolMapHeader;
  return true;
}

void PrintMapSymbol(ReportFile& file, const SymbolMap& map, uint32_t offset) {
  constexpr uint32_t kHead = 5;  // u32 offset, u8 name length
  const uintptr_t entries = reinterpret_cast<uintptr_t>(map.entries);
  RangeProbe probe;
  bool found = false;
  uint32_t bestAt = 0, bestOffset = 0;
  unsigned bestLength = 0;
  // Entries ascend; the resource's size bounds a table without its end mark.
  for (uint32_t at = 0; uint64_t{at} + kHead <= map.size;) {
    unsigned char head[kHead];
    if (!probe.Read(entries + at, head, kHead)) return;
    uint32_t entryOffset = 0;
    std::memcpy(&entryOffset, head, 4);
    const unsigned length = head[4];
    if (entryOffset > offset || uint64_t{at} + kHead + length > map.size) break;
    found = true;
    bestAt = at;
    bestOffset = entryOffset;
    bestLength = length;
    at += kHead + length;
  }
  char name[256];
  if (!found || !probe.Read(entries + bestAt + kHead, name, bestLength)) return;
  const int length = static_cast<int>(bestLength);
  if (bestOffset == offset) file.Print("%.*s", length, name);
  else file.Print("%.*s + 0x%0x", length, name, offset - bestOffset);
}

void PrintExportSymbol(ReportFile& file, uintptr_t module, uintptr_t address) {
  // The export directory is read in the loaded module. Its tables and names
  // are offsets that a corrupt module may point anywhere: each must lie
  // inside the module's image, or the description is left out.
  LoadedImage image;
  IMAGE_EXPORT_DIRECTORY dir;
  const IMAGE_DATA_DIRECTORY& entry = image.exports;
  if (!ReadLoadedImage(module, image) || entry.VirtualAddress == 0 || !image.Holds(entry.VirtualAddress, sizeof dir) ||
      !ReadMemory(module + entry.VirtualAddress, &dir, sizeof dir))
    return;
  if (!image.Holds(dir.AddressOfFunctions, uint64_t{dir.NumberOfFunctions} * sizeof(DWORD)) ||
      !image.Holds(dir.AddressOfNames, uint64_t{dir.NumberOfNames} * sizeof(DWORD)) ||
      !image.Holds(dir.AddressOfNameOrdinals, uint64_t{dir.NumberOfNames} * sizeof(WORD)))
    return;
  // One probe per table, each copying its own table block by block.
  RangeProbe functionProbe, nameProbe, ordinalProbe;
  auto functionAt = [&](DWORD f, DWORD& rva) {
    return functionProbe.Read(module + dir.AddressOfFunctions + uint64_t{f} * sizeof(DWORD), &rva, sizeof rva);
  };
  long below = -1, above = -1;
  DWORD belowRva = 0, aboveRva = 0;
  for (DWORD f = 0; f < dir.NumberOfFunctions; ++f) {
    DWORD rva = 0;
    if (!functionAt(f, rva)) return;
    if (rva == 0) continue;
    uintptr_t at = module + rva;
    if (at <= address && (below < 0 || at > module + belowRva)) {
      below = static_cast<long>(f);
      belowRva = rva;
    }
    if (at > address && (above < 0 || at < module + aboveRva)) {
      above = static_cast<long>(f);
      aboveRva = rva;
    }
  }
  if (below < 0) return;
  // The name of function f into name; kNoName when it has none, kBadName
  // when its name cannot be read.
  enum NameState { kNamed, kNoName, kBadName };
  auto nameOf = [&](long f, char* name, size_t size) {
    for (DWORD n = 0; n < dir.NumberOfNames; ++n) {
      WORD ordinal = 0;
      if (!ordinalProbe.Read(module + dir.AddressOfNameOrdinals + uint64_t{n} * sizeof(WORD), &ordinal, sizeof ordinal))
        return kBadName;
      if (ordinal != f) continue;
      DWORD rva = 0;
      if (!nameProbe.Read(module + dir.AddressOfNames + uint64_t{n} * sizeof(DWORD), &rva, sizeof rva)) return kBadName;
      return ReadName(module, image, rva, name, size) ? kNamed : kBadName;
    }
    return kNoName;
  };
  char name[kMaxExportName + 1];
  const NameState state = nameOf(below, name, sizeof name);
  if (state == kBadName) return;
  uintptr_t start = module + belowRva;
  unsigned distance = static_cast<unsigned>(address - start);
  int number = static_cast<int>(dir.Base + static_cast<DWORD>(below));
  if (distance == 0) {
    if (state == kNamed) file.Print("%s", name);
    else file.Print("@%d", number);
    return;
  }
  if (state == kNoName) {
    file.Print("@%d+%0x", number, distance);
    return;
  }
  file.Print("%s+0x%0x", name, distance);
  if (above >= 0 && nameOf(above, name, sizeof name) == kNamed)
    file.Print(" = %s-0x%0x", name, static_cast<unsigned>(module + aboveRva - address));
}

DescriptionCache::DescriptionCache() { ++g_cache.users; }

DescriptionCache::~DescriptionCache() {
  if (--g_cache.users > 0) return;
  for (int i = 0; i < g_cache.count; ++i) {
    g_cache.modules[i].file.Close();
    g_cache.modules[i].file.base = 0;
  }
  g_cache.count = 0;
}

int DescribeAddress(ReportFile& file, uintptr_t address) {
  uintptr_t module = AllocationBase(address);
  if (module == 0) return 0;
  ModuleFile fresh;
  const ModuleFile* read = ReadModule(module, fresh);
  if (!read) return 0;
  const PeImage& image = read->image;
  const char* path = read->path;
  const uintptr_t text = module + TextSectionAddress(image);
  const uint32_t offset = static_cast<uint32_t>(address - text);
  // Symbols, line numbers and map entries count from the start of .text; an
  // address before it (in the headers) would wrap to a huge offset and be
  // pinned on the last symbol.
  const bool inText = address >= text;
  const char* name = std::strrchr(path, '\\');
  file.Print("%s ", name ? name + 1 : path);
  if (image.symbolCount && inText) PrintCoffSymbols(file, image, offset);
  if (image.coffDebug && inText) PrintCoffLineNumber(file, image, offset);
  if (read->hasMap && inText) PrintMapSymbol(file, read->map, offset);
  if (!read->hasMap && !image.symbolCount && image.valid) PrintExportSymbol(file, module, address);
  return 1;
}

}  // namespace exguard
