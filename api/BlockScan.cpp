// The background block scan: levels at a list of frequencies, measured one
// element behind the tuning, reported to the caller's window in batches.
#include "BlockScan.h"

#include <cstdlib>

#include "Driver.h"
#include "OwnedHandle.h"
#include "ProcessState.h"
#include "SignalLevel.h"
#include "k7ioctl.h"

namespace {

bool Stopping(const RADIO_SLOT* slot) { return slot->scan.thread == nullptr; }

void PostBatch(const RADIO_SLOT* slot, uint32_t first, uint32_t end) {
  PostMessageA(slot->scan.window, slot->scan.message, reinterpret_cast<WPARAM>(slot->scan.frequencies + first),
               static_cast<LPARAM>(end - first));
}

// Measures elements from i on until the list ends, a level reaches the
// threshold, a request fails, or the scan is stopped; b is the first element
// not posted yet, T the tick count of the last post.
void ScanElements(RADIO_SLOT* slot, uint32_t& i, uint32_t& b) {
  uint32_t* freqs = slot->scan.frequencies;
  const uint32_t count = slot->scan.count;
  DWORD lastPost = GetTickCount();
  while (i < count && !Stopping(slot)) {
    {
      SlotLock lock(slot);
      DWORD level = 0;
      if (!HasHardware(slot)) return;
      if (i == 0 && !DriverTuneAndMeasure(slot, freqs[0], K7_TUNE_ONLY, &level)) return;
      if (Stopping(slot)) return;
      const uint32_t next = i + 1 < count ? i + 1 : i;
      if (!DriverTuneAndMeasure(slot, freqs[next], 0, &level) || Stopping(slot) || level == 0) return;
      const int raw = DbmToRaw(static_cast<int32_t>(level));
      freqs[i++] = static_cast<uint32_t>(raw);
      if (raw >= slot->scan.threshold) return;
      const DWORD now = GetTickCount();
      if (now - lastPost > slot->scan.interval) {
        PostBatch(slot, b, i);
        lastPost = now;
        b = i;
      }
    }
    WaitForSingleObject(slot->scan.event, INFINITE);  // the pause
  }
}

DWORD WINAPI ScanThread(void* param) {
  auto slot = static_cast<RADIO_SLOT*>(param);
  std::srand(GetTickCount());
  slot->scan.running |= 1;
  uint32_t i = 0, b = 0;
  ScanElements(slot, i, b);
  if (b < i) PostBatch(slot, b, i);
  PostMessageA(slot->scan.window, slot->scan.message, 0, 0);
  slot->scan.running &= ~1u;
  return 0;
}

}  // namespace

void StopScanThread(RADIO_SLOT* slot, DWORD waitMs) {
  const OwnedHandle thread(slot->scan.thread);
  if (!thread) return;
  SetEvent(slot->scan.event);
  slot->scan.thread = nullptr;  // the thread's stop sign
  WaitForSingleObject(thread.get(), waitMs);
}

BOOL __stdcall K7BlockScan(int handle, uint32_t* frequencies, uint32_t count, int threshold, uint32_t intervalMs,
                           HWND window, uint32_t message) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  StopScanThread(slot, INFINITE);
  slot->scan.frequencies = frequencies;
  slot->scan.count = count;
  slot->scan.threshold = threshold;
  slot->scan.interval = intervalMs;
  slot->scan.window = window;
  slot->scan.message = message;
  HANDLE thread = CreateThread(nullptr, 0, ScanThread, slot, CREATE_SUSPENDED, nullptr);
  if (!thread) return FALSE;
  slot->scan.thread = thread;
  SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
  ResumeThread(thread);
  return TRUE;
}

BOOL __stdcall K7StopBlockScan(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  StopScanThread(slot, INFINITE);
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
