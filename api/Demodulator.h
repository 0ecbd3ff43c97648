#pragma once
// The library's own demodulator in DSP 0 (advanced mode): what its parts
// share.
#include <cstdint>

#include "SharedTable.h"
#include "ThreadStop.h"

// The slot of a handle whose receiver runs the demodulator; null otherwise.
RADIO_SLOT* DemodSlot(int handle);

// The USB receiver's part of the start: boots the program, starts the first
// stream and brings it in step; false (with the stream stopped) when the
// DSP or the stream does not answer in time.
bool StartUsbDemodulator(RADIO_SLOT* slot);

// Block processing: on the DSP interrupt thread (PCI) and on the first
// stream's thread (USB); the user value is the receiver handle.
void __stdcall DemodDspCallback(void* user);
void __stdcall DemodStreamCallback(void* user);

// The steps after the IF samples of a block have arrived at the write index:
// spectrum peak, IF and audio callbacks (audio: 512 values), measurements.
void ProcessDemodBlock(RADIO_SLOT* slot, const int16_t* audio);

// The last release of the slot switches the demodulator off, waiting for its
// threads as wait says. At process exit its threads and perhaps its
// libraries are gone, so the slot only forgets what was there.
void EndAdvancedMode(RADIO_SLOT* slot, ThreadWait wait);

// The calibrated level while the demodulator runs with a calibration loaded;
// leaves level alone and answers false otherwise. Called with the slot lock held.
bool CalibrateLevel(RADIO_SLOT* slot, int32_t* level);
