#pragma once
// What the receiver API library and the programs in the receiver's DSPs agree
// on: the memory map of the library's demodulator program in DSP 0, and the
// marks that the placeholder programs built into the library carry.
#include <cstdint>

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

}  // namespace demod

// The DSP programs that the library boots, in the DSP boot-record format:
// records {word count n, address (bit 15 clear) | high half (bit 15 set) +
// low half, n words}, ended by the count 0xFFFF.
//
// The receiver's own firmware programs are not part of this source tree; the
// library's images are placeholders of the programs' exact sizes. Each one
// begins with a record that writes kDspSignature and the image's kind to data
// words kDspSignatureAddress and kDspSignatureAddress + 1, which the simulated
// device uses to know which program it runs.
inline constexpr uint32_t kVectorProgramWords = 191;
inline constexpr uint32_t kDemodUsbProgramWords = 8812;
inline constexpr uint32_t kDemodPciProgramWords = 8981;

inline constexpr uint16_t kDspSignatureAddress = 0x7FF0;
inline constexpr uint16_t kDspSignature = 0x4F56;

enum DspProgramKind : uint16_t {
  kDspProgramNone = 0,
  kDspProgramVector = 1,
  kDspProgramDemodUsb = 2,
  kDspProgramDemodPci = 3,
};
