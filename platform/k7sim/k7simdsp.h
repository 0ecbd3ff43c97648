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
  uint32_t op;     // SimHostPortOp
  uint32_t reg;    // offset from the host-port address: 0 / 4 data, 16 / 20 address register
  uint32_t value;  // stored value, or the number of words read
};
K7SIM_API int SimHostPortLogCount();
K7SIM_API BOOL SimHostPortLogEntry(int index, SimHostPortAccess* access);
K7SIM_API void SimHostPortClearLog();

// The demodulator programs (PCI and USB). Each step makes one block:
//  PCI: waits up to ackWaitMs for the last block's acknowledgement (FALSE
//       when it does not come), fills IF block b and audio block b (b = 1..5
//       in turn) and the six measurement words, posts b and interrupts.
//  USB: pushes 256 records (2048 bytes) into the first stream: sync records
//       {0x55AA, 0x55AA, 0x55AA, 0} from the boot until a control word
//       without 0x1000 is written and again while one with 0x1000 is,
//       data records {IF, IF, IF, audio} otherwise (FALSE when the stream
//       does not run); with the second stream running, 256 probe frames
//       (1,024 bytes) into it.
K7SIM_API BOOL SimDemodStep(int device, uint32_t ackWaitMs);
// Steps on a timer thread every periodMs (0 stops it).
K7SIM_API void SimDemodAutoRun(int device, uint32_t periodMs);
// What the blocks carry: 768 IF samples, 512 audio values (USB records carry
// every second one), 6 measurement words; a null pointer keeps that part.
K7SIM_API void SimDemodScript(int device, const int16_t* ifSamples, const int16_t* audio, const uint16_t* measurements);
// The USB stream starts with this many stray bytes before the first record.
K7SIM_API void SimDemodMisalign(int device, uint32_t bytes);
// The program's own signal instead of the script: an IF carrier at offsetHz
// from the 12 kHz IF centre, its modulation and uniform noise, made
// continuously. The program then demodulates it by word 0x400F (AM 0 and 1,
// sideband 2 and 3, FM 4), scales the 16,000 Hz audio by the volume word
// 0x4016 / 256, routes the two probes the control word 0x4018 selects (lower
// bit first; probe 0x10 is the audio, probe bit k otherwise the constant
// 100 x (k + 1)) into the PCI audio buffers and the USB probe stream, takes
// its IF (audio) from the playback ring at 0x46FE while the control word
// carries 0x8000 (0x4000), zeros USB audio words while it carries 0x400,
// marks the first USB record after a mailbox write of 1 as {0, 0, 0, 1},
// and keeps the noise amplitude in word 0x4020. A null signal goes back to
// the script.
enum SimModulation : int32_t { kSimModNone = 0, kSimModAm = 1, kSimModFm = 2 };
struct SimSignal {
  int32_t offsetHz;
  int32_t level;         // carrier amplitude
  int32_t modulation;    // SimModulation
  int32_t depthPercent;  // AM
  int32_t deviationHz;   // FM
  int32_t toneHz;        // the modulating tone
  int32_t noise;         // amplitude of uniform noise
};
K7SIM_API void SimDemodSignal(int device, const SimSignal* signal);
// The program reads its playback ring one slot per block, from the first
// slot after its boot and after a control word with the restart flag 0x2000.
// The samples of the block it took from the ring last (up to capacity);
// returns their count, 0 before any.
K7SIM_API uint32_t SimDemodPlayed(int device, int16_t* samples, uint32_t capacity);
// A dead USB demodulator never reports ready (word 0x4021 stays 0).
K7SIM_API void SimDemodDead(int device, BOOL dead);
// The library has finished its start (written word 0x4021) since the boot.
K7SIM_API BOOL SimDemodStarted(int device);
