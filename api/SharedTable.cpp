// This process's view of the shared receiver table, the handle check, and
// the slots' owners.
#include "SharedTable.h"

#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SlotLifecycle.h"

namespace {

// This process's start time; written once at load.
FILETIME g_processStart{};

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool StartTimeOf(HANDLE process, FILETIME& start) {
  FILETIME exit, kernel, user;
  return GetProcessTimes(process, &start, &exit, &kernel, &user);
}

// Whether the process that claimed the slot still runs: its id names a
// running process started when the claim noted.
bool OwnerRuns(RADIO_SLOT* slot) {
  const OwnedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, slot->ownerPid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // a process we may not look at runs
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code) || code != STILL_ACTIVE) return false;
  FILETIME start{};
  return !StartTimeOf(process.get(), start) || SameTime(start, OwnerStart(slot));
}

void ForgetOwnersThings(RADIO_SLOT* slot) {
  slot->device = INVALID_HANDLE_VALUE;
  slot->scan.thread = nullptr;
  slot->scan.event = nullptr;
  slot->scan.running = 0;
  for (StreamState* s : {&slot->stream1, &slot->stream2}) {
    s->callback = nullptr;
    s->user = nullptr;
    s->thread = nullptr;
    s->threadId = 0;
    s->event = nullptr;
    s->stop = 0;
    s->ring = nullptr;
  }
  slot->stream1Running = slot->stream2Running = 0;
  slot->dspMask = 0;
  slot->dsp = DspState{};
  slot->advancedOn = 0;
  DemodState& d = slot->demod;
  d.ifCallback = d.audioCallback = nullptr;
  d.ifUser = d.audioUser = nullptr;
  d.levelcal = nullptr;
  d.calibration = -1;
  d.getCS = nullptr;
  d.fft = d.ifFir = d.audioFir = nullptr;
  // A thread of the dead process may have held any of these.
  KQThreadExclusion_Construct(&slot->lock);
  KQThreadExclusion_Construct(&slot->stream1.lock);
  KQThreadExclusion_Construct(&slot->dsp.lock);
}

}  // namespace

ProcessState& Process() {
  static ProcessState state;
  return state;
}

SHARED_RADIO_TABLE* Table() { return Process().table; }

void NoteProcessStart() { StartTimeOf(GetCurrentProcess(), g_processStart); }

bool OwnedHere(const RADIO_SLOT* slot) {
  return slot->ownerPid == GetCurrentProcessId() && SameTime(OwnerStart(slot), g_processStart);
}

void TakeOwnership(RADIO_SLOT* slot) {
  slot->ownerPid = GetCurrentProcessId();
  SetOwnerStart(slot, g_processStart);
}

void ReclaimIfOwnerEnded(RADIO_SLOT* slot) {
  if (slot->openCount <= 0 || OwnedHere(slot) || OwnerRuns(slot)) return;
  ForgetOwnersThings(slot);
  if (IsRemoved(slot)) {
    slot->path[0] = '\0';
    slot->removed &= ~1u;
    ForgetReceiver(slot);
  }
  slot->ownerPid = 0;
  SetOwnerStart(slot, FILETIME{});
  InterlockedExchange(&slot->openCount, 0);
}

RADIO_SLOT* SlotFromHandle(int handle) {
  if (handle < 1 || handle > K7_MAX_RECEIVERS || !Table()) return nullptr;
  RADIO_SLOT* slot = &Table()->slots[handle - 1];
  if (slot->openCount <= 0 || !OwnedHere(slot)) return nullptr;
  return slot;
}
