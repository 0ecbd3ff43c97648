#include "DspImages.h"

#include <array>

namespace {

// A placeholder image of exactly Words words: the signature record, program
// memory records of at most 1024 words filled with a fixed pseudo-random
// sequence, and the end mark. Words must leave room for at least one program
// record (3 words).
template <uint32_t Words>
constexpr std::array<uint16_t, Words> BuildImage(DspProgramKind kind) {
  std::array<uint16_t, Words> image{};
  uint32_t at = 0;
  for (uint16_t w : {uint16_t{2}, kDspSignatureAddress, kDspSignature, static_cast<uint16_t>(kind)}) image[at++] = w;
  uint32_t seed = 0x2185u * (kind + 1);
  uint16_t programAddress = 0;
  while (Words - at > 1) {
    const uint32_t left = Words - at - 1;  // words before the end mark
    uint32_t n = left - 2 > 1024 ? 1024 : left - 2;
    const uint32_t rest = left - (n + 2);
    if (rest == 1 || rest == 2) n -= 3 - rest;  // leave room for one more whole record
    image[at++] = static_cast<uint16_t>(n);
    image[at++] = programAddress;
    for (uint32_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      image[at++] = static_cast<uint16_t>(seed >> 16);
    }
    programAddress = static_cast<uint16_t>(programAddress + (n + 1) / 2);
  }
  image[at] = 0xFFFF;
  return image;
}

constexpr auto kVector = BuildImage<kVectorProgramWords>(kDspProgramVector);
constexpr auto kDemodUsb = BuildImage<kDemodUsbProgramWords>(kDspProgramDemodUsb);
constexpr auto kDemodPci = BuildImage<kDemodPciProgramWords>(kDspProgramDemodPci);

}  // namespace

std::span<const uint16_t> VectorProgram() { return kVector; }
std::span<const uint16_t> DemodUsbProgram() { return kDemodUsb; }
std::span<const uint16_t> DemodPciProgram() { return kDemodPci; }
