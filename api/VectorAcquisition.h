#pragma once
// Multi-receiver vector acquisition (VectorAcquisition.cpp): what the
// library's unload needs besides the Vector* exports.
#include <windows.h>

// Stops the delivery threads of this process's acquisitions, waiting at most
// waitMs for each (0 when the process is ending).
void StopVectorDeliveryThreads(DWORD waitMs);
