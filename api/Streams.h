#pragma once
#include <windows.h>

#include "SharedTable.h"

// Stops a running stream; waitMs bounds the wait for its thread. Used by the
// exports, the hot-plug removal and the unload.
bool StopStream1(RADIO_SLOT* slot, DWORD waitMs);
bool StopStream2(RADIO_SLOT* slot, DWORD waitMs);

// The last release of the slot stops both streams; with waitMs 0 (the process
// is ending, its threads are gone) the slot only forgets them.
void EndStreams(RADIO_SLOT* slot, DWORD waitMs);
