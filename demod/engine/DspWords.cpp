/*
 * Scales, truncates and packs user settings into fixed-point words, with no state kept between
 * calls. ControlWord starts from NormaliseSelection, which clears the bits it then sets, and
 * NotchWords splits its coefficients through Put32.
 */
#include "DspWords.h"

#include <cmath>

namespace dspwords {

uint32_t NormaliseSelection(uint32_t selection) {
  const uint32_t w = selection & 0xFFFF03FFu;
  switch (w) {
    case 0:
    case 1:
    case 2: return 0x03;
    case 4:
    case 8: return 0x0C;
    case 0x10:
    case 0x20: return 0x30;
    case 0x40:
    case 0x80: return 0xC0;
    default: return w;  // two probes already chosen
  }
}

uint32_t ControlWord(uint32_t selection, const ControlInputs& in) {
  uint32_t w = NormaliseSelection(selection);
  // Playing takes precedence over the generator, and one source bit at most is set: selection 4
  // with IF playback gives 0x0C | 0x8000 = 0x800C.
  if (in.playing) w |= in.ifPlayback ? 0x8000u : 0x4000u;
  else if (in.generator) w |= 0x8000u;
  if (in.filterUpdate) w |= 0x2000u;
  if (in.unsynced) w |= 0x1000u;
  if (in.scanning) w |= 0x400u;
  return w;
}

uint16_t AgcMaxGain(double referenceDb) {
  const double gain = 32767.0 * std::pow(10.0, 0.1 * referenceDb);
  if (!(gain < 32768.0)) return 0x7FFF;
  return static_cast<uint16_t>(static_cast<int16_t>(gain));
}

// The word is a per-step factor minus one, hence negative; the factor reaches a tenth after
// seconds x 16000 steps. For 1 ms it is 0.1^(1/16) - 1, about -0.134 of full scale.
int32_t AgcTimeCoefficient(double seconds) {
  if (!(seconds >= 0.001)) seconds = 0.001;
  return static_cast<int32_t>((std::pow(0.1, 1.0 / (seconds * 16000.0)) - 1.0) * 2147483647.0);
}

int32_t ToneFrequencyWord(int32_t hertz) { return static_cast<int32_t>(hertz * 8388.608); }

int16_t IfShiftWord(int32_t point) {
  // Rounding to single precision comes before the truncation: 12000 gives 16383.9996, which
  // becomes 16384 as a float but would truncate to 16383 as a double.
  return static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(point * 1.3653333)));
}

int16_t PassbandWord(int32_t offset) {
  return static_cast<int16_t>(static_cast<int32_t>(static_cast<int64_t>(offset) * 65536 / 16000));
}

uint16_t BlankerWord(bool on, double thresholdPercent) {
  return on ? static_cast<uint16_t>(static_cast<int32_t>(thresholdPercent * 327.67)) : 0x7FFF;
}

namespace {
void Put32(uint16_t* out, int32_t v) {
  out[0] = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
  out[1] = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
}
}  // namespace

void NotchWords(bool on, double frequency, double width, uint16_t out[10]) {
  if (!on) {
    for (int i = 0; i < 10; ++i) out[i] = 0;
    Put32(out, 16384);
    return;
  }
  const double pi = 3.14159265358979323846;
  const double c = std::cos(2.0 * pi * (frequency + 12000.0) / 48000.0);
  // Single precision, also where the compiler keeps floats wider (the x87
  // of the 32-bit build ignores the cast): a stored float is rounded.
  volatile float single = 1.0f - static_cast<float>(width) * 0.0000625f;
  const double r = single;
  // Scales the filter to unit gain at zero frequency. A frequency of -12000 makes c equal 1 and
  // the divisor zero.
  const double g = (1.0 - 2.0 * r * c + r * r) / (2.0 - 2.0 * c);
  const int32_t b0 = static_cast<int32_t>(g * 16384.0);
  Put32(out + 0, b0);
  Put32(out + 2, b0);
  // b1 and a1 carry the filter's factor of 2, hence 32768 here against 16384 for the others.
  Put32(out + 4, static_cast<int32_t>(-g * c * 32768.0));
  Put32(out + 6, static_cast<int32_t>(-r * r * 16384.0));
  Put32(out + 8, static_cast<int32_t>(r * c * 32768.0));
}

int32_t VolumeWord(int32_t level, bool silenced, bool sagcGain, int32_t audioGain, bool halve) {
  int32_t v = silenced ? 0 : level;
  v *= sagcGain ? 16 : audioGain;
  return halve ? v / 2 : v;
}

}  // namespace dspwords
