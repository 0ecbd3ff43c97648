#pragma once
// The built-in EEPROM image that every slot of the receiver table starts with
// and the demo receiver keeps; the simulated device starts its receivers from
// it too.
#include <cstring>

#include "ovk7510api.h"

namespace k7eeprom_detail {

inline OV_K7_EEPROM BuildDefaultEeprom() {
  OV_K7_EEPROM e;
  std::memset(&e, 0, sizeof e);
  static const char kDescription[] = "PCI-K7 Radio receiver. 25-Sep-2002";
  std::memset(e.description, 0xFF, sizeof e.description);
  std::memcpy(e.description, kDescription, sizeof kDescription);  // with its zero
  e.layoutVersion = 1;
  e.bandCount = 7;
  e.vcoCount = 4;
  e.minFrequency = 9000;
  e.maxFrequency = 30000000;
  e.firstIf = 45000000;
  const uint32_t bands[] = {9000, 950000, 1800000, 7300000, 30000000};
  std::memcpy(e.bands, bands, sizeof bands);
  e.vcos[0] = 45009000;
  e.vcos[1] = 75000000;
  const uint8_t dac[] = {0x22, 0x09, 0x00, 0x3F, 0x2B, 0x2B, 0x3F, 0x00};
  std::memcpy(e.dac, dac, sizeof dac);
  std::memcpy(e.model, "K7PCIv13", 8);
  std::memcpy(e.serial, "**DEMO**", 8);
  e.refClock[0] = 20001234;
  const uint16_t dividers[] = {100, 200, 300, 300};
  std::memcpy(e.refDivider, dividers, sizeof dividers);
  const uint8_t pBits[] = {8, 2, 4, 1};
  std::memcpy(e.pBits, pBits, sizeof pBits);
  e.rssiType = 1;
  std::memset(&e.agcStart, 0xFF, 16);  // the eight calibration words, unprogrammed
  return e;
}

}  // namespace k7eeprom_detail

inline const OV_K7_EEPROM& DefaultEeprom() {
  static const OV_K7_EEPROM image = k7eeprom_detail::BuildDefaultEeprom();
  return image;
}
