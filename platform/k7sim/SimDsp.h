#pragma once
// The simulated driver's DSP requests and host port (SimDsp.cpp).
#include <cstdint>

#include <windows.h>

#include "SimState.h"

// Answers a DSP request of an open device; false when code is not a DSP request.
bool SimDspRequest(int device, SimDevice& d, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   DWORD& bytes, bool& ok);
// The device was closed: its interrupt event is gone.
void SimDspForget(int device);
// Every device's DSPs back to their power-on state (SimReset).
void SimDspResetAll();
