/*
 * Writes the part of a report that comes from one thread context: the register values, then the
 * call stack, last frame and code listing, then the memory the general registers point at.
 * WriteContext sets this order and calls MarkSection before each part. Register rows, stack parts
 * and dumps depend on the context's flags, so a partial context gives a shorter report. The 32-
 * and 64-bit builds define block writers of the same names, which lets the code after them serve
 * both.
 */
#include <cstring>

#include "ContextRegisters.h"
#include "Disassembler.h"
#include "FaultSections.h"
#include "Listing.h"
#include "MemoryProbe.h"
#include "ReportWriter.h"

namespace exguard {
namespace {

constexpr int kRuleWidth = 98;
constexpr size_t kRegisterDump = 512;
constexpr int kFpuRegisterBytes = 80;
constexpr int kExtendedBytes = 512;

void WriteFpuRegisters(ReportFile& file, const unsigned char* bytes) {
  file.Write("\tREGS:\t");
  for (int i = 0; i < kFpuRegisterBytes; ++i) {
    file.Print("%02x", bytes[i]);
    // An x87 register takes ten bytes, so a space follows bytes 9, 19 and so on up to 79, giving
    // eight groups.
    if (i % 10 == 9) file.Write(" ");
  }
  file.Write("\n");
}

void WriteExtendedRegisters(ReportFile& file, const unsigned char* bytes) {
  file.Write("\nExtended registers:");
  for (int i = 0; i < kExtendedBytes; ++i) {
    // The row test comes first because a multiple of 32 is also a multiple of 8. Byte 0 starts a
    // row, byte 4 gets a dash, byte 8 a space and byte 32 the next row.
    if (i % 32 == 0) file.Write("\n\t");
    else if (i % 8 == 4) file.Write("-");
    else if (i % 8 == 0) file.Write(" ");
    file.Print("%02x", bytes[i]);
  }
}

// The blocks whose registers differ between the 32- and 64-bit contexts.
#ifdef _WIN64
constexpr DWORD kExtendedBlock = CONTEXT_FLOATING_POINT;  // FXSAVE area in the float block

void WriteDebugBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("DR0=0x%016llx DR1=0x%016llx DR2=0x%016llx DR3=0x%016llx DR6=0x%016llx DR7=0x%016llx\n", c.Dr0, c.Dr1,
             c.Dr2, c.Dr3, c.Dr6, c.Dr7);
}

void WriteFpuBlock(ReportFile& file, const CONTEXT& c) {
  const XMM_SAVE_AREA32& f = c.FltSave;
  // The control words and selectors are narrower than int and get promoted, so they take %08x; the
  // offsets and MxCsr are DWORDs, which are unsigned long and need %08lx.
  file.Print(
      "FPU:\tControl=0x%08x Status=0x%08x Tag=0x%08x ErrOffset=0x%08lx ErrSel=0x%08x "
      "DataOffset=0x%08lx DataSel=0x%08x MxCsr=0x%08lx\n",
      f.ControlWord, f.StatusWord, f.TagWord, f.ErrorOffset, f.ErrorSelector, f.DataOffset, f.DataSelector, f.MxCsr);
  // The eight x87 registers, 10 bytes each, as the 32-bit save area holds them.
  unsigned char x87[kFpuRegisterBytes];
  // A FloatRegisters slot is 16 bytes wide but an x87 value fills only its first 10: register 3 is
  // read from byte 48 and lands at byte 30.
  for (int r = 0; r < 8; ++r) std::memcpy(x87 + r * 10, &f.FloatRegisters[r], 10);
  WriteFpuRegisters(file, x87);
}

void WriteIntegerBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("RAX=0x%016llx RBX=0x%016llx RCX=0x%016llx RDX=0x%016llx RSI=0x%016llx RDI=0x%016llx\n", c.Rax, c.Rbx,
             c.Rcx, c.Rdx, c.Rsi, c.Rdi);
  file.Print(
      "R8=0x%016llx R9=0x%016llx R10=0x%016llx R11=0x%016llx R12=0x%016llx R13=0x%016llx "
      "R14=0x%016llx R15=0x%016llx\n",
      c.R8, c.R9, c.R10, c.R11, c.R12, c.R13, c.R14, c.R15);
}

void WriteControlBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("RIP=0x%016llx RBP=0x%016llx ECS=0x%08x ESS=0x%08x RSP=0x%016llx EFlags=0x%08lx\n", c.Rip, c.Rbp, c.SegCs,
             c.SegSs, c.Rsp, c.EFlags);
}

const unsigned char* ExtendedArea(const CONTEXT& c) { return reinterpret_cast<const unsigned char*>(&c.FltSave); }

#else
constexpr DWORD kExtendedBlock = CONTEXT_EXTENDED_REGISTERS;

void WriteDebugBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("DR0=0x%08lx DR1=0x%08lx DR2=0x%08lx DR3=0x%08lx DR6=0x%08lx DR7=0x%08lx\n", c.Dr0, c.Dr1, c.Dr2, c.Dr3,
             c.Dr6, c.Dr7);
}

