// Front-end settings (cached in the slot) and the driver's status queries.
#include <cstring>

#include "Driver.h"
#include "ProcessState.h"
#include "k7ioctl.h"

namespace {

// The answer of K7GetLock for a slot without hardware, where no driver is asked.
constexpr int kDemoLockStatus = 255;
constexpr int kDemoRefClockHz = 20000000;

// Sends a setter (hardware only) and on success lets store() update the cache.
template <typename Store>
BOOL SetCached(int handle, uint32_t code, uintptr_t value, Store store) {
  // The lock spans the request and the store, so two setters cannot leave the cache and the
  // receiver with different values. RestoreHeldReceiver calls setters with this lock already held,
  // so one thread must be able to take it twice.
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  SlotLock lock(slot);
  // Without hardware the driver is skipped and the cache still changes, which lets a removed
  // receiver collect settings for its return. A refused request leaves the cache as it was.
  if (HasHardware(slot) && !DriverSet(slot, code, value)) return FALSE;
  store(slot);
  return TRUE;
}

// A set bit gives -1, not 1. A bad handle gives 0, the same as a clear bit.
int BitAsBool(int handle, uint8_t bit) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot && FrontEndBit(slot, bit) ? -1 : 0;
}

// One record serves as input and output, so the driver's answer overwrites what was sent.
bool RequestRefClock(RADIO_SLOT* slot, uint32_t code, REFCLOCK_REQUEST* request) {
  return DriverRequest(slot, code, request, sizeof *request, request, sizeof *request);
}

}  // namespace

BOOL __stdcall SetAtten(int handle, BOOL on) {
  // The cast to 32 bits stops sign extension: -1 goes out as 0xFFFFFFFF even where pointers have
  // 64 bits. The cache keeps only whether the value was non-zero.
  return SetCached(handle, IOCTL_K7_SET_ATTENUATOR, static_cast<uint32_t>(on),
                   [&](RADIO_SLOT* s) { SetFrontEndBit(s, kAttenuatorBit, on != 0); });
}

BOOL __stdcall SetPower(int handle, BOOL on) {
  return SetCached(handle, IOCTL_K7_SET_POWER, static_cast<uint32_t>(on),
                   [&](RADIO_SLOT* s) { SetFrontEndBit(s, kPowerBit, on != 0); });
}

BOOL __stdcall SetAGC(int handle, int agc) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  // An unchanged value is not sent again, so RestoreHeldReceiver sets the cache to -1 first to
  // force the request. A bad handle falls through to SetCached, which returns FALSE.
  if (slot && slot->cache.agc == agc) return TRUE;
  return SetCached(handle, IOCTL_K7_SET_AGC, static_cast<uint32_t>(agc), [&](RADIO_SLOT* s) { s->cache.agc = agc; });
}

BOOL __stdcall SetIFGain(int handle, int gain) {
  return SetCached(handle, IOCTL_K7_SET_IF_GAIN, static_cast<uint32_t>(gain),
                   [&](RADIO_SLOT* s) { s->cache.ifGain = gain; });
}

BOOL __stdcall SetIF1ManGain(int handle, int gain) {
  return SetCached(handle, IOCTL_K7_SET_IF1_GAIN, static_cast<uint32_t>(gain),
                   [&](RADIO_SLOT* s) { s->cache.if1Gain = gain; });
}

BOOL __stdcall SetIF2Frequency(int handle, uint32_t hz) {
  return SetCached(handle, IOCTL_K7_SET_IF2_FREQUENCY, hz, [&](RADIO_SLOT* s) { s->cache.if2Frequency = hz; });
}

uint32_t __stdcall GetFrequency(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? static_cast<uint32_t>(slot->cache.frequency) : 0;
}

int __stdcall GetAtten(int handle) { return BitAsBool(handle, kAttenuatorBit); }

int __stdcall GetPower(int handle) { return BitAsBool(handle, kPowerBit); }

int __stdcall GetAGC(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? slot->cache.agc : -1;
}

int __stdcall GetIFGain(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? slot->cache.ifGain : -1;
}

// A bad handle gives 0 here, while GetAGC and GetIFGain give -1.
uint32_t __stdcall GetIF2Frequency(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? slot->cache.if2Frequency : 0;
}

int __stdcall GetIF1ManGain(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 0;
  SlotLock lock(slot);
  if (HasHardware(slot)) {
    DWORD value = 0;
    // With hardware the driver is asked on each call and its answer replaces the cached gain; a
    // failed read stores 0.
    slot->cache.if1Gain = DriverGet(slot, IOCTL_K7_GET_IF1_GAIN, &value) ? static_cast<int32_t>(value) : 0;
  }
  return slot->cache.if1Gain;
}

int __stdcall K7GetLock(int handle, BOOL flag) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return 0;
  if (!HasHardware(slot)) return kDemoLockStatus;
  DWORD status = 0;
  // flag travels as the output size, with no buffer behind it, and the status returns as the byte
  // count. A result of 0 can also mean a bad handle or a failed request.
  return DriverGet(slot, IOCTL_K7_GET_LOCK, &status, flag ? 1 : 0) ? static_cast<int>(status) : 0;
}

int __stdcall K7IsBusy(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !HasHardware(slot)) return 0;
  DWORD busy = 0;
  return DriverGet(slot, IOCTL_K7_IS_BUSY, &busy) ? static_cast<int>(busy) : 0;
}

BOOL __stdcall K7GetDebug(int handle, void* buffer64) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot || !HasHardware(slot) || !buffer64) return FALSE;
  // The caller's buffer must hold 64 bytes, since its size is not passed in and cannot be checked.
  return DriverRequest(slot, IOCTL_K7_GET_DEBUG, nullptr, 0, buffer64, 64);
}

uint32_t __stdcall K7GetInternalRSSI(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  uint32_t rssi = 0;
  // Both halves are returned unsplit: 0x00640002 holds the reading 0x64 (100) above the second
  // value 2.
  return slot && HasHardware(slot) && DriverInternalRssi(slot, &rssi) ? rssi : 0;
}

BOOL __stdcall K7SetRefClock(int handle, uint32_t hz) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  if (!HasHardware(slot)) return TRUE;
  // A frequency of 0 selects the internal clock; 10000000 is sent as an external clock of 10 MHz.
  REFCLOCK_REQUEST request = hz ? REFCLOCK_REQUEST{1, K7_REFCLOCK_EXTERNAL, hz}
                                : REFCLOCK_REQUEST{1, K7_REFCLOCK_INTERNAL, K7_REFCLOCK_OWN_VALUE};
  // The field goes out as 1 and is read back from the driver's answer, so a 0 there counts as
  // failure even when the request was accepted.
  return RequestRefClock(slot, IOCTL_K7_SET_REFERENCE_CLOCK, &request) && request.one != 0;
}

int __stdcall K7GetRefClock(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return -1;
  if (!HasHardware(slot)) return kDemoRefClockHz;
  REFCLOCK_REQUEST request{1, 0, 0};
  // hz was sent as 0 and holds the driver's answer by now; -1 stands for a bad handle or a failed
  // request.
  return RequestRefClock(slot, IOCTL_K7_GET_REFERENCE_CLOCK, &request) ? static_cast<int>(request.hz) : -1;
}
