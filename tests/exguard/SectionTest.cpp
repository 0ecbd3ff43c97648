// The fault sections written for crafted records, contexts and memory.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "FaultSections.h"
#include "ReportText.h"

namespace {

using namespace exguard;

const std::string kSi = sizeof(void*) == 8 ? "RSI" : "ESI";
const std::string kDi = sizeof(void*) == 8 ? "RDI" : "EDI";

TEST(ExguardSections, ExceptionRecordsWithParametersAndNestedRecords) {
  EXCEPTION_RECORD inner{};
  inner.ExceptionCode = 0xE0001234;
  inner.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  inner.ExceptionAddress = reinterpret_cast<void*>(uintptr_t{0x401000});
  EXCEPTION_RECORD outer{};
  outer.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  outer.ExceptionAddress = reinterpret_cast<void*>(uintptr_t{0x12AB});
  outer.NumberParameters = 2;
  // ExceptionInformation[0] keeps the zero from the initialisation, so the two parameters are
  // expected as 0x00 and 0x04.
  outer.ExceptionInformation[1] = 4;
  outer.ExceptionRecord = &inner;
  const std::string first =
      "EXCEPTION_ACCESS_VIOLATION Continuable\nAddress: 0x" + Ptr(0x12AB) + "\nParams:  0x00 0x04 \n";
  ReportFile file;
  WriteExceptionRecord(file, &outer);
  EXPECT_EQ(file.text(), first + "\nAssociated\ne0001234 Non continuable\nAddress: 0x" + Ptr(0x401000) + "\n");

  // A link to memory that cannot be read ends the chain.
  outer.ExceptionRecord = reinterpret_cast<EXCEPTION_RECORD*>(uintptr_t{0x10});
  ReportFile bad;
  WriteExceptionRecord(bad, &outer);
  // Equality with the outer record's text alone also rules out a dangling Associated heading: the
  // link has to be tested before the heading is written.
  EXPECT_EQ(bad.text(), first);
}

// A readable page at the end of which the dumped range runs into a page that
// cannot be read.
struct DumpFixture {
  DumpFixture() : page(Fill(), CodePage::kPage) {}
  // Byte i holds i modulo 256, so the value expected in a dump follows from the offset in the
  // page. The array is static because its address is returned.
  static const unsigned char* Fill() {
    static unsigned char bytes[CodePage::kPage];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
  }
  CodePage page;
};

TEST(ExguardSections, MemoryDumpRowsRunFromHighToLowWithUnreadableRowsDashed) {
  DumpFixture f;
  // Offset 4096 - 240 = 3856 is 16 past a multiple of 32, so the dump has to round down to offset
  // 3840 and show bytes before the requested start.
  uintptr_t start = f.page.end() - 240;  // 16 bytes into a row
  ReportFile file;
  WriteMemoryDump(file, "ESI", start, 512);
  const std::string& text = file.text();
  ASSERT_TRUE(
      text.starts_with("\nDumping ESI [" + PtrLower(start) + " - " + PtrLower(start + 512) +
                       "]:\n Address     00       04       08       0c       10       14       18       1c    \n"))
      << text;
  // 17 rows: from the row holding the start to the one holding start + 513.
  EXPECT_EQ(Count(text, "\n"), 2u + 17 + 1);
  const std::string dashes =
      "-------- -------- -------- -------- -------- -------- -------- --------  --------------------------------";
  // The rows from offset 3840 to the page end at 4096 are readable: 256 bytes, or 8 rows of 32.
  // The other 9 are dashes.
  EXPECT_EQ(Count(text, dashes), 17u - 8);
  // The highest row first, the lowest last.
  EXPECT_NE(text.find(" \n" + PtrLower((start + 513) & ~uintptr_t{31}) + ": " + dashes), std::string::npos);
  uintptr_t row = start & ~uintptr_t{31};
  EXPECT_TRUE(text.ends_with("\n" + PtrLower(row) +
                             ": 00010203-04050607 08090a0b-0c0d0e0f 10111213-14151617 18191a1b-1c1d1e1f  " +
                             std::string(32, '.') + "\n"))
      << text.substr(text.size() - 300);
  EXPECT_NE(text.find("\n" + PtrLower(row + 32) +
                      ": 20212223-24252627 28292a2b-2c2d2e2f 30313233-34353637 38393a3b-3c3d3e3f  "
                      " !\"#$%&'()*+,-./0123456789:;<=>?\n"),
            std::string::npos);
  // Bytes below 32 are dots, from 128 on an apostrophe.
  EXPECT_NE(
      text.find(": 80818283-84858687 88898a8b-8c8d8e8f 90919293-94959697 98999a9b-9c9d9e9f  " + std::string(32, '\'')),
      std::string::npos);
}

// One file takes both dumps, so a single comparison with the empty text shows that neither left a
// title or a row of dashes.
TEST(ExguardSections, MemoryDumpOfUnreadableMemoryWritesNothing) {
  ReportFile file;
  WriteMemoryDump(file, "EAX", 0, 512);
  // Near the top of the address space the range ends at the last address.
  WriteMemoryDump(file, "EBX", UINTPTR_MAX - 100, 512);
  EXPECT_EQ(file.text(), "");
}

alignas(16) CONTEXT g_context;

// Clears and hands out the one shared context, so a second call wipes what an earlier reference
// showed. Each caller has to finish its WriteContext before asking again.
CONTEXT& Context(DWORD flags) {
  std::memset(&g_context, 0, sizeof g_context);
  g_context.ContextFlags = flags;
  return g_context;
}

void SetSiDi(CONTEXT& c, uintptr_t si, uintptr_t di) {
#ifdef _WIN64
  c.Rsi = si;
  c.Rdi = di;
#else
  c.Esi = si;
  c.Edi = di;
#endif
}

TEST(ExguardSections, RegisterBlocksFollowTheContextFlags) {
  ReportFile file;
  WriteContext(file, &Context(CONTEXT_SEGMENTS | CONTEXT_INTEGER));
  const std::string& text = file.text();
  EXPECT_TRUE(text.starts_with("\n\nGS=0x00000000 FS=0x00000000 ES=0x00000000 DS=0x00000000\n")) << text;
  // Without CONTEXT_CONTROL neither the instruction pointer nor a call stack is expected. The
  // fragment IP= matches both EIP= and RIP=.
  for (const char* absent : {"DR0=", "FPU:", "Extended registers:", "IP=", "The call stack:"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  ReportFile fpu;
  WriteContext(fpu, &Context(CONTEXT_FLOATING_POINT | CONTEXT_DEBUG_REGISTERS));
  EXPECT_TRUE(fpu.text().starts_with("\nDR0=0x")) << fpu.text();
  EXPECT_NE(fpu.text().find("\nFPU:\tControl=0x00000000 Status=0x00000000 Tag=0x00000000 ErrOffset="),
            std::string::npos);
  // An x87 register is 80 bits wide, which makes ten bytes or 20 hex digits; all eight are
  // expected on one line.
  const std::string ten(20, '0');
  EXPECT_NE(fpu.text().find("\tREGS:\t" + ten + " " + ten + " " + ten + " " + ten + " " + ten + " " + ten + " " + ten +
                            " " + ten + " \n"),
            std::string::npos)
      << fpu.text();
}

// Both targets lie in the same readable page, so a missing second dump can only be due to the
// distance. 256 bytes apart gives one dump, 513 gives two; the distances between are not pinned
// here.
TEST(ExguardSections, DestinationIndexGetsItsOwnDumpOnlyFarFromTheSourceIndex) {
  DumpFixture f;
  uintptr_t si = f.page.at(0);
  {
    ReportFile file;
    CONTEXT& c = Context(CONTEXT_INTEGER);
    SetSiDi(c, si, si + 256);
    WriteContext(file, &c);
    EXPECT_NE(file.text().find("\nDumping " + kSi + " [" + PtrLower(si) + " - "), std::string::npos);
    EXPECT_EQ(file.text().find("Dumping " + kDi), std::string::npos);
  }
  {
    ReportFile file;
    CONTEXT& c = Context(CONTEXT_INTEGER);
    SetSiDi(c, si, si + 513);
    WriteContext(file, &c);
    EXPECT_NE(file.text().find("\nDumping " + kDi + " [" + PtrLower(si + 513) + " - "), std::string::npos);
  }
}

TEST(ExguardSections, CallStackIsWrittenOldestFirstAndEndsAtABadFrame) {
  // Two five-byte calls at offsets 0 and 7, each followed by padding, so the return addresses are
  // 0 + 5 = 5 and 7 + 5 = 12.
  const unsigned char code[] = {0xe8, 0, 0, 0, 0, 0x90, 0x90, 0xe8, 0, 0, 0, 0, 0x90, 0x90};
  CodePage page(code, sizeof code);
  alignas(16) static uintptr_t stack[16];
  // A frame is two slots: the saved frame pointer, then the return address. The first frame links
  // to slot 4.
  stack[0] = reinterpret_cast<uintptr_t>(&stack[4]);  // inner frame
  stack[1] = page.at(5);
  stack[4] = reinterpret_cast<uintptr_t>(&stack[8]) + 1;  // outer frame; odd link ends it
  stack[5] = page.at(12);
  ReportFile file;
  WriteCallStack(file, reinterpret_cast<uintptr_t>(&stack[0]), reinterpret_cast<uintptr_t>(&stack[0]));
  const std::string& text = file.text();
  // Frames are titled with the address of the call, not of the return: 12 - 5 = 7 for the outer
  // one and 5 - 5 = 0 for the inner.
  size_t outer = text.find("\n" + Ptr(page.at(7)) + ": \n");
  size_t inner = text.find("\n" + Ptr(page.at(0)) + ": \n");
  ASSERT_NE(outer, std::string::npos) << text;
  ASSERT_NE(inner, std::string::npos) << text;
  EXPECT_LT(outer, inner);
  EXPECT_EQ(Count(text, "\nLast instruction:\n"), 2u);
  EXPECT_EQ(Count(text, "\n" + std::string(49, '-') + "\n"), 2u);
  // The inner frame's locals reach up to the saved frame pointer.
  EXPECT_NE(text.find("\nDumping local data: [" + PtrLower(reinterpret_cast<uintptr_t>(&stack[0])) + " - " +
                      PtrLower(reinterpret_cast<uintptr_t>(&stack[4])) + "]:"),
            std::string::npos);
  EXPECT_NE(text.find("\nLast instruction:\n\t" + Ptr(page.at(0)) + "\te800000000              \tcall     "),
            std::string::npos);
}

// The link does not move up the stack, so the walk has to stop after the frame already written;
// following it would never end.
TEST(ExguardSections, CallStackThatLoopsEndsAfterOneFrame) {
  const unsigned char code[] = {0xe8, 0, 0, 0, 0, 0x90};
  CodePage page(code, sizeof code);
  alignas(16) static uintptr_t stack[4];
  stack[0] = reinterpret_cast<uintptr_t>(&stack[0]);  // links to itself
  stack[1] = page.at(5);
  ReportFile file;
  WriteCallStack(file, reinterpret_cast<uintptr_t>(&stack[0]), reinterpret_cast<uintptr_t>(&stack[0]));
  EXPECT_EQ(Count(file.text(), "\nLast instruction:\n"), 1u);
}

// Code without frame pointers leaves data where the chain continues: a
// frame that lies off the thread's stack, higher up or below its stack
// pointer, ends the walk however plausible it looks.
TEST(ExguardSections, CallStackEndsWhereTheChainLeavesTheStack) {
  const unsigned char code[] = {0xe8, 0, 0, 0, 0, 0x90};
  CodePage page(code, sizeof code);
  // Another allocation above the stack, holding a frame that links onwards.
  auto* heap =
      static_cast<uintptr_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE));
  ASSERT_NE(heap, nullptr);
  // These two frames are well formed, with a return address right behind a real call, so only
  // their place can stop the walk. Following them would raise the count from 2 to 4.
  heap[0] = reinterpret_cast<uintptr_t>(&heap[4]);
  heap[1] = page.at(5);
  heap[4] = reinterpret_cast<uintptr_t>(&heap[8]) + 1;
  heap[5] = page.at(5);
  // Not static, unlike the arrays in the two tests above: these frames have to lie on the running
  // thread's own stack.
  alignas(16) uintptr_t stack[8] = {};
  stack[0] = reinterpret_cast<uintptr_t>(&stack[4]);
  stack[1] = page.at(5);
  stack[4] = reinterpret_cast<uintptr_t>(&heap[0]);
  stack[5] = page.at(5);
  // MEM_TOP_DOWN asks for a high address so that the link to the heap goes upwards. A downward
  // link could end the walk for another reason and prove nothing about the stack's bounds.
  ASSERT_GT(stack[4], stack[0]) << "the chain moves up, as a real one does";
  const uintptr_t sp = reinterpret_cast<uintptr_t>(&stack[0]);
  struct Case {
    const char* what;
    uintptr_t fp, sp;
    size_t frames;
  };
  // In the second case the stack pointer sits four slots above the frame pointer, so even the
  // first frame is outside the live stack.
  const Case cases[] = {
      {"the two frames on the stack", sp, sp, 2},
      {"a frame pointer below the stack pointer", sp, sp + 4 * sizeof(uintptr_t), 0},
  };
  for (const Case& c : cases) {
    ReportFile file;
    WriteCallStack(file, c.fp, c.sp);
    EXPECT_EQ(Count(file.text(), "\nLast instruction:\n"), c.frames) << c.what;
  }
  VirtualFree(heap, 0, MEM_RELEASE);
}

TEST(ExguardSections, LastStackFrameDumpsFromStackToFramePointer) {
  alignas(16) static uintptr_t stack[8];
  uintptr_t sp = reinterpret_cast<uintptr_t>(&stack[0]);
  ReportFile file;
  // Address 0 has no code to describe, so the title is expected to end after the colon. The 32
  // bytes are four slots in a 64-bit build and all eight in a 32-bit one.
  WriteLastStackFrame(file, 0, sp, sp + 32);
  EXPECT_TRUE(file.text().starts_with("\n" + Ptr(0) + ": \n\nDumping local data: [" + PtrLower(sp) + " - " +
                                      PtrLower(sp + 32) + "]:\n"))
      << file.text();
  EXPECT_TRUE(file.text().ends_with("\n\n"));
}

}  // namespace
