#pragma once
// Driver requests on a slot's open device.
#include <cstdint>

#include "SharedTable.h"

// Buffered or generic request; true when the driver accepted it.
bool DriverRequest(RADIO_SLOT* slot, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   DWORD* bytes = nullptr);

// "Neither" setter: the value as input pointer, a second value as output size;
// true when the driver answered with a non-zero byte count.
bool DriverSet(RADIO_SLOT* slot, uint32_t code, uintptr_t value, uint32_t second = 0);

// "Neither" getter: the value comes back as the byte count.
bool DriverGet(RADIO_SLOT* slot, uint32_t code, DWORD* value, uint32_t outSize = 0);

// GET_INTERNAL_RSSI: the RSSI reading in the high half of *rssi, a second
// driver value in the low half; true only for a whole 4-byte answer.
bool DriverInternalRssi(RADIO_SLOT* slot, uint32_t* rssi);

// TUNE_AND_MEASURE: tunes to hz and answers, as its byte count, the level in
// dBm x 10 measured at the frequency tuned before.
bool DriverTuneAndMeasure(RADIO_SLOT* slot, uint32_t hz, uint32_t flags, DWORD* level);
