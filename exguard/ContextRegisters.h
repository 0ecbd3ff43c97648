#pragma once
// The frame of a thread context by architecture: the report is defined for
// 32-bit x86 (EIP, ESP, EBP); the 64-bit build reads RIP, RSP and RBP.
#include <windows.h>

#include <cstdint>

namespace exguard {

// The registers whose memory the report dumps, in dump order: SI, DI, AX,
// BX, CX, DX.
struct DumpRegisters {
  const char* names[6];
  uintptr_t values[6];
};

#ifdef _WIN64
inline DumpRegisters RegistersToDump(const CONTEXT& c) {
  return {{"RSI", "RDI", "RAX", "RBX", "RCX", "RDX"}, {c.Rsi, c.Rdi, c.Rax, c.Rbx, c.Rcx, c.Rdx}};
}
inline uintptr_t InstructionPointer(const CONTEXT& c) { return c.Rip; }
inline uintptr_t StackPointer(const CONTEXT& c) { return c.Rsp; }
inline uintptr_t FramePointer(const CONTEXT& c) { return c.Rbp; }
#else
inline DumpRegisters RegistersToDump(const CONTEXT& c) {
  return {{"ESI", "EDI", "EAX", "EBX", "ECX", "EDX"}, {c.Esi, c.Edi, c.Eax, c.Ebx, c.Ecx, c.Edx}};
}
inline uintptr_t InstructionPointer(const CONTEXT& c) { return c.Eip; }
inline uintptr_t StackPointer(const CONTEXT& c) { return c.Esp; }
inline uintptr_t FramePointer(const CONTEXT& c) { return c.Ebp; }
#endif

inline bool HasBlock(const CONTEXT& c, DWORD flag) { return (c.ContextFlags & flag) == flag; }

}  // namespace exguard
