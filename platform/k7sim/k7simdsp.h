#pragma once
// Test controls of the simulated receiver's DSPs. The DSP side lives in the
// process that opened the device, like the driver's mapped host port.
//
// Memory model per DSP pair (0 = DSPs 0-1, 1 = DSPs 2-3): addresses below
// 0x4000 are program words of two 16-bit values each (low half first), from
// 0x4000 data words of 16 bits; 32-bit addresses (bit 31 is the host port's
// address flag and is ignored) hold one word each. Successive words of a
// transfer go to successive values.
#include "k7sim.h"

// Which placeholder program a pair 0 booted last (its kind word; 0 = none or reset).
K7SIM_API int SimDspProgram(int device);
// The interrupt event the library registered, if any.
K7SIM_API BOOL SimDspEventRegistered(int device);

K7SIM_API void SimDspPeek(int device, int pair, uint32_t address, uint16_t* words, uint32_t count);
K7SIM_API void SimDspPoke(int device, int pair, uint32_t address, const uint16_t* words, uint32_t count);

// One DSP interrupt. With the vector program booted it first waits up to
// ackWaitMs for the previous buffer to be acknowledged (FALSE when it is not),
// then fills the next buffer (1..4) with the device's interrupt count and
// posts its number. Then it signals the registered event (FALSE without one).
K7SIM_API BOOL SimDspInterrupt(int device, uint32_t ackWaitMs);
// Interrupts raised for the vector program so far (the value its last buffer holds).
K7SIM_API uint32_t SimDspInterruptCount(int device);

// Host-port register accesses of PCI devices, oldest first.
enum SimHostPortOp : uint32_t { kSimHostPortStore = 1, kSimHostPortRead = 2 };
struct SimHostPortAccess {
  int32_t device;
  uint32_t op;        // SimHostPortOp
  uint32_t reg;       // offset from the host-port address: 0 / 4 data, 16 / 20 address register
  uint32_t value;     // stored value, or the number of words read
};
K7SIM_API int SimHostPortLogCount();
K7SIM_API BOOL SimHostPortLogEntry(int index, SimHostPortAccess* access);
K7SIM_API void SimHostPortClearLog();
