#pragma once
#include <cstdint>

#include "SharedTable.h"

// dBm x 10 to the 0..255 scale: -130 dBm is 0, -30 dBm is 255.
int DbmToRaw(int64_t dbmX10);

// The demo's level: -300 to -1300 (dBm x 10).
int RandomDemoLevel();

// A new measurement in dBm x 10; called with the slot lock held.
int MeasureSignalStrength(RADIO_SLOT* slot);
