// Receivers that go and come back while clients run. Each process acts on the
// slots it holds; a new receiver takes a free slot under the named mutex.
#include <windows.h>

#include <dbt.h>

#include "BlockScan.h"
#include "HotPlugWindow.h"
#include "SlotControl.h"
#include "SlotLifecycle.h"
#include "Streams.h"
#include "ThreadStop.h"

namespace {

RADIO_SLOT* SlotWithPath(const char* path) {
  for (RADIO_SLOT& slot : Table()->slots)
    if (slot.path[0] && StringCompareI(slot.path, path) == 0) return &slot;
  return nullptr;
}

bool HeldHere(const RADIO_SLOT* slot) { return slot->openCount > 0 && OwnedHere(slot); }

// The client's handle stays valid and works from the cache. Threads are
// stopped before the slot lock is taken: the scan thread may be waiting for it.
void RemoveHeldReceiver(RADIO_SLOT* slot) {
  slot->removed |= 1;
  {
    const SlotControl control(slot);
    StopStream1(slot, ThreadWait::Unbounded);
    StopStream2(slot, ThreadWait::Unbounded);
    StopScanThread(slot, ThreadWait::Unbounded);
  }
  SlotLock lock(slot);
  CloseDevice(slot);
  slot->noHardware |= 1;
}

void RemoveFreeReceiver(RADIO_SLOT* slot) {
  slot->noHardware |= 1;
  slot->path[0] = '\0';
  ForgetReceiver(slot);
}

// Re-opens a returning receiver and gives it the settings of the cache.
void RestoreHeldReceiver(RADIO_SLOT* slot) {
  ExclusionGuard exclusion;  // the count is 0 for a moment: no other open may see it
  SlotLock lock(slot);
  const LONG count = slot->openCount;
  slot->noHardware &= ~1u;
  slot->stream1Running = slot->stream2Running = 0;
  slot->openCount = 0;
  const bool reopened = OpenSlot(slot);
  slot->openCount = count;
  if (!reopened) {
    slot->noHardware |= 1;
    return;
  }
  slot->removed &= ~1u;
  const int h = HandleOf(slot);
  SetPower(h, FrontEndBit(slot, kPowerBit) ? -1 : 0);
  const uint32_t hz = static_cast<uint32_t>(slot->cache.frequency);
  slot->cache.frequency = 0;
  SetFrequency(h, hz);
  SetAtten(h, FrontEndBit(slot, kAttenuatorBit) ? -1 : 0);
  const int agc = slot->cache.agc;
  slot->cache.agc = -1;
  SetAGC(h, agc);
  SetIFGain(h, slot->cache.ifGain);
}

// A new receiver takes the first free slot and is read at once, so that its
// identity is in the table before anyone looks for it. Every process hears
// the arrival: the first to get the mutex enters it, the others find it there.
void EnterNewReceiver(const char* path) {
  ExclusionGuard exclusion;
  if (SlotWithPath(path)) return;
  for (RADIO_SLOT& slot : Table()->slots) {
    ReclaimIfOwnerEnded(&slot);
    if (HasHardware(&slot) || IsRemoved(&slot) || slot.openCount != 0) continue;
    lstrcpynA(slot.path, path, sizeof slot.path);
    slot.noHardware &= ~1u;
    if (OpenSlot(&slot)) ReleaseSlot(&slot);
    return;
  }
}

void OnRemoval(const char* path) {
  RADIO_SLOT* slot = SlotWithPath(path);
  if (!slot) return;
  if (HeldHere(slot)) RemoveHeldReceiver(slot);
  else if (slot->openCount == 0 && HasHardware(slot)) RemoveFreeReceiver(slot);
}

void OnArrival(const char* path) {
  RADIO_SLOT* slot = SlotWithPath(path);
  if (!slot) EnterNewReceiver(path);
  else if (IsRemoved(slot) && HeldHere(slot)) RestoreHeldReceiver(slot);
}

}  // namespace

LRESULT CALLBACK HotPlugWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && lParam && Table()) {
    auto header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
      const char* path = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam)->dbcc_name;
      if (wParam == DBT_DEVICEREMOVECOMPLETE) OnRemoval(path);
      else if (wParam == DBT_DEVICEARRIVAL) OnArrival(path);
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
