#pragma once
#include <cstdint>

#include <windows.h>

#include "k7sim.h"

// The stream requests of a device (in this process).
bool SimStartStream(int device, int stream, HANDLE event, uintptr_t* ringAddress);
bool SimStopStream(int device, int stream);
void SimCloseStreams(int device);
