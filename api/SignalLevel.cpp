// Signal level measurement.
#include "SignalLevel.h"

#include <cstdlib>

#include "Demodulator.h"
#include "Driver.h"
#include "ProcessState.h"
#include "k7ioctl.h"

// Gets a level from the driver, or a random one for a slot without hardware, and caches it in the
// slot in dBm x 10. The measuring exports do so under the slot lock, while the K7GetLast calls
// only read the cache.
int DbmToRaw(int64_t dbmX10) {
  // For example, -800 gives 127500 / 1000 = 127; the next line clamps what falls outside the
  // scale.
  const int64_t q = (dbmX10 * 255 + 331500) / 1000;
  return q < 0 ? 0 : q > 255 ? 255 : static_cast<int>(q);
}

int RandomDemoLevel() { return -(std::rand() % 1001) - 300; }

namespace {

bool QueryLevel(RADIO_SLOT* slot, uint32_t selector, int32_t* level) {
  DWORD bytes = 0;
  // A reply of any other length counts as a failure.
  return DriverRequest(slot, IOCTL_K7_QUERY_LEVEL, &selector, sizeof selector, level, sizeof *level, &bytes) &&
         bytes == sizeof *level;
}

}  // namespace

int MeasureSignalStrength(RADIO_SLOT* slot) {
  int32_t level = 0;
  if (!HasHardware(slot)) {
    level = RandomDemoLevel();
  } else {
    // On failure lastLevel keeps its earlier value.
    if (!QueryLevel(slot, K7_LEVEL_SELECTOR, &level)) return 0;
    int32_t unused;
    // Skipped while a block scan runs; its result is not used.
    if (!(slot->scan.running & 1)) QueryLevel(slot, K7_LEVEL_SELECTOR_AUX, &unused);
    CalibrateLevel(slot, &level);
  }
  slot->cache.lastLevel = level;
  return level;
}

int __stdcall GetSignalStrengthdBm(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return -1;
  SlotLock lock(slot);
  return MeasureSignalStrength(slot);
}

int __stdcall GetRawSignalStrength(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  if (!slot) return -1;
  SlotLock lock(slot);
  return DbmToRaw(MeasureSignalStrength(slot));
}

int __stdcall K7GetLastSSdBm(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? slot->cache.lastLevel : -1;
}

int __stdcall K7GetLastRawSS(int handle) {
  RADIO_SLOT* slot = SlotFromHandle(handle);
  return slot ? DbmToRaw(slot->cache.lastLevel) : -1;
}
