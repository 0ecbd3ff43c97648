#pragma once
// The running panels, one per started receiver, in start order. Touched only
// on the host's thread (start, notification, panel destruction), so it has
// no lock.
#include <cstdint>

class DemodPanel;

extern DemodPanel** InstanceList;  // exactly InstanceCount pointers; null when empty
extern int32_t InstanceCount;

// Appends a panel (0 when the array could not grow).
int AppendInstance(DemodPanel* panel);
// Removes a panel; the array is released when the last one leaves.
void RemoveInstance(DemodPanel* panel);
// Whether a panel is listed: a panel that waits in a message pump learns
// this way that a dispatched close message destroyed it meanwhile.
bool IsInstance(const DemodPanel* panel);
