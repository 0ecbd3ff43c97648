/*
 * Generates a 48,000 Hz carrier with optional AM or FM and noise, and turns such samples back into
 * audio at a third of that rate. Set swaps only the parameters; the phases, noise seed, averaging
 * window, last I/Q pair and envelope mean persist in the object, so successive blocks join without
 * a jump and must be processed in order.
 */
#include "SimSignal.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kIfRate = 48000, kIfCentre = 12000;

int16_t Clip(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

void SimSignalModel::Set(const SimSignal& signal) { signal_ = signal; }

void SimSignalModel::MakeIf(int16_t* out) {
  const double carrier = kIfCentre + signal_.offsetHz;
  const double toneStep = kTwoPi * signal_.toneHz / kIfRate;
  for (int i = 0; i < 768; ++i) {
    const double tone = std::sin(tonePhase_);
    double amplitude = signal_.level;
    double frequency = carrier;
    // A level of 1000 with depth 50 swings between 500 and 1500.
    if (signal_.modulation == kSimModAm) amplitude *= 1 + signal_.depthPercent / 100.0 * tone;
    if (signal_.modulation == kSimModFm) frequency += signal_.deviationHz * tone;
    double v = amplitude * std::cos(carrierPhase_);
    if (signal_.noise) {
      // Bits 16 to 30 of the generator give 0 to 32767, which maps to -1 to +1 before scaling by
      // the noise amplitude.
      seed_ = seed_ * 1103515245u + 12345u;
      v += (static_cast<double>(seed_ >> 16 & 0x7FFF) / 16383.5 - 1) * signal_.noise;
    }
    out[i] = Clip(v);
    // Accumulating the step keeps the phase continuous while FM changes the frequency.
    carrierPhase_ = std::fmod(carrierPhase_ + kTwoPi * frequency / kIfRate, kTwoPi);
    tonePhase_ = std::fmod(tonePhase_ + toneStep, kTwoPi);
  }
}

// Mixes the IF down by its 12 kHz centre; a 4-sample average removes the
// mixer's image at 24 kHz and the 12 kHz rest, and every third sample makes
// the 16,000 Hz rate.
void SimSignalModel::Demodulate(const int16_t* ifSamples, uint16_t kind, int16_t* audio) {
  const double step = kTwoPi * kIfCentre / kIfRate;
  for (int i = 0; i < 768; ++i) {
    boxI_[boxAt_] = ifSamples[i] * std::cos(mixPhase_);
    boxQ_[boxAt_] = -ifSamples[i] * std::sin(mixPhase_);
    boxAt_ = (boxAt_ + 1) % 4;
    mixPhase_ = std::fmod(mixPhase_ + step, kTwoPi);
    if (i % 3 != 2) continue;
    const double I = (boxI_[0] + boxI_[1] + boxI_[2] + boxI_[3]) / 2;  // x 2: the mixer halves
    const double Q = (boxQ_[0] + boxQ_[1] + boxQ_[2] + boxQ_[3]) / 2;
    double v = 0;
    if (kind == 4) {
      // Phase difference: the instantaneous frequency, 3 kHz to 8,000.
      const double dphi = std::atan2(Q * lastI_ - I * lastQ_, I * lastI_ + Q * lastQ_);
      // Radians per output sample become Hz, then are scaled: an offset of 1,500 Hz gives 4,000.
      v = dphi * 16000 / kTwoPi * 8000.0 / 3000.0;
    } else if (kind == 2 || kind == 3) {
      v = I;
    } else {
      const double envelope = std::sqrt(I * I + Q * Q);
      // Starting the mean at the first envelope avoids a long initial decay; afterwards it follows
      // with a time constant of about 32 ms (512 samples).
      if (!dcValid_) dc_ = envelope, dcValid_ = true;
      dc_ += (envelope - dc_) / 512;
      v = envelope - dc_;
    }
    lastI_ = I;
    lastQ_ = Q;
    audio[i / 3] = Clip(v);
  }
}