void WriteFpuBlock(ReportFile& file, const CONTEXT& c) {
  const FLOATING_SAVE_AREA& f = c.FloatSave;
  file.Print(
      "FPU:\tControl=0x%08lx Status=0x%08lx Tag=0x%08lx ErrOffset=0x%08lx ErrSel=0x%08lx "
      "DataOffset=0x%08lx DataSel=0x%08lx NpxState=0x%08lx\n",
      f.ControlWord, f.StatusWord, f.TagWord, f.ErrorOffset, f.ErrorSelector, f.DataOffset, f.DataSelector,
      f.Cr0NpxState);
  WriteFpuRegisters(file, f.RegisterArea);
}

void WriteIntegerBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("EAX=0x%08lx EBX=0x%08lx ECX=0x%08lx EDX=0x%08lx ESI=0x%08lx EDI=0x%08lx\n", c.Eax, c.Ebx, c.Ecx, c.Edx,
             c.Esi, c.Edi);
}

void WriteControlBlock(ReportFile& file, const CONTEXT& c) {
  file.Print("EIP=0x%08lx EBP=0x%08lx ECS=0x%08lx ESS=0x%08lx ESP=0x%08lx EFlags=0x%08lx\n", c.Eip, c.Ebp, c.SegCs,
             c.SegSs, c.Esp, c.EFlags);
}

const unsigned char* ExtendedArea(const CONTEXT& c) { return c.ExtendedRegisters; }

#endif

void WriteRegisterBlocks(ReportFile& file, const CONTEXT& c) {
  file.Write("\n");
  if (HasBlock(c, CONTEXT_DEBUG_REGISTERS)) WriteDebugBlock(file, c);
  if (HasBlock(c, CONTEXT_FLOATING_POINT)) WriteFpuBlock(file, c);
  file.Write("\n");
  // Segment selectors are 16 bits wide in the 64-bit context and 32 in the other; the casts let
  // one format string serve both.
  if (HasBlock(c, CONTEXT_SEGMENTS))
    file.Print("GS=0x%08lx FS=0x%08lx ES=0x%08lx DS=0x%08lx\n", static_cast<unsigned long>(c.SegGs),
               static_cast<unsigned long>(c.SegFs), static_cast<unsigned long>(c.SegEs),
               static_cast<unsigned long>(c.SegDs));
  if (HasBlock(c, CONTEXT_INTEGER)) WriteIntegerBlock(file, c);
  if (HasBlock(c, CONTEXT_CONTROL)) WriteControlBlock(file, c);
  // In the 64-bit build this tests the same flag as the FPU block, so both appear together and
  // show one save area, first decoded, then raw.
  if (HasBlock(c, kExtendedBlock)) WriteExtendedRegisters(file, ExtendedArea(c));
  file.Write("\n");
}

void WriteRegisterDumps(ReportFile& file, const CONTEXT& c) {
  const DumpRegisters r = RegistersToDump(c);
  // Relies on RegistersToDump listing SI first and DI second; the test for index 1 below depends
  // on the same order.
  const uintptr_t si = r.values[0], di = r.values[1];
  for (int i = 0; i < 6; ++i) {
    // DI gets a dump of its own only when it lies beyond SI's.
    if (i == 1 && (di > si ? di - si : si - di) <= kRegisterDump) continue;
    WriteMemoryDump(file, r.names[i], r.values[i], kRegisterDump);
  }
}

void WriteFaultListing(ReportFile& file, uintptr_t ip, uintptr_t sp, uintptr_t fp) {
  DisasmSession session;
  if (IsReadable(ip, 8)) {
    WriteDisassembly(file, ip, fp);
    return;
  }
  // A call through a bad pointer: the call that got there sits before the
  // return address on top of the stack.
  uintptr_t ret = 0;
  if (!ReadPointer(sp, ret)) return;
  // FindCallBefore gives 0 when no call instruction ends exactly at ret, and then nothing is
  // listed. For a two-byte call that returns to 0x401002, the listing starts at 0x401000.
  if (uintptr_t call = FindCallBefore(ret)) WriteDisassembly(file, call, fp);
}

}  // namespace

void WriteContext(ReportFile& file, const CONTEXT* context) {
  const CONTEXT& c = *context;
  MarkSection("registers");
  WriteRegisterBlocks(file, c);
  file.Flush();
  if (HasBlock(c, CONTEXT_CONTROL)) {
    uintptr_t ip = InstructionPointer(c), sp = StackPointer(c), fp = FramePointer(c);
    file.Write("\n");
    file.Repeat('=', kRuleWidth);
    file.Write("\nThe call stack:\n");
    MarkSection("call stack");
    WriteCallStack(file, fp, sp);
    // WriteCallStack goes from the oldest frame to the newest and describes call sites, so the
    // place where ip itself stands is still to be described and comes last.
    file.Write("\nThe last stack frame:\n");
    MarkSection("last frame");
    WriteLastStackFrame(file, ip, sp, fp);
    file.Write("\nDisassembly:\n");
    MarkSection("disassembly");
    WriteFaultListing(file, ip, sp, fp);
    file.Write("\n");
    file.Repeat('=', kRuleWidth);
    file.Write("\n");
    file.Flush();
  }
  // The six dumped registers belong to the integer block; without it their fields hold no captured
  // values to use as addresses.
  if (HasBlock(c, CONTEXT_INTEGER)) {
    MarkSection("dumps");
    WriteRegisterDumps(file, c);
  }
  file.Flush();
}

}  // namespace exguard
