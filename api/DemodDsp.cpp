#include "DemodDsp.h"

#include <vector>

namespace demod {

void WriteWord(int handle, uint32_t address, uint16_t value) { dspWrite(handle, kDsp, kDsp, address, &value, 1); }

void WriteLong(int handle, uint32_t address, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const uint16_t words[2] = {static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
  dspWrite(handle, kDsp, kDsp, address, words, 2);
}

uint16_t ReadWord(int handle, uint32_t address) {
  uint16_t value = 0;
  dspRead(handle, kDsp, kDsp, address, &value, 1);
  return value;
}

void WriteProgramLongs(int handle, uint32_t address, const int32_t* values, uint32_t count) {
  std::vector<uint16_t> words;
  words.reserve(count * 2);
  for (uint32_t i = 0; i < count; ++i) {
    const auto bits = static_cast<uint32_t>(values[i]);
    words.push_back(static_cast<uint16_t>(bits));
    words.push_back(static_cast<uint16_t>(bits >> 16));
  }
  dspWrite(handle, kDsp, kDsp, address, words.data(), static_cast<uint32_t>(words.size()));
}

}  // namespace demod
