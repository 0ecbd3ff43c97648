#pragma once
// The sections that describe the fault: exception record, registers, call
// stack, memory dumps and every thread of the process.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "ReportFile.h"

namespace exguard {

// The name of an exception code; nullptr for a code without one.
const char* ExceptionName(DWORD code);

void WriteExceptionRecord(ReportFile& file, const EXCEPTION_RECORD* record);

// The registers of a context, then (with its control block) the call stack,
// the disassembly, and (with its integer block) the register dumps.
void WriteContext(ReportFile& file, const CONTEXT* context);

// Walks the frame-pointer chain on the stack that holds stackPointer.
void WriteCallStack(ReportFile& file, uintptr_t framePointer, uintptr_t stackPointer);
void WriteStackFrame(ReportFile& file, uintptr_t framePointer);
void WriteLastStackFrame(ReportFile& file, uintptr_t ip, uintptr_t sp, uintptr_t fp);

// The start of a call or conditional call that ends right before ret; 0 when
// there is none.
uintptr_t FindCallBefore(uintptr_t ret);

void WriteMemoryDump(ReportFile& file, const char* name, uintptr_t start, size_t length);

// The least time between a thread's two samples: a thread whose two samples
// are the same is reported as not running.
inline constexpr DWORD kThreadSampleGapMs = 300;

// Takes the first of the two samples of every other thread of this process
// as the report begins, so that the gap before the second one passes while
// the other sections are written. WriteThreadList begins it itself when it
// was not begun.
void BeginThreadSamples(DWORD currentThread, DWORD skipThread);

// One block per thread of this process. currentThread is labelled as the
// current one (the faulting thread); skipThread (the report's own writer
// thread) is left out.
void WriteThreadList(ReportFile& file, DWORD currentThread, DWORD skipThread);

// How long, in all, the second samples of the last thread list slept to
// let their gap pass: one gap at most, however many threads were listed.
// Read by tests, which cannot tell that by the clock on a loaded machine.
DWORD ThreadSampleSleptMs();

}  // namespace exguard
