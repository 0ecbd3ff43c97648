/*
 * Synthesizes the generator's sine as 16-bit samples, with the phase kept by the caller so that
 * consecutive blocks join without a jump.
 */
#include "TestGenerator.h"

#include <cmath>

void FillGeneratorBlock(int16_t* block, uint32_t count, const GeneratorSettings& s, float& phase) {
  constexpr double kPi = 3.14159265358979323846;
  const double amplitude = std::pow(10.0, 0.1 * s.level) * 32767.0;
  // At frequency 0 the step is pi / 2, four samples per cycle.
  const auto step = static_cast<float>((s.frequency + 12000.0) * 2 * kPi / 48000.0);
  for (uint32_t i = 0; i < count; ++i) {
    block[i] = static_cast<int16_t>(std::trunc(std::sin(phase) * amplitude));
    phase += step;
    if (phase >= static_cast<float>(kPi)) phase -= static_cast<float>(2 * kPi);
  }
}
