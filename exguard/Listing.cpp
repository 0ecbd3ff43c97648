/*
 * Writes the disassembly around an address: up to 20 instructions that lead to it, the marked
 * instruction itself, and up to 20 after it. WriteDisassembly sets the order,
 * WritePrecedingInstructions works out where the earlier instructions start, and both print
 * through PrintInstruction. The frame pointer is handed down unchanged, to resolve branch targets
 * stored relative to ebp.
 */
#include "Listing.h"

#include "AddressDescription.h"
#include "Disassembler.h"
#include "MemoryProbe.h"

namespace exguard {
namespace {

// Fixed width keeps the mnemonics aligned; of a longer instruction only the first 12 bytes are
// shown.
constexpr int kByteColumns = 12;
constexpr int kFollowingLines = 20;
constexpr int kMaxChain = 20;
constexpr int kMaxCandidate = 12;
// 20 instructions of 12 bytes make 240 bytes, so even the longest chain of the longest candidates
// fits.
constexpr int kWindow = kMaxChain * kMaxCandidate;

// An absent or implied operand has empty text and writes nothing, not even its comma.
void PrintOperand(ReportFile& file, const Operand& op, bool first) {
  if (!op.text[0]) return;
  if (!first) file.Write(",");
  PrintOperandFlags(file, op.type);
  file.Write(op.text);
}

// The target of a jump or call, written after its line.
void PrintBranchTarget(ReportFile& file, uintptr_t address, const Instruction& insn, uintptr_t framePointer) {
  const unsigned type = insn.operand[0].type;
  switch (type & 0xF00) {
    case kOperandMemory: {
      // The target is the pointer stored at this location. For [ebp-8] and a frame pointer of
      // 0x1000 that is 0xFF8; the cast through intptr_t keeps the -8 negative in a 64-bit build.
      uintptr_t location = static_cast<uintptr_t>(static_cast<intptr_t>(insn.displacement));
      if (insn.baseIsFramePointer) location += framePointer;
      uintptr_t target = 0;
      if (!ReadPointer(location, target)) return;
      file.Write(" [");
      file.Pointer(target);
      file.Write("=");
      DescribeAddress(file, target);
      file.Write("]");
      break;
    }
    case kOperandRelative: {
      // Relative operands count from the end of the instruction: a 5-byte call at 0x1000 with
      // operand 0x20 goes to 0x1025.
      uintptr_t target = address + insn.length + static_cast<uintptr_t>(static_cast<intptr_t>(insn.relative));
      file.Write(" [");
      file.Pointer(target);
      if (((type >> 20) & 0xF) != kOperandSizeByte) {
        file.Write("=");
        DescribeAddress(file, target);
      }
      file.Write("]");
      break;
    }
    case kOperandAbsolute:
      file.Write(" [");
      // Going through uint32_t keeps an address above 0x7FFFFFFF from being sign-extended in a
      // 64-bit build.
      DescribeAddress(file, static_cast<uint32_t>(insn.displacement));
      file.Write("]");
      break;
    default: break;
  }
}

}  // namespace

// "segment" is named only where no modifier case matches.
const char* OperandModifierName(unsigned word) {
  switch (word & 0xF000) {
    case kModSigned: return "signed ";
    case kModString: return "string ";
    case kModConst: return "const ";
    default: return (word & kOperandSegmentBits) ? "segment " : "";
  }
}

// The table is in the order of SizeCode's results; codes beyond its end give an empty name.
const char* OperandSizeName(unsigned word) {
  if ((word & 0xF00) == kOperandRegister) return "";
  static const char* const names[] = {"",         "byte ",   "word ",        "dword ", "qword ",   "16byte ",
                                      "float32 ", "double ", "long double ", "BCD10 ", "SIMD128 ", "FPENV224 "};
  unsigned size = (word >> 20) & 0xF;
  return size < sizeof names / sizeof names[0] ? names[size] : "";
}

const char* OperandTypeName(unsigned word) {
  switch (word & 0xF00) {
    case kOperandRelative: return "rel ";
    case kOperandAbsolute: return "addr ";
    case kOperandMemory: return "ptr ";
    case kOperandPointer: return "ptr* ";
    case kOperandOffset: return "offset ";
    default: return "";
  }
}

// The word 0x300500 (memory, size 3) writes "dword ptr ".
void PrintOperandFlags(ReportFile& file, unsigned word) {
  file.Write(OperandModifierName(word));
  file.Write(OperandSizeName(word));
  file.Write(OperandTypeName(word));
}

// Returns the instruction's length, or 0 when it cannot be decoded or its length is not the
// expected one. With print false it only makes this test.
unsigned PrintInstruction(ReportFile& file, uintptr_t address, int expectedLength, uintptr_t framePointer, bool print) {
  Instruction insn;
  if (!DecodeAt(address, insn)) return 0;
  if (expectedLength != kAnyLength && insn.length != static_cast<unsigned>(expectedLength)) return 0;
  if (!print) return insn.length;
  file.Write("\t");
  file.Pointer(address);
  file.Write("\t");
  for (int i = 0; i < kByteColumns; ++i) {
    if (static_cast<unsigned>(i) < insn.length) file.Print("%02x", insn.bytes[i]);
    else file.Write("  ");
  }
  file.Print("\t%-8s ", insn.mnemonic);
  PrintOperand(file, insn.operand[0], true);
  PrintOperand(file, insn.operand[1], false);
  PrintOperand(file, insn.operand[2], false);
  // A return is left out, as its operand is a count of bytes to pop and not a target.
  if (IsControlFlow(insn.type) && insn.type != kInsnReturn) PrintBranchTarget(file, address, insn, framePointer);
  file.Write("\n");
  return insn.length;
}

// x86 code cannot be read backwards, as instruction lengths vary. So every start in the window is
// tried, and the longest run of instructions that ends exactly at address is taken as the likely
// one. Returns the length of that run, 0 for none.
int WritePrecedingInstructions(ReportFile& file, uintptr_t address, uintptr_t framePointer, bool print) {
  // Each start address is decoded once: length[s] is the length of the
  // instruction that starts s bytes before address. chain[d] is the longest
  // chain ending d bytes before address, next[d] the distance its winner
  // starts at; the farther candidate wins ties, as it is tried first.
  unsigned char length[kWindow + 1] = {};
  unsigned char chain[kWindow + 1] = {};
  unsigned short next[kWindow + 1] = {};
  RangeProbe probe;
  for (int s = 1; s <= kWindow; ++s) {
    // Stops before the subtraction below would wrap past address 0.
    if (address < static_cast<uintptr_t>(s)) break;
    Instruction insn;
    if (DecodeAt(address - static_cast<uintptr_t>(s), insn, probe) && insn.length <= kMaxCandidate)
      length[s] = static_cast<unsigned char>(insn.length);
  }
  // Distances go down so that chain[s], farther away, is final when used. With length[5] = 3 and
  // length[2] = 2 alone, chain[2] becomes 1 with next 5, then chain[0] becomes 2 with next 2.
  for (int d = kWindow; d >= 0; --d) {
    for (int k = kMaxCandidate; k >= 1; --k) {
      int s = d + k;
      if (s > kWindow || length[s] != k) continue;
      int candidate = 1 + chain[s];
      if (candidate > kMaxChain) candidate = kMaxChain;
      if (candidate > chain[d]) {
        chain[d] = static_cast<unsigned char>(candidate);
        next[d] = static_cast<unsigned short>(s);
      }
    }
  }
  if (print && chain[0] > 0) {
    int starts[kMaxChain];
    int n = 0;
    // The links lead away from address, so the starts are collected nearest first and printed in
    // reverse. The cap on chain[0] keeps n within the array.
    for (int d = next[0]; n < chain[0]; d = next[d]) starts[n++] = d;
    for (int i = n - 1; i >= 0; --i)
      PrintInstruction(file, address - static_cast<uintptr_t>(starts[i]), kAnyLength, framePointer, true);
  }
  return chain[0];
}

void WriteDisassembly(ReportFile& file, uintptr_t address, uintptr_t framePointer) {
  WritePrecedingInstructions(file, address, framePointer, true);
  file.Write("==>");
  unsigned length = PrintInstruction(file, address, kAnyLength, framePointer, true);
  // A length of 0 ends the listing, since the start of the next instruction is then unknown.
  for (int i = 0; i < kFollowingLines && length != 0; ++i) {
    address += length;
    length = PrintInstruction(file, address, kAnyLength, framePointer, true);
  }
}

}  // namespace exguard
