#pragma once
// Multi-receiver vector acquisition (VectorAcquisition.cpp): what the
// library's unload needs besides the Vector* exports.
#include <windows.h>

#include "ThreadStop.h"

// Stops the delivery threads of this process's acquisitions and waits for
// each as wait says.
void StopVectorDeliveryThreads(ThreadWait wait);
