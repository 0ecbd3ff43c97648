#pragma once
// The format record both recording files store, filled the one way they
// write it.
#include <windows.h>
#include <mmreg.h>

#include <cstdint>

static_assert(sizeof(WAVEFORMATEX) == 18, "the format record is stored as it lies in the file");

// A-law and u-law pass 8 bits: one byte per sample and channel.
inline WAVEFORMATEX MakeWaveFormat(uint16_t tag, uint32_t rate, uint32_t bits, uint32_t channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = tag;
  format.nChannels = static_cast<uint16_t>(channels);
  format.nSamplesPerSec = rate;
  format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  format.wBitsPerSample = static_cast<uint16_t>(bits);
  format.cbSize = 0;
  return format;
}
