// The background block scan: levels at a list of frequencies, measured one
// element behind the tuning, reported to the caller's window in batches.
#include "BlockScan.h"

#include <cstdlib>

#include "Driver.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SignalLevel.h"
#include "SlotControl.h"
#include "WorkerThread.h"
#include "k7ioctl.h"

namespace {

// What one scan thread works on: its own copy of the call's parameters, so
// that a later scan on the slot never changes the list an older one reads.
struct ScanJob {
  RADIO_SLOT* slot;
  uint32_t* frequencies;
  uint32_t count;
  int32_t threshold;
  uint32_t interval;
  HWND window;
  uint32_t message;
};

void PostBatch(const ScanJob& job, uint32_t first, uint32_t end) {
  PostMessageA(job.window, job.message, reinterpret_cast<WPARAM>(job.frequencies + first),
               static_cast<LPARAM>(end - first));
}

// Measures elements from i on until the list ends, a level reaches the
// threshold, a request fails, or the scan is stopped; b is the first element
// not posted yet, T the tick count of the last post.
void ScanElements(const ScanJob& job, uint32_t& i, uint32_t& b) {
  RADIO_SLOT* slot = job.slot;
  uint32_t* freqs = job.frequencies;
  const uint32_t count = job.count;
  HANDLE stop = CurrentWorkerStopEvent();
  DWORD lastPost = GetTickCount();
  while (i < count && !WorkerStopRequested()) {
    {
      SlotLock lock(slot);
      DWORD level = 0;
      if (!HasHardware(slot)) return;
      if (i == 0 && !DriverTuneAndMeasure(slot, freqs[0], K7_TUNE_ONLY, &level)) return;
      if (WorkerStopRequested()) return;
      const uint32_t next = i + 1 < count ? i + 1 : i;
      if (!DriverTuneAndMeasure(slot, freqs[next], 0, &level) || WorkerStopRequested() || level == 0) return;
      const int raw = DbmToRaw(static_cast<int32_t>(level));
      freqs[i++] = static_cast<uint32_t>(raw);
      if (raw >= job.threshold) return;
      const DWORD now = GetTickCount();
      if (now - lastPost > job.interval) {
        PostBatch(job, b, i);
        lastPost = now;
        b = i;
      }
    }
    // The pause. A pause may reset the event just after a stop has set it:
    // the thread's own stop sign ends the wait all the same.
    HANDLE wake[] = {slot->scan.event, stop};
    WaitForMultipleObjects(2, wake, FALSE, INFINITE);
  }
}

DWORD WINAPI ScanThread(void* param) {
  auto* job = static_cast<ScanJob*>(param);
  std::srand(GetTickCount());
  job->slot->scan.running |= 1;
  uint32_t i = 0, b = 0;
  ScanElements(*job, i, b);
  if (b < i) PostBatch(*job, b, i);
  PostMessageA(job->window, job->message, 0, 0);
  job->slot->scan.running &= ~1u;
  delete job;
  return 0;
}

}  // namespace

// Exactly one caller takes the thread out of the slot, and only that one
// waits for it and closes it.
void StopScanThread(RADIO_SLOT* slot, ThreadWait wait) {
  const OwnedHandle thread = OwnedHandle::TakeShared(slot->scan.thread);
  if (!thread) return;
  SignalWorkerStop(thread.get());
  SetEvent(slot->scan.event);
  JoinWorker(thread.get(), wait);
}

BOOL __stdcall K7BlockScan(int handle, uint32_t* frequencies, uint32_t count, int threshold, uint32_t intervalMs,
                           HWND window, uint32_t message) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  // An empty list is a scan that only ends; a missing one is refused.
  if (!slot || (!frequencies && count)) return FALSE;
  const SlotControl control(slot);
  if (!control.AllowsStart()) return FALSE;
  StopScanThread(slot, ThreadWait::Unbounded);
  slot->scan.frequencies = frequencies;
  slot->scan.count = count;
  slot->scan.threshold = threshold;
  slot->scan.interval = intervalMs;
  slot->scan.window = window;
  slot->scan.message = message;
  auto* job = new ScanJob{slot, frequencies, count, threshold, intervalMs, window, message};
  HANDLE thread = StartWorker(ScanThread, job, THREAD_PRIORITY_LOWEST);
  if (!thread) {
    delete job;
    return FALSE;
  }
  slot->scan.thread = thread;
  return TRUE;
}

BOOL __stdcall K7StopBlockScan(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  const SlotControl control(slot);
  if (!control) return FALSE;
  StopScanThread(slot, ThreadWait::Unbounded);
  return TRUE;
}

BOOL __stdcall K7PauseBlockScan(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !slot->scan.thread) return FALSE;
  ResetEvent(slot->scan.event);
  return TRUE;
}

BOOL __stdcall K7ResumeBlockScan(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !slot->scan.thread) return FALSE;
  SetEvent(slot->scan.event);
  return TRUE;
}
