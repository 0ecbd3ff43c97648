#include "SlotControl.h"

#include "WorkerThread.h"

namespace {

// One recursive mutex per slot; created at load, closed at unload.
HANDLE g_controls[K7_MAX_RECEIVERS] = {};

// Written under the named mutex by the thread releasing the slot; read
// under it by opens, and under the slot's control by starts.
volatile LONG g_closing[K7_MAX_RECEIVERS] = {};

}  // namespace

void CreateSlotControls() {
  for (HANDLE& m : g_controls) m = CreateMutexA(nullptr, FALSE, nullptr);
}

void CloseSlotControls() {
  for (HANDLE& m : g_controls) {
    if (m) CloseHandle(m);
    m = nullptr;
  }
}

void MarkClosing(const RADIO_SLOT* slot, bool closing) {
  InterlockedExchange(&g_closing[HandleOf(slot) - 1], closing ? 1 : 0);
}

bool IsClosing(const RADIO_SLOT* slot) { return g_closing[HandleOf(slot) - 1] != 0; }

SlotControl::SlotControl(const RADIO_SLOT* slot) : slot_(slot) {
  HANDLE mutex = g_controls[HandleOf(slot) - 1];
  if (!mutex) return;
  HANDLE stop = CurrentWorkerStopEvent();
  HANDLE objects[] = {mutex, stop};
  // An abandoned mutex is held all the same: its holder died, not its state.
  const DWORD got = WaitForMultipleObjects(stop ? 2 : 1, objects, FALSE, INFINITE);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED_0) return;
  // The caller's handle check came before the wait: the slot may have been
  // freed meanwhile, and claimed again by another process, whose handles
  // the slot now holds.
  if (slot->openCount <= 0 || !OwnedHere(slot)) {
    ReleaseMutex(mutex);
    return;
  }
  mutex_ = mutex;
}

SlotControl::~SlotControl() {
  if (mutex_) ReleaseMutex(mutex_);
}
