// Address descriptions from exports, a symbol-map resource and COFF symbols.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "AddressDescription.h"
#include "ReportText.h"

// Kept out of line so that the code at its address is really its own and carries a symbol; extern
// "C" leaves the name unmangled for the comparison through CSymbol.
extern "C" __attribute__((noinline)) int ExgCoffProbe(int x) { return x * 13 + 5; }

namespace {

using namespace exguard;

// Runs DescribeAddress into a ReportFile that has no file handle and hands back the text it
// gathered. The return value is passed on only when the caller gives a place for it.
std::string Describe(uintptr_t address, int* result = nullptr) {
  ReportFile file;
  int r = DescribeAddress(file, address);
  if (result) *result = r;
  return file.text();
}

std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// Holds one LoadLibrary reference for the length of a test. Copying is ruled out because each copy
// would call FreeLibrary for the same single reference. A failed load leaves a null handle, so
// tests assert on handle() before they use the other members.
class Module {
 public:
  explicit Module(const char* name) : handle_(LoadLibraryA(name)) {}
  ~Module() {
    if (handle_) FreeLibrary(handle_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  HMODULE handle() const { return handle_; }
  uintptr_t base() const { return reinterpret_cast<uintptr_t>(handle_); }
  uintptr_t Export(const char* name) const { return reinterpret_cast<uintptr_t>(GetProcAddress(handle_, name)); }
  // Walks the PE headers of the loaded image, whose base address is the module handle itself, and
  // returns the address of the section whose name begins with ".text", or 0 if there is none. A
  // section name is 8 bytes and need not end in a null, so a fixed five characters are compared.
  uintptr_t TextSection() const {
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(handle_);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base() + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i)
      if (std::string(reinterpret_cast<const char*>(s[i].Name), 5) == ".text") return base() + s[i].VirtualAddress;
    return 0;
  }

 private:
  HMODULE handle_;
};

TEST(ExguardDescribe, ExportsByNameDistanceAndNumber) {
  Module dll("exguard_testexports.dll");
  ASSERT_NE(dll.handle(), nullptr);
  const uintptr_t first = dll.Export("ExgFirst");
  // GetProcAddress takes an ordinal in place of a name when it is wrapped this way; it is the way
  // to reach an export that has no name.
  const uintptr_t unnamed = dll.Export(MAKEINTRESOURCEA(3));
  ASSERT_NE(first, 0u);
  ASSERT_NE(unnamed, 0u);
  const std::string file = "exguard_testexports.dll ";
  EXPECT_EQ(Describe(first), file + "ExgFirst");
  EXPECT_EQ(Describe(unnamed), file + "@3");
  // After an ordinal the distance stands without the "0x" that follows a name.
  EXPECT_EQ(Describe(unnamed + 4), file + "@3+4");
  // 16 bytes into a function: its name and distance, then the distance to
  // the next export above when that one has a name.
  const uintptr_t second = dll.Export("ExgSecond");
  // The order of the exports in memory is not assumed: one that lies below ExgFirst becomes
  // UINTPTR_MAX and drops out of the minimum. With ExgFirst at 0x1000, ExgSecond at 0x1040 and the
  // unnamed one at 0x1080, the nearest above is 0x1040 and the text ends in " = ExgSecond-0x30".
  // If the unnamed one is nearer, no second part is expected.
  const uintptr_t above = std::min(second > first ? second : UINTPTR_MAX, unnamed > first ? unnamed : UINTPTR_MAX);
  std::string expected = file + "ExgFirst+0x10";
  if (above == second) expected += " = ExgSecond-0x" + Hex(second - first - 0x10);
  EXPECT_EQ(Describe(first + 0x10), expected);
}

TEST(ExguardDescribe, SymbolMapNamesTheEntryAtOrBelowTheOffset) {
  Module dll("exguard_testmap.dll");
  ASSERT_NE(dll.handle(), nullptr);
  // Offsets in the symbol map count from the start of .text, not from the module base.
  const uintptr_t text = dll.TextSection();
  ASSERT_NE(text, 0u);
  const std::string file = "exguard_testmap.dll ";
  EXPECT_EQ(Describe(text), file + "map_start");
  EXPECT_EQ(Describe(text + 0x10), file + "map_start + 0x10");
  // The second entry starts at offset 256, so 288 is 32 bytes, or 0x20, into it.
  EXPECT_EQ(Describe(text + 256), file + "map_second");
  EXPECT_EQ(Describe(text + 288), file + "map_second + 0x20");
  // Before the .text section (the headers) no symbol is named.
  EXPECT_EQ(Describe(dll.base() + 0x10), file);
}

TEST(ExguardDescribe, CoffSymbolsNameSourceFileAndFunction) {
  // Two bytes in, so the lookup has to find the symbol below the address and not an exact match.
  const std::string text = Describe(reinterpret_cast<uintptr_t>(&ExgCoffProbe) + 2);
  EXPECT_TRUE(text.starts_with("exguard_test.exe file: ")) << text;
  // The linker keeps the first 14 characters of a source file's name.
  EXPECT_NE(text.find("file: DescribeTest.c"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(" fnc: " + CSymbol("ExgCoffProbe") + " ")) << text;
}

TEST(ExguardDescribe, MemoryOutsideModulesIsNotDescribed) {
  void* block = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  // Starts at a value other than 0, so that the 0 expected below must come from the call.
  int result = -1;
  EXPECT_EQ(Describe(reinterpret_cast<uintptr_t>(block), &result), "");
  EXPECT_EQ(result, 0);
  VirtualFree(block, 0, MEM_RELEASE);
  EXPECT_EQ(Describe(0, &result), "");
  EXPECT_EQ(result, 0);
}

}  // namespace
