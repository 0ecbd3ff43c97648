/*
 * Turns the machine code at an address into an Instruction, with libdisasm doing the decoding.
 * DecodeAt copies the bytes through a RangeProbe, then Decode runs the decoder inside a
 * DisasmSession and copies text, type words and branch data out of the operand list before freeing
 * it.
 */
#include "Disassembler.h"

#include <windows.h>

#include <cstring>

#include "MemoryProbe.h"

extern "C" {
#include <libdis.h>

// libdisasm's operand lists live on a heap of their own (see CMakeLists).
void* ExguardDisasmCalloc(size_t count, size_t size);
void ExguardDisasmFree(void* block);
}

namespace {

// Created on first use. A fault may leave the process heap locked, and decoding must not wait for
// that lock.
HANDLE DisasmHeap() {
  static HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}

int g_sessions = 0;

}  // namespace

// Refuses a product that would wrap: with a 32-bit size_t, 0x10000 items of 0x10000 bytes multiply
// to 0, but SIZE_MAX / size is 0xFFFF, below count, so the result is nullptr.
extern "C" void* ExguardDisasmCalloc(size_t count, size_t size) {
  HANDLE heap = DisasmHeap();
  if (!heap || (size != 0 && count > SIZE_MAX / size)) return nullptr;
  return HeapAlloc(heap, HEAP_ZERO_MEMORY, count * size);
}

extern "C" void ExguardDisasmFree(void* block) {
  if (block) HeapFree(DisasmHeap(), 0, block);
}

namespace exguard {
namespace {

// The read-ahead a decode gets; x86 instructions are at most 15 bytes long.
constexpr size_t kMaxInstruction = 16;
constexpr size_t kMinReadable = 8;

// The result must fit the four size bits of the type word and index the name table in Listing.cpp;
// 0 prints no size.
unsigned SizeCode(x86_op_datatype type) {
  if (type >= op_byte && type <= op_bcd) return type;
  if (type == op_ssimd || type == op_dsimd) return 10;
  if (type == op_fpuenv16 || type == op_fpuenv32) return 11;
  return 0;
}

unsigned KindCode(x86_op_type type) {
  switch (type) {
    case op_register: return kOperandRegister;
    case op_immediate: return kOperandImmediate;
    case op_relative_near:
    case op_relative_far: return kOperandRelative;
    case op_absolute: return kOperandAbsolute;
    case op_expression: return kOperandMemory;
    case op_offset: return kOperandOffset;
    default: return 0;
  }
}

// A signed dword immediate, for example, gives 0x200 | 3 << 20 | 0x1000 = 0x301200.
unsigned TypeWord(const x86_op_t& op) {
  unsigned word = KindCode(op.type) | (SizeCode(op.datatype) << 20);
  if (op.flags & op_signed) word |= kModSigned;
  if (op.flags & op_string) word |= kModString;
  if (op.flags & op_constant) word |= kModConst;
  // Every segment flag sets the same bit: the word tells that there is an override, not which one.
  if (op.flags & 0xF00) word |= 0x10000;
  return word;
}

void TakeOperand(x86_op_t* op, Operand& out) {
  out.text[0] = '\0';
  out.type = 0;
  // Implied operands (the stack pointer of a push, say) are not written.
  if (!op || (op->flags & op_implied)) return;
  x86_format_operand(op, out.text, sizeof out.text, intel_syntax);
  out.type = TypeWord(*op);
}

void TakeDestination(const x86_op_t* op, Instruction& out) {
  out.baseIsFramePointer = false;
  out.displacement = 0;
  out.relative = 0;
  if (!op) return;
  // The operand's data is a union, so its type decides which member may be read.
  switch (op->type) {
    case op_expression:
      // libdisasm numbers its registers its own way: match the frame pointer
      // by name.
      out.baseIsFramePointer = std::strcmp(op->data.expression.base.name, "ebp") == 0;
      out.displacement = op->data.expression.disp;
      break;
    case op_absolute: out.displacement = static_cast<int32_t>(op->data.absolute.offset.off32); break;
    case op_offset: out.displacement = static_cast<int32_t>(op->data.offset); break;
    case op_relative_near: out.relative = op->data.relative_near; break;
    case op_relative_far: out.relative = op->data.relative_far; break;
    default: break;
  }
}

}  // namespace

// The first session sets libdisasm up and the last one cleans it up, so Decode can open its own
// inside a caller's.
DisasmSession::DisasmSession() {
  if (g_sessions++ == 0) x86_init(opt_none, nullptr, nullptr);
}

DisasmSession::~DisasmSession() {
  if (--g_sessions == 0) x86_cleanup();
}

bool Decode(const unsigned char* code, size_t available, uintptr_t address, Instruction& out) {
  std::memset(&out, 0, sizeof out);
  unsigned char bytes[kMaxInstruction] = {};
  size_t n = available < kMaxInstruction ? available : kMaxInstruction;
  std::memcpy(bytes, code, n);
  DisasmSession session;
  x86_insn_t insn;
  std::memset(&insn, 0, sizeof insn);
  // libdisasm addresses are 32-bit; in the 64-bit build targets it prints
  // keep only the low half of the address.
  unsigned size = x86_disasm(bytes, static_cast<unsigned>(n), static_cast<uint32_t>(address), 0, &insn);
  // A size above n means the instruction runs past the bytes given, into the zero padding. The
  // list is freed here too, as a failed decode may have added operands.
  if (size == 0 || size > n) {
    x86_oplist_free(&insn);
    return false;
  }
  out.length = size;
  out.type = insn.type;
  std::memcpy(out.bytes, bytes, size);
  // At most 15 characters are copied; the memset above supplies the terminator.
  std::memcpy(out.mnemonic, insn.mnemonic, strnlen(insn.mnemonic, sizeof out.mnemonic - 1));
  TakeOperand(x86_operand_1st(&insn), out.operand[0]);
  TakeOperand(x86_operand_2nd(&insn), out.operand[1]);
  TakeOperand(x86_operand_3rd(&insn), out.operand[2]);
  TakeDestination(x86_operand_1st(&insn), out);
  x86_oplist_free(&insn);
  return true;
}

bool DecodeAt(uintptr_t address, Instruction& out, RangeProbe& probe) {
  std::memset(&out, 0, sizeof out);
  unsigned char bytes[kMaxInstruction];
  size_t available = kMaxInstruction;
  // Near the end of readable memory 16 bytes may be too many: with 10 left, the first read fails
  // and the one of 8 succeeds.
  if (!probe.Read(address, bytes, available)) {
    available = kMinReadable;
    if (!probe.Read(address, bytes, available)) return false;
  }
  return Decode(bytes, available, address, out);
}

bool DecodeAt(uintptr_t address, Instruction& out) {
  RangeProbe probe;
  return DecodeAt(address, out, probe);
}

}  // namespace exguard
