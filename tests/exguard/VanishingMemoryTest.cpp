// Memory that another thread frees while the report reads it leaves a gap in
// the report, never a fault of its own: every moment at which the page can
// vanish is tried, one run each, until the writer no longer asks about it.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "FaultSections.h"
#include "MemoryProbe.h"
#include "ReportText.h"
#include "VanishingPage.h"

namespace {

using namespace exguard;
using exguardtest::VanishingPage;

// Page layout of the scenarios: code, data, an exception record chain and a
// fake stack, all in the one page that vanishes.
constexpr size_t kCode = 0x100;    // a call, then padding
constexpr size_t kData = 0x300;    // dumped through SI
constexpr size_t kRecord = 0x600;  // an exception record and its nested one
constexpr size_t kStack = 0xC00;   // two frames

alignas(16) CONTEXT g_context;

void Prepare(VanishingPage& page) {
  unsigned char* p = page.bytes();
  const unsigned char call[] = {0xe8, 0, 0, 0, 0};
  std::memcpy(p + kCode, call, sizeof call);
  for (size_t i = 0; i < 0x200; ++i) p[kData + i] = static_cast<unsigned char>('a' + i % 26);
  auto* outer = reinterpret_cast<EXCEPTION_RECORD*>(p + kRecord);
  auto* inner = outer + 1;
  *outer = EXCEPTION_RECORD{};
  *inner = EXCEPTION_RECORD{};
  outer->ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  outer->NumberParameters = 2;
  outer->ExceptionInformation[1] = 4;
  outer->ExceptionRecord = inner;
  inner->ExceptionCode = 0xE0001234;
  auto* stack = reinterpret_cast<uintptr_t*>(p + kStack);
  stack[0] = page.at(kStack + 0x40);
  stack[1] = page.at(kCode + 5);
  stack[8] = page.at(kStack + 0x81);  // odd: the chain ends there
  stack[9] = page.at(kCode + 5);
  std::memset(&g_context, 0, sizeof g_context);
  g_context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
#ifdef _WIN64
  g_context.Rip = page.at(kCode);
  g_context.Rsp = g_context.Rbp = page.at(kStack);
  g_context.Rsi = page.at(kData);
#else
  g_context.Eip = page.at(kCode);
  g_context.Esp = g_context.Ebp = page.at(kStack);
  g_context.Esi = page.at(kData);
#endif
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A line of what could not be read: a dump row of dashes, or a stack frame's
// address without its description (its call, or its return address, gone).
bool IsGapRow(const std::string& line) {
  static const std::regex frame("[0-9A-F]{" + std::to_string(sizeof(void*) * 2) + "}: ");
  return line.ends_with(
             ": -------- -------- -------- -------- -------- -------- -------- --------  "
             "--------------------------------") ||
         std::regex_match(line, frame);
}

struct Scenario {
  const char* what;
  std::function<void(ReportFile&, VanishingPage&)> write;
};

TEST(ExguardVanishingMemory, AVanishedPageLeavesAGapNeverAFault) {
  const Scenario scenarios[] = {
      {"memory dump", [](ReportFile& file, VanishingPage& page) { WriteMemoryDump(file, "ESI", page.at(kData), 512); }},
      {"exception records",
       [](ReportFile& file, VanishingPage& page) {
         WriteExceptionRecord(file, reinterpret_cast<const EXCEPTION_RECORD*>(page.at(kRecord)));
       }},
      {"context: stack, listing and dumps", [](ReportFile& file, VanishingPage&) { WriteContext(file, &g_context); }},
      {"a pointer",
       [](ReportFile& file, VanishingPage& page) {
         uintptr_t value = 0;
         file.Write(ReadPointer(page.at(kStack), value) ? "read" : "");
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    // The whole text, with the page in place all along.
    std::string whole;
    {
      VanishingPage page(0);
      ASSERT_TRUE(page.hooked());
      Prepare(page);
      ReportFile file;
      s.write(file, page);
      whole = file.text();
    }
    ASSERT_FALSE(whole.empty());
    int vanished = 0;
    for (int after = 1;; ++after) {
      VanishingPage page(after);
      Prepare(page);
      ReportFile file;
      s.write(file, page);
      file.Write("<next section>");
      if (!page.vanished()) break;
      ++vanished;
      // What was written is the whole text or a part of it with gaps: its
      // lines are the whole text's lines, or rows of dashes in their place.
      const std::string& text = file.text();
      EXPECT_TRUE(text.ends_with("<next section>")) << "after query " << after;
      for (const std::string& line : Lines(text.substr(0, text.size() - 14)))
        EXPECT_TRUE(whole.find(line) != std::string::npos || IsGapRow(line))
            << "after query " << after << ": " << line << "\n"
            << text;
    }
    EXPECT_GT(vanished, 0) << "the page never vanished while it was read";
  }
}

}  // namespace
