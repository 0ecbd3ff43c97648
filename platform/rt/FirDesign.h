#pragma once
// Windowed-sinc design of FIR taps (Blackman window), as gains (1.0 = unity).
#include <cstdint>
#include <vector>

namespace ovkrt {

// Cut-offs in Hz, 0 <= low, high <= rate / 2. Low-pass and band-stop taps are
// scaled to unity gain at 0 Hz.
std::vector<double> DesignFir(int32_t type, double low, double high, double rate, uint32_t taps);

}  // namespace ovkrt
