#pragma once
#include <windows.h>

#include "SharedTable.h"
#include "ThreadStop.h"

// Stops the slot's scan thread: takes its handle out of the slot, sets its
// stop sign, signals the slot event and waits for the thread as wait says.
void StopScanThread(RADIO_SLOT* slot, ThreadWait wait);
