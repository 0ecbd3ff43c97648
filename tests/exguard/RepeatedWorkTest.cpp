// What the report reads once and keeps (module files, readable ranges) must
// not change a line of it: the fault sections of one fixed fault written
// with every lookup made afresh and with the report's caches are the same.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "AddressDescription.h"
#include "CodePage.h"
#include "ContextRegisters.h"
#include "FaultSections.h"
#include "MemoryProbe.h"
#include "ReportText.h"

namespace {

using namespace exguard;

// A call, a jump into kernel32 and padding: the listing describes targets.
const unsigned char kCode[] = {0xe8, 0, 0, 0, 0, 0x90, 0x90, 0xc3, 0x90, 0x90, 0x90, 0x90};

struct FixedFault {
  FixedFault() : page(kCode, sizeof kCode) {
    const uintptr_t sleep = reinterpret_cast<uintptr_t>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "Sleep"));
    stack[0] = reinterpret_cast<uintptr_t>(&stack[4]);
    stack[1] = page.at(5);
    stack[4] = reinterpret_cast<uintptr_t>(&stack[8]);
    stack[5] = sleep + 4;
    stack[8] = reinterpret_cast<uintptr_t>(&stack[8]) + 1;  // odd: the chain ends
    stack[9] = page.at(5);
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<void*>(page.at(0));
    record.NumberParameters = 2;
    record.ExceptionInformation[1] = 4;
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
    const uintptr_t sp = reinterpret_cast<uintptr_t>(&stack[0]);
#ifdef _WIN64
    context.Rip = page.at(0);
    context.Rsp = context.Rbp = sp;
    context.Rsi = reinterpret_cast<uintptr_t>(buffer);
    context.Rdi = page.at(0);
    context.Rax = sleep;
    context.Rbx = reinterpret_cast<uintptr_t>(&GetTickCount);
#else
    context.Eip = page.at(0);
    context.Esp = context.Ebp = sp;
    context.Esi = reinterpret_cast<uintptr_t>(buffer);
    context.Edi = page.at(0);
    context.Eax = sleep;
    context.Ebx = reinterpret_cast<uintptr_t>(&GetTickCount);
#endif
  }

  std::string Write() {
    ReportFile file;
    WriteExceptionRecord(file, &record);
    WriteContext(file, &context);
    // Code of several modules, described one after the other.
    for (const char* name : {"kernel32.dll", "ntdll.dll", "exguard_testexports.dll"}) {
      HMODULE module = LoadLibraryA(name);
      for (const char* fn : {"GetProcAddress", "NtClose", "ExgFirst"})
        if (FARPROC at = GetProcAddress(module, fn)) {
          file.Write("\n");
          DescribeAddress(file, reinterpret_cast<uintptr_t>(at) + 3);
        }
      FreeLibrary(module);
    }
    return file.text();
  }

  CodePage page;
  alignas(16) uintptr_t stack[16] = {};
  alignas(32) char buffer[64] = "fixed fault buffer";
  EXCEPTION_RECORD record{};
  CONTEXT context{};
};

TEST(ExguardRepeatedWork, ModulesReadOncePerReportDescribeAsBefore) {
  static FixedFault fault;
  const std::string afresh = fault.Write();
  std::string cached;
  {
    DescriptionCache cache;
    cached = fault.Write();
    EXPECT_EQ(fault.Write(), cached) << "a second pass from the cache";
  }
  EXPECT_EQ(cached, afresh);
  // The sections really describe code in modules.
  EXPECT_NE(afresh.find("kernel32.dll "), std::string::npos) << afresh;
  EXPECT_NE(afresh.find("exguard_testexports.dll ExgFirst+0x3"), std::string::npos) << afresh;
  EXPECT_NE(afresh.find("\nThe call stack:\n"), std::string::npos);
  EXPECT_NE(afresh.find("fixed fault buffer"), std::string::npos);
}

// One query per region must answer as the test of each range did: ranges
// inside the committed page, across its start (the page before is only
// reserved) and past its end.
TEST(ExguardRepeatedWork, RangeProbeAnswersAsEachSingleTest) {
  CodePage page(kCode, sizeof kCode);
  const uintptr_t start = page.at(0), end = page.end();
  struct Case {
    uintptr_t address;
    size_t length;
  };
  const Case cases[] = {
      {start, 8},      {start + 100, 16},        {end - 32, 32}, {end - 16, 32}, {start - 8, 16},
      {start + 64, 0}, {start, CodePage::kPage}, {start - 1, 1}, {end, 8},       {UINTPTR_MAX - 3, 8},
  };
  RangeProbe probe;  // one probe for all: answers must not leak between ranges
  for (const Case& c : cases)
    EXPECT_EQ(probe.IsReadable(c.address, c.length), IsReadable(c.address, c.length))
        << std::hex << c.address << " + " << c.length;
}

}  // namespace
