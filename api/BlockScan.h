#pragma once
#include <windows.h>

#include "SharedTable.h"

// Stops the slot's scan thread: signal the slot event, clear the thread handle
// (the thread's stop sign), wait for the thread up to waitMs and close it.
void StopScanThread(RADIO_SLOT* slot, DWORD waitMs);
