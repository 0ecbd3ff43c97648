#pragma once
// The library's demodulator program in DSP 0: its rates and filter sizes
// (its memory map: k7dspmap.h) and the word transfers the demodulator code
// uses (DemodDsp.cpp).
#include <cstdint>

#include "SharedTable.h"
#include "k7dspmap.h"

namespace demod {

inline constexpr uint32_t kIfRate = 48000;
inline constexpr uint32_t kAudioRate = 16000;
inline constexpr uint32_t kIfCentreHz = 12000;
inline constexpr uint32_t kFftLength = 4096;
inline constexpr int32_t kFftWindow = 4;
inline constexpr uint32_t kIfFirTaps = 383;
inline constexpr uint32_t kAudioFirTaps = 254;
inline constexpr uint32_t kIfFirWritten = 192;
inline constexpr uint32_t kAudioFirWritten = 128;

// Transfers to and from DSP 0 of a slot, refused as dspWrite and dspRead are.
void WriteWord(RADIO_SLOT* slot, uint32_t address, uint16_t value);
void WriteLong(RADIO_SLOT* slot, uint32_t address, int32_t value);
uint16_t ReadWord(RADIO_SLOT* slot, uint32_t address);
uint32_t ReadWords(RADIO_SLOT* slot, uint32_t address, uint16_t* words, uint32_t count);
// Values that each fill one program word: low half, then high half.
void WriteProgramLongs(RADIO_SLOT* slot, uint32_t address, const int32_t* values, uint32_t count);

}  // namespace demod
