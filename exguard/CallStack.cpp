#include "AddressDescription.h"
#include "Disassembler.h"
#include "FaultSections.h"
#include "Listing.h"
#include "MemoryProbe.h"

namespace exguard {
namespace {

constexpr int kMaxFrames = 256;
constexpr size_t kMaxLocalData = 2048;
constexpr int kFrameRuleWidth = 49;
constexpr int kMaxCallLength = 11;
constexpr uintptr_t kWord = sizeof(uintptr_t);

// Bytes from low up to high, capped; 0 when high lies below low.
size_t LocalDataLength(uintptr_t low, uintptr_t high) {
  if (high <= low) return 0;
  return high - low < kMaxLocalData ? high - low : kMaxLocalData;
}

}  // namespace

uintptr_t FindCallBefore(uintptr_t ret) {
  RangeProbe probe;
  for (int i = 1; i <= kMaxCallLength; ++i) {
    uintptr_t at = ret - static_cast<uintptr_t>(i);
    if (at > ret) break;
    Instruction insn;
    if (DecodeAt(at, insn, probe) && insn.length == static_cast<unsigned>(i) &&
        (insn.type == kInsnCall || insn.type == kInsnCallConditional))
      return at;
  }
  return 0;
}

void WriteStackFrame(ReportFile& file, uintptr_t p) {
  DisasmSession session;
  uintptr_t saved = 0, ret = 0;
  ReadPointer(p, saved);
  ReadPointer(p + kWord, ret);
  uintptr_t site = FindCallBefore(ret);
  if (site == 0) site = ret;
  file.Write("\n");
  file.Pointer(site);
  file.Write(": ");
  DescribeAddress(file, site);
  file.Write("\n");
  WriteMemoryDump(file, "local data:", p, LocalDataLength(p, saved));
  file.Write("\nLast instruction:\n");
  PrintInstruction(file, site, kAnyLength, saved, true);
  file.Write("\n");
  file.Repeat('-', kFrameRuleWidth);
  file.Write("\n");
  file.Flush();
}

void WriteCallStack(ReportFile& file, uintptr_t framePointer, uintptr_t stackPointer) {
  // The chain is collected first and written oldest first. It ends at a
  // misaligned or unreadable frame, at a frame off the thread's stack (from
  // its stack pointer to the top of the stack's allocation: code that keeps
  // no frame pointer leaves data in its place, which may point anywhere), at
  // a return address outside code (data left where a frame pointer was
  // expected), and where a saved frame pointer
  // does not move up the stack (a loop or a corrupt chain), after at most
  // kMaxFrames frames.
  const uintptr_t stackTop = AllocationEnd(stackPointer);
  uintptr_t frames[kMaxFrames];
  int count = 0;
  for (uintptr_t p = framePointer; count < kMaxFrames;) {
    if (p < stackPointer || p > stackTop || stackTop - p < 2 * kWord) break;
    uintptr_t saved = 0, ret = 0;
    if (p % 4 != 0 || !ReadPointer(p, saved) || !ReadPointer(p + kWord, ret)) break;
    if (AllocationBase(ret) == 0 || !IsExecutable(ret)) break;
    frames[count++] = p;
    if (saved <= p) break;
    p = saved;
  }
  for (int i = count - 1; i >= 0; --i) WriteStackFrame(file, frames[i]);
}

void WriteLastStackFrame(ReportFile& file, uintptr_t ip, uintptr_t sp, uintptr_t fp) {
  file.Write("\n");
  file.Pointer(ip);
  file.Write(": ");
  DescribeAddress(file, ip);
  file.Write("\n");
  WriteMemoryDump(file, "local data:", sp, LocalDataLength(sp, fp));
  file.Write("\n");
}

}  // namespace exguard
