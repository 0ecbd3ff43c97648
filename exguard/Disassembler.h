#pragma once
// The decoder over libdisasm: one x86 instruction with the properties the
// listing is written from (32-bit x86 code, Intel syntax).
#include <cstddef>
#include <cstdint>

#include "MemoryProbe.h"

namespace exguard {

// Operand type word: kind in 0xF00, modifier in 0xF000, segment override in
// 0x70000, size in (word >> 20) & 0xF.
inline constexpr unsigned kOperandRegister = 0x100;
inline constexpr unsigned kOperandImmediate = 0x200;
inline constexpr unsigned kOperandRelative = 0x300;
inline constexpr unsigned kOperandAbsolute = 0x400;
inline constexpr unsigned kOperandMemory = 0x500;
inline constexpr unsigned kOperandPointer = 0x600;
inline constexpr unsigned kOperandOffset = 0x700;
inline constexpr unsigned kModSigned = 0x1000;
inline constexpr unsigned kModString = 0x2000;
inline constexpr unsigned kModConst = 0x4000;
inline constexpr unsigned kOperandSegmentBits = 0x70000;
inline constexpr unsigned kOperandSizeByte = 1;

// Instruction types of the control-flow group 0x1000 to 0x1FFF.
inline constexpr unsigned kInsnCall = 0x1003;
inline constexpr unsigned kInsnCallConditional = 0x1004;
inline constexpr unsigned kInsnReturn = 0x1005;
inline bool IsControlFlow(unsigned type) { return (type & 0xF000) == 0x1000; }

struct Operand {
  char text[64];  // empty when absent
  unsigned type;  // type word
};

struct Instruction {
  unsigned length;
  unsigned type;
  char mnemonic[16];
  Operand operand[3];  // destination, source, auxiliary
  // Of the destination operand:
  bool baseIsFramePointer;
  int32_t displacement;  // memory expression or absolute address
  int32_t relative;      // relative operand
  unsigned char bytes[16];
};

// Initialises the decoder for its lifetime (nested sessions share one).
class DisasmSession {
 public:
  DisasmSession();
  ~DisasmSession();
  DisasmSession(const DisasmSession&) = delete;
  DisasmSession& operator=(const DisasmSession&) = delete;
};

// Decodes the instruction at address from the available bytes there; false
// (length 0) when they hold no valid instruction.
bool Decode(const unsigned char* code, size_t available, uintptr_t address, Instruction& out);

// Copies the bytes at address (8 at least) and decodes the instruction there.
bool DecodeAt(uintptr_t address, Instruction& out);
// The same, its readability tests answered by a probe of the listing.
bool DecodeAt(uintptr_t address, Instruction& out, RangeProbe& probe);

}  // namespace exguard
