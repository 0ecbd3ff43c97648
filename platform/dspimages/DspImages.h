#pragma once
// The placeholder DSP programs that the library boots (their format, sizes
// and marks: k7dspmap.h).
#include <cstdint>
#include <span>

#include "k7dspmap.h"

std::span<const uint16_t> VectorProgram();
std::span<const uint16_t> DemodUsbProgram();
std::span<const uint16_t> DemodPciProgram();
