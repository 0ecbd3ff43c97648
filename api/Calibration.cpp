// Writing the signal-level and first-IF calibration into the EEPROM.
#include <cstring>
#include <initializer_list>

#include "Driver.h"
#include "ProcessState.h"
#include "SlotLifecycle.h"
#include "k7ioctl.h"

namespace {

// The older 18-byte record becomes the 22-byte one in the caller's buffer:
// words 5 and 6 are new (0), words 7, 8 and the clock move up.
void UpgradeOlderRecord(OV_K7_CALIB* c) {
  auto bytes = reinterpret_cast<uint8_t*>(c);
  uint16_t w7, w8;
  uint32_t clock;
  std::memcpy(&w7, bytes + 10, 2);
  std::memcpy(&w8, bytes + 12, 2);
  std::memcpy(&clock, bytes + 14, 4);
  c->words[4] = 0;
  c->words[5] = 0;
  c->words[6] = w7;
  c->words[7] = w8;
  c->refClock = clock;
}

// Without hardware the cached image takes the words directly (RADIO_INFO
// stays as it was).
void StoreInCachedImage(RADIO_SLOT* slot, const OV_K7_CALIB& c) {
  auto words = reinterpret_cast<uint8_t*>(&slot->eeprom) + offsetof(OV_K7_EEPROM, agcStart);
  for (int i : {0, 1, 2, 3, 6, 7})
    if (c.words[i]) std::memcpy(words + 2 * i, &c.words[i], 2);
  if (c.refClock) slot->eeprom.refClock[0] = c.refClock;
}

}  // namespace

BOOL __stdcall K7WrCalib(int handle, OV_K7_CALIB* calib) {
  if (!calib) return FALSE;
  if (calib->guard == K7_CALIB_GUARD_OLD) UpgradeOlderRecord(calib);
  else if (calib->guard != K7_CALIB_GUARD) return FALSE;
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  if (!HasHardware(slot)) {
    StoreInCachedImage(slot, *calib);
    return TRUE;
  }
  if (!DriverRequest(slot, IOCTL_K7_STORE_CALIBRATION, calib, sizeof *calib, nullptr, 0)) return FALSE;
  ReadEeprom(slot);
  return TRUE;
}

BOOL __stdcall K7WrCalib2(int handle, uint32_t guard, uint32_t value) {
  if (guard != K7_CALIB_GUARD_OLD) return FALSE;
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return FALSE;
  const uint8_t gain = static_cast<uint8_t>(value);
  if (!HasHardware(slot)) {
    slot->eeprom.dac[1] = gain;
    return TRUE;
  }
  if (DriverSet(slot, IOCTL_K7_SET_IF1_GAIN, gain)) slot->cache.if1Gain = gain;
  if (!DriverSet(slot, IOCTL_K7_STORE_IF1_CALIBRATION, guard, gain)) return FALSE;
  ReadEeprom(slot);
  return TRUE;
}
