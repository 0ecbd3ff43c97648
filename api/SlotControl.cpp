#include "SlotControl.h"

#include "WorkerThread.h"

namespace {

// One recursive mutex per slot; created at load, closed at unload.
HANDLE g_controls[K7_MAX_RECEIVERS] = {};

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

SlotControl::SlotControl(const RADIO_SLOT* slot) {
  HANDLE mutex = g_controls[HandleOf(slot) - 1];
  if (!mutex) return;
  HANDLE stop = CurrentWorkerStopEvent();
  HANDLE objects[] = {mutex, stop};
  // An abandoned mutex is held all the same: its holder died, not its state.
  const DWORD got = WaitForMultipleObjects(stop ? 2 : 1, objects, FALSE, INFINITE);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED_0) mutex_ = mutex;
}

SlotControl::~SlotControl() {
  if (mutex_) ReleaseMutex(mutex_);
}
