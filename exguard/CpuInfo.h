#pragma once
// The processor's name from its vendor text, family, model and stepping, and
// its clock speed measured with the time-stamp counter.
#include <windows.h>

#include <cstdint>

// The platform headers define a macro of this name for the intrinsic.
#undef ReadTimeStampCounter

namespace exguard {

// The 12-character CPUID vendor text (EBX, EDX, ECX of leaf 0) and a
// terminator.
void GetCpuVendor(char vendor[13]);

// First position (0 .. 12 - key length) of key in vendor; -1 for none.
int FindVendorKey(const char* vendor, const char* key);

// The name for a vendor text, family and revision (model in the high byte,
// stepping in the low byte); "" when none is known.
const char* ProcessorNameFor(const char* vendor, int family, unsigned revision);

// The same for the processor this runs on.
const char* GetProcessorName(int family, unsigned revision);

// MHz over count runs of milliseconds each, at the given thread priority and
// priority class (0x7FFFFFFF and 0 leave them); 0 when nothing was measured
// or the result is not positive.
int MeasureCpuSpeed(int count, int milliseconds, int threadPriority, unsigned priorityClass);

using MeasuredRoutine = void (*)(int milliseconds);
uint64_t MeasureCycles(MeasuredRoutine routine, int argument);
void BusyWaitMilliseconds(int milliseconds);
void CalibrationLoop(int milliseconds);

uint64_t ReadTimeStampCounter();

}  // namespace exguard
