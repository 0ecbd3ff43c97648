// The background block scan of a slot.
#include "BlockScan.h"

void StopScanThread(RADIO_SLOT* slot, DWORD waitMs) {
  HANDLE thread = slot->scanThread;
  if (!thread) return;
  SetEvent(slot->slotEvent);
  slot->scanThread = nullptr;
  WaitForSingleObject(thread, waitMs);
  CloseHandle(thread);
}
