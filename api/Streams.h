#pragma once
#include <windows.h>

#include "SharedTable.h"
#include "ThreadStop.h"

// Stops a running stream and waits for its thread as wait says. Used by the
// exports, the hot-plug removal and the unload.
bool StopStream1(RADIO_SLOT* slot, ThreadWait wait);
bool StopStream2(RADIO_SLOT* slot, ThreadWait wait);

// The last release of the slot stops both streams; at process exit (its
// threads are gone) the slot only forgets them.
void EndStreams(RADIO_SLOT* slot, ThreadWait wait);
