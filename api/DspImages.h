#pragma once
// The DSP programs that the library boots, in the DSP boot-record format:
// records {word count n, address (bit 15 clear) | high half (bit 15 set) +
// low half, n words}, ended by the count 0xFFFF.
//
// The receiver's own firmware programs are not part of this source tree; the
// images here are placeholders of the programs' exact sizes. Each one begins
// with a record that writes kDspSignature and the image's kind to data words
// kDspSignatureAddress and kDspSignatureAddress + 1, which the simulated
// device uses to know which program it runs.
#include <cstdint>
#include <span>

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

std::span<const uint16_t> VectorProgram();
std::span<const uint16_t> DemodUsbProgram();
std::span<const uint16_t> DemodPciProgram();
