/*
 * Moves 16-bit words between the host and DSP 0 for the demodulator code. Writes end in DspStore
 * and reads in DspFetch; 32-bit values are first split into two words, low half first, so
 * 0x00012345 goes out as 0x2345, then 0x0001.
 */
#include "DemodDsp.h"

#include <vector>

#include "DspAccess.h"

namespace demod {

void WriteWord(RADIO_SLOT* slot, uint32_t address, uint16_t value) { DspStore(slot, kDsp, kDsp, address, &value, 1); }

void WriteLong(RADIO_SLOT* slot, uint32_t address, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const uint16_t words[2] = {static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
  DspStore(slot, kDsp, kDsp, address, words, 2);
}

uint16_t ReadWord(RADIO_SLOT* slot, uint32_t address) {
  // Starts at 0, so a fetch that delivers nothing still gives a defined result.
  uint16_t value = 0;
  ReadWords(slot, address, &value, 1);
  return value;
}

uint32_t ReadWords(RADIO_SLOT* slot, uint32_t address, uint16_t* words, uint32_t count) {
  return DspFetch(slot, kDsp, kDsp, address, words, count);
}

void WriteProgramLongs(RADIO_SLOT* slot, uint32_t address, const int32_t* values, uint32_t count) {
  std::vector<uint16_t> words;
  words.reserve(count * 2);
  for (uint32_t i = 0; i < count; ++i) {
    const auto bits = static_cast<uint32_t>(values[i]);
    words.push_back(static_cast<uint16_t>(bits));
    words.push_back(static_cast<uint16_t>(bits >> 16));
  }
  DspStore(slot, kDsp, kDsp, address, words.data(), static_cast<uint32_t>(words.size()));
}

}  // namespace demod
