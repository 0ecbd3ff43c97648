#pragma once
// The receiver's DSPs (DspAccess.cpp): what other parts of the library need
// besides the dsp* exports.
#include <windows.h>

#include "SharedTable.h"
#include "ThreadStop.h"

// DSP 0-3 bits of a DSP mask.
inline constexpr uint32_t kDspBits = 0xF;

// Word transfers on a slot with the checks of dspWrite and dspRead: a slot
// with hardware, a selection (mask AND mask2) of open DSPs of one pair.
// count, or 0 when refused.
uint32_t DspStore(RADIO_SLOT* slot, uint32_t mask, uint32_t mask2, uint32_t address, const uint16_t* words,
                  uint32_t count);
uint32_t DspFetch(RADIO_SLOT* slot, uint32_t mask, uint32_t mask2, uint32_t address, uint16_t* words, uint32_t count);

// Stops a slot's DSP interrupt thread and waits for it as wait says.
void StopDspInterruptThread(RADIO_SLOT* slot, ThreadWait wait);

// The last release of a slot: its DSPs count as closed and their callbacks
// are dropped, so that no thread calls into a client that let the receiver go.
void ReleaseDsps(RADIO_SLOT* slot, ThreadWait wait);
