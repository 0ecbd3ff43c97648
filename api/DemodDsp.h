#pragma once
// The library's demodulator program in DSP 0: its memory map and the word
// transfers the demodulator code uses (DemodDsp.cpp).
#include <cstdint>

#include "SharedTable.h"

namespace demod {

inline constexpr uint32_t kDsp = 1;  // mask and mask2 of every transfer

// Data words (16 bits; a 32-bit value takes two, low half first).
inline constexpr uint32_t kBlockMailbox = 0x4000;
inline constexpr uint32_t kBlanker = 0x4006;
inline constexpr uint32_t kIfShift = 0x4007;
inline constexpr uint32_t kPassband = 0x4009;
inline constexpr uint32_t kSoftAgcGain = 0x400A;
inline constexpr uint32_t kSoftAgcAttack = 0x400B;
inline constexpr uint32_t kSoftAgcDecay = 0x400D;
inline constexpr uint32_t kModeWord = 0x400F;
inline constexpr uint32_t kIsbChannel = 0x4010;
inline constexpr uint32_t kTone = 0x4011;
inline constexpr uint32_t kSideband = 0x4013;
inline constexpr uint32_t kSquelch = 0x4014;
inline constexpr uint32_t kVolume = 0x4016;
inline constexpr uint32_t kControl = 0x4018;
inline constexpr uint32_t kMeasurements = 0x401A;
inline constexpr uint32_t kReady = 0x4021;
// Program words (two 16-bit values each).
inline constexpr uint32_t kNotchCoefficients = 24;
inline constexpr uint32_t kIfFirCoefficients = 29;
inline constexpr uint32_t kAudioFirCoefficients = 413;
// PCI sample blocks b = 1..5.
inline constexpr uint32_t IfBlock(uint32_t b) { return b * 768 + 0x43FE; }
inline constexpr uint32_t AudioBlock(uint32_t b) { return b * 512 + 0x53FE; }

inline constexpr uint16_t kControlBeforeStream = 0x1003;
inline constexpr uint16_t kControlRunning = 160;
inline constexpr uint32_t kIfSamples = 768;
inline constexpr uint32_t kAudioSamples = 512;
inline constexpr uint32_t kIfRate = 48000;
inline constexpr uint32_t kAudioRate = 16000;
inline constexpr uint32_t kIfCentreHz = 12000;
inline constexpr uint32_t kFftLength = 4096;
inline constexpr int32_t kFftWindow = 4;
inline constexpr uint32_t kIfFirTaps = 383;
inline constexpr uint32_t kAudioFirTaps = 254;
inline constexpr uint32_t kIfFirWritten = 192;
inline constexpr uint32_t kAudioFirWritten = 128;

void WriteWord(int handle, uint32_t address, uint16_t value);
void WriteLong(int handle, uint32_t address, int32_t value);
uint16_t ReadWord(int handle, uint32_t address);
// Values that each fill one program word: low half, then high half.
void WriteProgramLongs(int handle, uint32_t address, const int32_t* values, uint32_t count);

}  // namespace demod
