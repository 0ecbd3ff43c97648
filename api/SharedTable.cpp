// This process's view of the shared receiver table, and the handle check.
#include "SharedTable.h"

#include "ProcessState.h"

ProcessState& Process() {
  static ProcessState state;
  return state;
}

SHARED_RADIO_TABLE* Table() { return Process().table; }

RADIO_SLOT* SlotFromHandle(int handle) {
  if (handle < 1 || handle > K7_MAX_RECEIVERS || !Table()) return nullptr;
  RADIO_SLOT* slot = &Table()->slots[handle - 1];
  if (slot->openCount <= 0 || slot->ownerPid != GetCurrentProcessId()) return nullptr;
  return slot;
}

