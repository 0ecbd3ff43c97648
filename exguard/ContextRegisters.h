#pragma once
// The frame of a thread context by architecture: the report is defined for
// 32-bit x86 (EIP, ESP, EBP); the 64-bit build reads RIP, RSP and RBP.
#include <windows.h>

#include <cstdint>

namespace exguard {

#ifdef _WIN64
inline uintptr_t InstructionPointer(const CONTEXT& c) { return c.Rip; }
inline uintptr_t StackPointer(const CONTEXT& c) { return c.Rsp; }
inline uintptr_t FramePointer(const CONTEXT& c) { return c.Rbp; }
#else
inline uintptr_t InstructionPointer(const CONTEXT& c) { return c.Eip; }
inline uintptr_t StackPointer(const CONTEXT& c) { return c.Esp; }
inline uintptr_t FramePointer(const CONTEXT& c) { return c.Ebp; }
#endif

inline bool HasBlock(const CONTEXT& c, DWORD flag) { return (c.ContextFlags & flag) == flag; }

}  // namespace exguard
