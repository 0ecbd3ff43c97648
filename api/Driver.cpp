/*
 * Turns requests on a slot into K7Dev_Control calls, with DriverRequest as the path the other
 * functions share. Setters carry their values in the pointer and size arguments themselves, and
 * several answers come back as the byte count.
 */
#include "Driver.h"

#include "k7device.h"
#include "k7ioctl.h"

bool DriverRequest(RADIO_SLOT* slot, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   DWORD* bytes) {
  DWORD count = 0;
  const bool ok = K7Dev_Control(slot->device, code, in, inSize, out, outSize, &count);
  // The count is handed over even when the request fails, so callers must test the result first.
  if (bytes) *bytes = count;
  return ok;
}

bool DriverSet(RADIO_SLOT* slot, uint32_t code, uintptr_t value, uint32_t second) {
  DWORD bytes = 0;
  return DriverRequest(slot, code, reinterpret_cast<void*>(value), 0, nullptr, second, &bytes) && bytes != 0;
}

bool DriverGet(RADIO_SLOT* slot, uint32_t code, DWORD* value, uint32_t outSize) {
  return DriverRequest(slot, code, nullptr, 0, nullptr, outSize, value);
}

bool DriverTuneAndMeasure(RADIO_SLOT* slot, uint32_t hz, uint32_t flags, DWORD* level) {
  return DriverRequest(slot, IOCTL_K7_TUNE_AND_MEASURE, reinterpret_cast<void*>(uintptr_t{hz}), 0, nullptr, flags,
                       level);
}

bool DriverInternalRssi(RADIO_SLOT* slot, uint32_t* rssi) {
  uint32_t in = 0;
  DWORD bytes = 0;
  return DriverRequest(slot, IOCTL_K7_GET_INTERNAL_RSSI, &in, sizeof in, rssi, sizeof *rssi, &bytes) &&
         bytes == sizeof *rssi;
}
