// The calibrated signal level: the receiver's RSSI reading and calibration
// points with the demodulator's spectrum peak, turned into dBm by the
// calibration library.
#include <algorithm>
#include <cmath>

#include "Demodulator.h"
#include "Driver.h"
#include "k7ioctl.h"
#include "levelcal.h"

namespace {

constexpr char kModelKey[] = "OV-K751";
constexpr int32_t kAgcSlow = 1;
constexpr int32_t kAgcFast = 3;

// The 0..255 level from the RSSI reading a; 0 where the calibration points
// do not allow a value (equal points, nothing finite).
int RawLevel(const RADIO_SLOT* slot, uint32_t a) {
  const OV_K7_EEPROM& cal = slot->eeprom;
  const double S = cal.agcStart, M = cal.agcMid, E = cal.agcEnd, D = cal.dropLevel;
  const double G = static_cast<uint16_t>(cal.rxGain);
  double e1;
  if (a >= S) {
    e1 = G;
  } else if (a >= M) {
    e1 = (G - 50) + 50 * (a - M) / (S - M);
  } else {
    if (M == E) return 0;
    e1 = (G - 50) + (D + 380) * (M - a) / (M - E);
  }
  const float e = static_cast<float>(e1);
  const float x = static_cast<float>(std::floor(e + 0.5) / 10);
  const float p = slot->demod.spectrumPeak;
  float g = p > 0 ? static_cast<float>(10 * std::log10(p) - x) : -x;
  const int32_t t = cal.dropLevel / 10 + 4;
  if (g > t) {
    if (slot->cache.agc == kAgcSlow) g += 0.5f;
    if (slot->cache.agc == kAgcFast) g -= 2.0f;
  }
  const double r = (static_cast<double>(g) + 140) * 255 / 120;
  if (!std::isfinite(r)) return 0;
  return static_cast<int>(std::clamp(std::trunc(r), 0.0, 255.0));
}

}  // namespace

bool CalibrateLevel(RADIO_SLOT* slot, int32_t* level) {
  if (!slot->advancedOn || !slot->demod.levelcal || slot->demod.calibration < 0 || !slot->demod.getCS) return false;
  uint32_t rssi = 0;
  if (!DriverInternalRssi(slot, &rssi)) return false;
  LEVEL_RECORD record{};
  record.size = sizeof record;
  record.raw = static_cast<uint8_t>(RawLevel(slot, rssi >> 16));
  const auto getCS = reinterpret_cast<GetCSFn>(slot->demod.getCS);
  if (getCS(slot->demod.calibration, kModelKey, -1, slot->cache.frequency, &record) != LEVELCAL_FILLED) return false;
  const double dbmX10 = std::trunc(10 * record.dbm);
  if (!std::isfinite(dbmX10)) return false;
  *level = static_cast<int32_t>(std::clamp(dbmX10, -2147483648.0, 2147483647.0));
  return true;
}
