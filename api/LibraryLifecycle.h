#pragma once
// Load and unload steps of the library, run from its entry point.
#include <windows.h>

// Maps the shared receiver table (creating it when it is new); false when it
// cannot be mapped.
bool AttachSharedTable(HINSTANCE instance);

// Lets go of every slot this process holds and unmaps the table. At process
// exit the process's threads are gone already.
void DetachSharedTable(bool processExit);
