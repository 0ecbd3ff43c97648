// Listing lines, the back-scan and the call search on known x86 bytes.
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "Disassembler.h"
#include "FaultSections.h"
#include "Listing.h"
#include "ReportText.h"

// A call target with a known symbol: the annotation of the indirect call must name it. Inlining
// could leave no separate function to find.
extern "C" __attribute__((noinline)) int ExgListingTarget(int x) { return x * 9 + 4; }

namespace {

using namespace exguard;

// The tests refer to these instructions by the offset of their first byte: 0, 1, 3, 6, 11, 14, 17,
// 19, 24 and 30. Inserting or resizing one moves those after it and changes the branch targets
// worked out from them.
const unsigned char kCode[] = {
    0x55,                                // push ebp
    0x8b, 0xec,                          // mov ebp,esp
    0x83, 0xec, 0x08,                    // sub esp,8
    0xb8, 0x78, 0x56, 0x34, 0x12,        // mov eax,0x12345678
    0x8b, 0x45, 0xf8,                    // mov eax,[ebp-8]
    0xff, 0x55, 0xf8,                    // call [ebp-8]
    0x74, 0x05,                          // jz +5
    0xe8, 0x10, 0x00, 0x00, 0x00,        // call +0x10
    0x64, 0xa1, 0x18, 0x00, 0x00, 0x00,  // mov eax,fs:[0x18]
    0xc3,                                // ret
};

// Prints the one instruction at the offset, whatever its length. The frame pointer matters where a
// call goes through a stack slot; other lines leave it 0.
std::string Line(const CodePage& page, size_t offset, uintptr_t framePointer = 0) {
  ReportFile file;
  PrintInstruction(file, page.at(offset), kAnyLength, framePointer, true);
  return file.text();
}

// The part of a line in front of the mnemonic. The address differs from run to run, so it is taken
// from the page; the hex bytes must be passed with their padding, which keeps the next column
// aligned.
std::string Head(const CodePage& page, size_t offset, const char* bytes) {
  return "\t" + Ptr(page.at(offset)) + "\t" + bytes + "\t";
}

TEST(ExguardListing, LinesShowAddressBytesMnemonicAndPrefixedOperands) {
  CodePage page(kCode, sizeof kCode);
  const struct {
    size_t offset;
    const char* bytes;
    const char* rest;
  } cases[] = {
      {0, "55                      ", "push     ebp\n"},
      {1, "8bec                    ", "mov      ebp,esp\n"},
      {3, "83ec08                  ", "sub      esp,byte 0x08\n"},
      {6, "b878563412              ", "mov      eax,dword 0x12345678\n"},
      {11, "8b45f8                  ", "mov      eax,dword ptr [ebp-0x8]\n"},
      {24, "64a118000000            ", "mov      eax,segment dword offset fs:[0x00000018]\n"},
      {30, "c3                      ", "ret      \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(page, c.offset), Head(page, c.offset, c.bytes) + c.rest);
}

TEST(ExguardListing, BranchTargetsAreAnnotated) {
  CodePage page(kCode, sizeof kCode);
  // A call through [ebp-8] names the word stored there.
  uintptr_t frame[4] = {};
  frame[0] = reinterpret_cast<uintptr_t>(&ExgListingTarget);
  // Placed 8 bytes above frame[0], so that [ebp-8] reads exactly the word that holds the
  // function's address.
  uintptr_t fp = reinterpret_cast<uintptr_t>(&frame[0]) + 8;
  std::string call = Line(page, 14, fp);
  // Compared only up to the first bracket; the two searches below check the value read from the
  // slot and the name found for it.
  EXPECT_EQ(call.substr(0, call.find('[') + 1), Head(page, 14, "ff55f8                  ") + "call     dword ptr [");
  EXPECT_NE(call.find("] [" + Ptr(frame[0]) + "=exguard_test.exe "), std::string::npos) << call;
  EXPECT_NE(call.find("fnc: " + CSymbol("ExgListingTarget") + " ]\n"), std::string::npos) << call;
  // A short conditional jump gets its target alone.
  std::string jump = Line(page, 17);
  EXPECT_EQ(jump.substr(0, jump.find("rel ") + 4),
            Head(page, 17, "7405                    ") + "jz       signed byte rel ");
  // Relative targets count from the end of the instruction: 17 + 2 bytes + 5 = 24.
  EXPECT_TRUE(jump.ends_with(" [" + Ptr(page.at(24)) + "]\n")) << jump;
  // A near call names its target; this one lies in no module.
  std::string nearCall = Line(page, 19);
  // Again from the end of the instruction: 19 + 5 + 0x10 = 40, past the code but still in the
  // page. Nothing follows the "=" because an address outside modules has no description.
  EXPECT_TRUE(nearCall.ends_with(" [" + Ptr(page.at(19 + 5 + 0x10)) + "=]\n")) << nearCall;
}

TEST(ExguardListing, UnreadableOrUnexpectedLengthWritesNothing) {
  CodePage page(kCode, sizeof kCode);
  ReportFile file;
  // The mov at offset 6 is 5 bytes long. Asking for 3 is a mismatch and returns 0; asking for 5
  // with the last argument false returns the length but prints nothing, which lets a caller
  // measure without writing.
  EXPECT_EQ(PrintInstruction(file, page.at(6), 3, 0, true), 0u);
  EXPECT_EQ(PrintInstruction(file, page.at(6), 5, 0, false), 5u);
  EXPECT_EQ(PrintInstruction(file, page.end() - 4, kAnyLength, 0, true), 0u);
  EXPECT_EQ(file.text(), "");
}

TEST(ExguardListing, BackScanFindsTheLongestChainUpToTwenty) {
  unsigned char nops[40];
  std::memset(nops, 0x90, sizeof nops);
  CodePage page(nops, sizeof nops);
  ReportFile file;
  // Thirty nops lie before the address, so it is the limit of twenty that ends the chain and not
  // the start of the page. The listing runs from 30 - 20 = 10 to 29; the address itself is not
  // part of it.
  EXPECT_EQ(WritePrecedingInstructions(file, page.at(30), 0, true), 20);
  EXPECT_EQ(Count(file.text(), "\tnop"), 20u);
  EXPECT_TRUE(file.text().starts_with("\t" + Ptr(page.at(10)) + "\t90")) << file.text();
  EXPECT_NE(file.text().find("\t" + Ptr(page.at(29)) + "\t90"), std::string::npos);
  EXPECT_EQ(file.text().find(Ptr(page.at(30))), std::string::npos);
  // Nothing readable before the page start: no chain at all.
  ReportFile none;
  EXPECT_EQ(WritePrecedingInstructions(none, page.at(0), 0, true), 0);
  EXPECT_EQ(none.text(), "");
}

TEST(ExguardListing, BackScanPrefersTheFartherStartOnEqualChains) {
  // Both "nop nop nop mov eax,imm32" and four nops end at offset 8 with a
  // chain of four; the farther candidate (the 5-byte mov) wins.
  const unsigned char bytes[] = {0x90, 0x90, 0x90, 0xb8, 0x90, 0x90, 0x90, 0x90};
  CodePage page(bytes, sizeof bytes);
  ReportFile file;
  EXPECT_EQ(WritePrecedingInstructions(file, page.at(8), 0, true), 4);
  // The mov at offset 3 covers bytes 3 to 7 and so ends at 8. Four lines in all show that only the
  // chosen chain was written, not both.
  EXPECT_EQ(Count(file.text(), "\n"), 4u);
  EXPECT_TRUE(
      file.text().ends_with("\t" + Ptr(page.at(3)) + "\tb890909090              \tmov      eax,dword 0x90909090\n"))
      << file.text();
}

TEST(ExguardListing, DisassemblyMarksTheAddressBetweenItsNeighbours) {
  unsigned char nops[64];
  std::memset(nops, 0x90, sizeof nops);
  CodePage page(nops, sizeof nops);
  ReportFile file;
  WriteDisassembly(file, page.at(5), 0);
  const std::string& text = file.text();
  // Only five bytes lie before the address in the page, so five nops come first, then the marked
  // line, then twenty more, the last at 5 + 20 = 25.
  EXPECT_EQ(Count(text, "\n"), 5u + 1 + 20);
  EXPECT_NE(text.find("==>\t" + Ptr(page.at(5)) + "\t90"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\t" + Ptr(page.at(25)) + "\t90                      \tnop      \n"));
}

// A return address points just past its call, so the search looks for a call that ends exactly
// there. The 5-byte call at 0 ends at 5 and the 3-byte one at 6 ends at 9. The mov at 10 also ends
// on the tested address, 12, but it is not a call, so the answer is 0.
TEST(ExguardListing, CallBeforeAReturnAddress) {
  const unsigned char bytes[] = {0xe8, 0x00, 0x00, 0x00, 0x00, 0x90, 0xff, 0x55, 0xf8, 0x90, 0x8b, 0xec, 0x90};
  CodePage page(bytes, sizeof bytes);
  EXPECT_EQ(FindCallBefore(page.at(5)), page.at(0));  // call rel32
  EXPECT_EQ(FindCallBefore(page.at(9)), page.at(6));  // call [ebp-8]
  EXPECT_EQ(FindCallBefore(page.at(12)), 0u);         // mov ebp,esp
}

}  // namespace
