// Tuning: plain, in two halves, and pipelined with a level measurement.
#include "Driver.h"
#include "ProcessState.h"
#include "SignalLevel.h"
#include "k7ioctl.h"

namespace {

bool InRange(const RADIO_SLOT* slot, uint32_t hz) {
  return hz >= slot->info.minFrequency && hz <= slot->info.maxFrequency;
}

// SET_FREQUENCY with one operation; the reply's operation word comes back.
bool RequestFrequency(RADIO_SLOT* slot, uint32_t hz, uint32_t operation, uint32_t* reply) {
  // The same structure carries the request out and the answer back, so callers test the result
  // before they trust the reply word.
  FREQUENCY_REQUEST request{hz, operation, 0};
  const bool ok = DriverRequest(slot, IOCTL_K7_SET_FREQUENCY, &request, sizeof request, &request, sizeof request);
  *reply = request.operation;
  return ok;
}

uint32_t PipelineFlags(uint32_t parameter) { return parameter << K7_TUNE_PARAMETER_SHIFT; }

}  // namespace

BOOL __stdcall SetFrequency(int handle, uint32_t hz) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !InRange(slot, hz)) return FALSE;
  if (hz == slot->cache.frequency) return TRUE;
  SlotLock lock(slot);
  uint32_t done = 0;
  // A zero reply counts as failure even when the request went through. The cache then keeps its
  // old value, so a retry of the new frequency is not skipped above.
  if (HasHardware(slot) && (!RequestFrequency(slot, hz, K7_FREQ_TUNE_AND_WAIT, &done) || done == 0)) return FALSE;
  slot->cache.frequency = hz;
  return TRUE;
}

BOOL __stdcall K7SetFreqAsync(int handle, uint32_t hz) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !InRange(slot, hz)) return FALSE;
  SlotLock lock(slot);
  uint32_t reply = 0;
  if (HasHardware(slot) && !RequestFrequency(slot, hz, K7_FREQ_START, &reply)) return FALSE;
  // Stored once tuning has started, because K7WaitFreqAsync takes the frequency it waits for from
  // here.
  slot->cache.frequency = hz;
  return TRUE;
}

BOOL __stdcall K7WaitFreqAsync(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  SlotLock lock(slot);
  if (!HasHardware(slot)) return TRUE;
  uint32_t done = 0;
  return RequestFrequency(slot, static_cast<uint32_t>(slot->cache.frequency), K7_FREQ_WAIT, &done) && done != 0;
}

// Returns 0 on success, 1 for a frequency out of range, 2 for an unknown handle or a failed driver
// request.
int __stdcall K7SetFreqPipelined(int handle, uint32_t hz, BOOL now, uint32_t parameter) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 2;
  if (!InRange(slot, hz)) return 1;
  SlotLock lock(slot);
  if (!now) {
    // Only noted here: K7GetSSPipelined does the tuning together with its measurement. A second
    // call before that replaces the first.
    slot->cache.pendingFrequency = hz;
    slot->cache.pendingParameter = static_cast<uint8_t>(parameter);
    return 0;
  }
  DWORD unused = 0;
  if (HasHardware(slot) && !DriverTuneAndMeasure(slot, hz, PipelineFlags(parameter) | K7_TUNE_ONLY, &unused)) return 2;
  slot->cache.frequency = hz;
  // An immediate tune cancels a noted one, so K7GetSSPipelined then finds nothing to do and
  // returns 1.
  slot->cache.pendingFrequency = 0;
  return 0;
}

// Returns 0 with a level, 1 when no frequency is pending, 2 when the driver fails, 3 for a removed
// receiver, 4 for an unknown handle.
int __stdcall K7GetSSPipelined(int handle, int* dbm, uint8_t* raw, int* rssiLow, int* rssiHigh) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 4;
  const uint32_t pending = slot->cache.pendingFrequency;
  // Taken before the checks, so each noted frequency is used up even when this call fails.
  slot->cache.pendingFrequency = 0;
  if (IsRemoved(slot)) return 3;
  if (pending == 0) return 1;
  SlotLock lock(slot);
  slot->cache.frequency = pending;
  int level = 0;
  if (HasHardware(slot)) {
    DWORD bytes = 0;
    if (!DriverTuneAndMeasure(slot, pending, PipelineFlags(slot->cache.pendingParameter), &bytes)) {
      slot->cache.frequency = 0;  // the next SetFrequency must reach the driver
      return 2;
    }
    level = static_cast<int>(bytes);
  } else {
    level = RandomDemoLevel();
  }
  if (dbm) *dbm = level;
  if (raw) *raw = static_cast<uint8_t>(DbmToRaw(level));
  if (rssiLow || rssiHigh) {
    const uint32_t rssi = K7GetInternalRSSI(handle);
    // Two 16-bit values share one word: 0x00120034 gives low 52 and high 18.
    if (rssiLow) *rssiLow = static_cast<int>(rssi & 0xFFFF);
    if (rssiHigh) *rssiHigh = static_cast<int>(rssi >> 16);
  }
  return 0;
}
