// The library's load and unload: mapping the shared receiver table (and
// creating it when this process is the first), and letting go of everything
// this process holds at unload.
#include "LibraryLifecycle.h"

#include <cstring>

#include "Discovery.h"
#include "HotPlugWindow.h"
#include "ProcessState.h"
#include "SlotControl.h"
#include "SlotLifecycle.h"
#include "VectorAcquisition.h"
#include "WorkerThread.h"
#include "k7eeprom.h"

namespace {

void CreateTable(SHARED_RADIO_TABLE* table) {
  std::memset(table, 0, sizeof *table);
  for (RADIO_SLOT& slot : table->slots) {
    slot.noHardware = 1;
    slot.eeprom = DefaultEeprom();
  }
  DiscoverReceivers(table);
  // Each present receiver is opened once, so that the lists and information
  // calls can answer later without opening it again.
  for (RADIO_SLOT& slot : table->slots) {
    KQThreadExclusion_Construct(&slot.lock);
    slot.device = INVALID_HANDLE_VALUE;
    slot.cache.if2Frequency = kDefaultIf2Hz;
    if (OpenSlot(&slot)) ReleaseSlot(&slot);
  }
}

bool MapTable(ProcessState& p) {
  p.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SHARED_RADIO_TABLE),
                                 kTableMappingName);
  if (!p.mapping) return false;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  p.table = static_cast<SHARED_RADIO_TABLE*>(MapViewOfFile(p.mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!p.table) {
    CloseHandle(p.mapping);
    p.mapping = nullptr;
    return false;
  }
  if (!existed) CreateTable(p.table);
  return true;
}

void ReleaseMutexHandle(ProcessState& p) {
  ReleaseMutex(p.exclusion);
  CloseHandle(p.exclusion);
  p.exclusion = nullptr;
}

}  // namespace

bool AttachSharedTable(HINSTANCE instance) {
  ProcessState& p = Process();
  p.instance = instance;
  NoteProcessStart();
  p.exclusion = CreateMutexA(nullptr, FALSE, kExclusionMutexName);
  if (!p.exclusion) return false;
  WaitForSingleObject(p.exclusion, INFINITE);
  DisableThreadLibraryCalls(instance);
  KQThreadExclusion_Construct(&p.processLock);
  CreateSlotControls();
  if (!MapTable(p)) {
    CloseSlotControls();
    ReleaseMutexHandle(p);
    return false;
  }
  InterlockedIncrement(&p.table->attachCount);
  CreateHotPlugWindow(p);
  ReleaseMutex(p.exclusion);
  return true;
}

void DetachSharedTable(bool processExit) {
  ProcessState& p = Process();
  if (!p.table) return;
  // Everything this process still holds is let go, demo and removed slots
  // included, so that no slot stays claimed by a process that is gone. The
  // loader lock is held here: a thread of ours cannot finish exiting, so each
  // stop waits until its thread has left the library's code; at process exit
  // they are gone already (and may have left their locks held), so nothing
  // waits or locks then, and the slot lock is made free for the next owner.
  const ThreadWait wait = processExit ? ThreadWait::ProcessExit : ThreadWait::Unload;
  if (processExit) ForgetAllWorkers();
  else BeginUnload();
  StopVectorDeliveryThreads(wait);
  if (!processExit) {
    // Every thread of ours has left before the named mutex is taken: a
    // callback still running may be waiting for it, and so may every other
    // process's open.
    for (RADIO_SLOT& slot : p.table->slots)
      if (OwnedHere(&slot) && slot.openCount > 0) EndSlotWork(&slot, wait);
    // A thread stopped from its own callback may still be on its way out.
    JoinAllWorkers();
  }
  WaitForSingleObject(p.exclusion, INFINITE);
  const LONG remaining = InterlockedDecrement(&p.table->attachCount);
  DestroyHotPlugWindow(p);
  for (RADIO_SLOT& slot : p.table->slots) {
    if (!OwnedHere(&slot) || slot.openCount <= 0) continue;
    if (processExit) KQThreadExclusion_Construct(&slot.lock);
    slot.openCount = 1;
    CloseSlot(&slot, wait);
  }
  CloseSlotControls();
  KQThreadExclusion_Destruct(&p.processLock, 0);
  if (remaining == 0)
    for (RADIO_SLOT& slot : p.table->slots) KQThreadExclusion_Destruct(&slot.lock, 0);
  UnmapViewOfFile(p.table);
  p.table = nullptr;
  CloseHandle(p.mapping);
  p.mapping = nullptr;
  ReleaseMutexHandle(p);
}
