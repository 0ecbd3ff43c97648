#pragma once
// The demodulator programs' side of the simulated DSP (SimDemod.cpp), as told
// by the DSP memory model (SimDsp.cpp).
#include <cstdint>

#include <windows.h>

// The host wrote count words of pair 0 from address on.
void SimDemodWrote(int device, uint32_t address, uint32_t count);
// The DSPs of a device were reset.
void SimDemodReset(int device);
void SimDemodResetAll();

// From SimDsp.cpp: the event the library registered for DSP interrupts.
HANDLE SimDspEventOf(int device);
