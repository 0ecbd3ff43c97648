// Modules whose export tables or symbol map point outside their own image:
// the description of an address in them leaves out what cannot be trusted,
// and the report goes on. Each case is a copy of a test module with fields
// overwritten, loaded under a name of its own.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AddressDescription.h"
#include "TempDir.h"

namespace {

using namespace exguard;

constexpr DWORD kFarOutside = 0x7FFFFFF0;

// A module handle is the address where the image is mapped, and e_lfanew is the distance from
// there to the NT headers.
const IMAGE_NT_HEADERS& Headers(HMODULE module) {
  auto* base = reinterpret_cast<const unsigned char*>(module);
  return *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// The file offset of an address inside a module loaded from that file.
size_t FileOffset(HMODULE module, uintptr_t address) {
  const uintptr_t rva = address - reinterpret_cast<uintptr_t>(module);
  const IMAGE_NT_HEADERS& nt = Headers(module);
  // A section usually lies at different places in memory and in the file. One mapped at 0x1000 and
  // stored at 0x400 turns 0x1010 into 0x410. The raw size is the limit, since memory beyond it has
  // no bytes in the file.
  const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(&nt);
  for (unsigned i = 0; i < nt.FileHeader.NumberOfSections; ++i)
    if (rva >= s[i].VirtualAddress && rva < s[i].VirtualAddress + s[i].SizeOfRawData)
      return s[i].PointerToRawData + (rva - s[i].VirtualAddress);
  // 0 means not found. It is the place of the DOS header, which no patch touches, so the caller
  // can test for it.
  return 0;
}

// Returns a reference into the mapped image, so that the address of one of its fields can serve as
// a Patch field.
const IMAGE_EXPORT_DIRECTORY& Exports(HMODULE module) {
  const DWORD rva = Headers(module).OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress;
  return *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(reinterpret_cast<uintptr_t>(module) + rva);
}

// The entry of the name table that names the export called name.
const DWORD* NameEntry(HMODULE module, const char* name) {
  // The name table holds image-relative addresses of strings. The result points at the table's
  // entry, not at the string, because the entry is what gets overwritten.
  const IMAGE_EXPORT_DIRECTORY& dir = Exports(module);
  const uintptr_t base = reinterpret_cast<uintptr_t>(module);
  auto* names = reinterpret_cast<const DWORD*>(base + dir.AddressOfNames);
  for (DWORD n = 0; n < dir.NumberOfNames; ++n)
    if (std::strcmp(reinterpret_cast<const char*>(base + names[n]), name) == 0) return &names[n];
  return nullptr;
}

// The resource entry that gives the symbol map's place and size.
const IMAGE_RESOURCE_DATA_ENTRY* MapEntry(HMODULE module) {
  // On Windows the handle from FindResource is the address of the data entry in the mapped image,
  // which makes the cast possible.
  return reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(
      FindResourceA(module, MAKEINTRESOURCEA(0xAAAA), MAKEINTRESOURCEA(10)));
}

// One 32-bit field to overwrite. The pointer is valid only while the original is loaded.
struct Patch {
  const void* field;  // in the loaded original
  DWORD value;
};

struct Mutation {
  const char* what;
  const char* module;
  std::function<std::vector<Patch>(HMODULE)> patches;
  // Where the described address lies, found in the original.
  std::function<uintptr_t(HMODULE)> address;
  std::string expected;  // after the module's file name
};

uintptr_t ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<uintptr_t>(GetProcAddress(module, name));
}

// The start of the first section whose name begins with .text, or 0. Section names fill 8 bytes
// without a sure terminator, hence the comparison of 5 characters.
uintptr_t TextOf(HMODULE module) {
  const IMAGE_NT_HEADERS& nt = Headers(module);
  const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(&nt);
  for (unsigned i = 0; i < nt.FileHeader.NumberOfSections; ++i)
    if (std::strncmp(reinterpret_cast<const char*>(s[i].Name), ".text", 5) == 0)
      return reinterpret_cast<uintptr_t>(module) + s[i].VirtualAddress;
  return 0;
}

TEST(ExguardCorruptModule, PointersOutsideTheImageAreNotFollowed) {
  const char* kExports = "exguard_testexports.dll";
  const char* kMap = "exguard_testmap.dll";
  auto first = [](HMODULE m) { return ExportOf(m, "ExgFirst"); };
  auto pastFirst = [](HMODULE m) { return ExportOf(m, "ExgFirst") + 0x10; };
  // Used as an image-relative address this is the first byte past the end, the closest value that
  // must be refused.
  auto sizeOfImage = [](HMODULE m) { return Headers(m).OptionalHeader.SizeOfImage; };
  const Mutation mutations[] = {
      {"the module as built", kExports, [](HMODULE) { return std::vector<Patch>{}; }, first, "ExgFirst"},
      {"a name far outside the image", kExports,
       [](HMODULE m) {
         return std::vector<Patch>{{NameEntry(m, "ExgFirst"), kFarOutside}};
       },
       first, ""},
      {"a name just past the image's end", kExports,
       [&](HMODULE m) {
         return std::vector<Patch>{{NameEntry(m, "ExgFirst"), sizeOfImage(m)}};
       },
       first, ""},
      {"the next export's name outside the image", kExports,
       [](HMODULE m) {
         // Only the neighbour's name is bad, so the description of ExgFirst has to stay complete.
         return std::vector<Patch>{{NameEntry(m, "ExgSecond"), kFarOutside}};
       },
       pastFirst, "ExgFirst+0x10"},
      {"the name table outside the image", kExports,
       [](HMODULE m) {
         return std::vector<Patch>{{&Exports(m).AddressOfNames, kFarOutside}};
       },
       first, ""},
      {"the function table running past the image", kExports,
       [](HMODULE m) {
         // The table still starts inside the image, but 0x10000000 entries of 4 bytes make 1 GiB,
         // so its end is far outside.
         return std::vector<Patch>{{&Exports(m).NumberOfFunctions, 0x10000000}};
       },
       first, ""},
      {"the map as built", kMap, [](HMODULE) { return std::vector<Patch>{}; }, TextOf, "map_start"},
      {"the map far outside the image", kMap,
       [](HMODULE m) {
         return std::vector<Patch>{{&MapEntry(m)->OffsetToData, kFarOutside}};
       },
       TextOf, ""},
      {"the map running past the image", kMap,
       [&](HMODULE m) {
         // The start stays valid; start plus size passes the end, and the map is then left out as
         // a whole.
         return std::vector<Patch>{{&MapEntry(m)->Size, sizeOfImage(m)}};
       },
       TextOf, ""},
  };
  ovktest::TempDir dir;
  int copy = 0;
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    HMODULE original = LoadLibraryA(m.module);
    ASSERT_NE(original, nullptr);
    char path[MAX_PATH];
    GetModuleFileNameA(original, path, MAX_PATH);
    // The bytes come from the file and not from memory, where the loader has already changed the
    // image.
    std::string bytes = ovktest::ReadFileBytes(path);
    // Kept relative to the base, because the copy may be loaded at another address.
    const uintptr_t offset = m.address(original) - reinterpret_cast<uintptr_t>(original);
    for (const Patch& p : m.patches(original)) {
      ASSERT_NE(p.field, nullptr);
      const size_t at = FileOffset(original, reinterpret_cast<uintptr_t>(p.field));
      ASSERT_NE(at, 0u);
      std::memcpy(bytes.data() + at, &p.value, sizeof p.value);
    }
    // Only now, after the last use of the patch pointers, which lead into this image.
    FreeLibrary(original);
    // A new name for every copy keeps the loader from taking it for a module already loaded, and
    // the expected text begins with it.
    const std::string name = "mutated" + std::to_string(++copy) + ".dll";
    ASSERT_TRUE(ovktest::WriteFileBytes(dir.file(name), bytes));
    HMODULE mutated = LoadLibraryA(dir.file(name).c_str());
    ASSERT_NE(mutated, nullptr);
    const uintptr_t address = reinterpret_cast<uintptr_t>(mutated) + offset;
    ReportFile file;
    // The call has to report success for the damaged modules too.
    EXPECT_EQ(DescribeAddress(file, address), 1);
    const std::string text = file.text();
    FreeLibrary(mutated);
    // The whole text is compared, so after a refused table nothing may follow the file name and
    // its space.
    if (m.expected.empty()) EXPECT_EQ(text, name + " ");
    else EXPECT_EQ(text, name + " " + m.expected);
  }
}

}  // namespace
