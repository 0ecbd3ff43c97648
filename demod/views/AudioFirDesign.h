#pragma once
// The audio filter's design: either the runtime FIR object's own design, or
// a de-emphasised frequency-sampling design with a Blackman window, and the
// magnitude response of the taps as the editor draws it. Single precision
// throughout, as the editor recalculates on every drag step.
#include <cstdint>
#include <vector>

#include "KQFIR.h"

namespace audiofir {

// An even count would leave the last-but-one tap unwritten by the
// frequency-sampling design; it is rounded down so a caller sized for the
// asked count always has room. At least one tap.
uint32_t OddTapCount(uint32_t taps);

// 0 keeps no bit at all, so at least 1; a 32-bit tap has 32.
int32_t ClampCoefficientBits(int32_t bits);

// True where the low cut-off starts the slope: band-pass and band-stop and
// high-pass filters with a positive low edge. A low edge at or below 0 Hz is
// no edge (the octave loops would never reach the high edge from there).
bool HasLowEdge(int32_t type, float low);

// Normalisation gain g of a slope of `slope` dB per octave: 1 / peak of the
// desired magnitude when it rises above 1, else 1.
float DeemphasisGain(int32_t type, float low, float high, float slope);

// Desired magnitude D[0..hn] of a low-pass or band-pass at the points
// i (fs/2) / hn, already halved at both ends and scaled by 1 / hn.
void DesiredMagnitude(int32_t type, float low, float high, float fs, float slope, float gain, float* d, uint32_t hn);

// The n taps (n odd) of the even impulse response whose samples of the
// frequency response are d[0..(n-1)/2], Blackman windowed; symmetric about
// the centre tap, first and last tap 0.
void FrequencySamplingTaps(const float* d, uint32_t n, float* h);

// Linear magnitude at p points c (fs/2) / p, c = 0 .. p-1, of n 32-bit taps
// (full scale 2^31 - 1) of which only the high `bits` bits are kept.
void ResponseMagnitude(const int32_t* taps, uint32_t n, int32_t bits, float* response, uint32_t p);

// A FIR object with its design settings: type, cut-offs, sampling rate, tap
// count and de-emphasis slope. Every filter setter designs again with the
// current slope; the sampling rate alone does not.
class Designer {
 public:
  // tapBits 16 makes a KQFIR1616, 32 a KQFIR3232; the tap count starts one
  // below the FIR object's own and the filter is designed at once.
  explicit Designer(uint32_t tapBits);
  ~Designer();
  Designer(const Designer&) = delete;
  Designer& operator=(const Designer&) = delete;

  void SetFirType(int32_t type);
  void SetCutOffLow(float hz);
  void SetCutOffHigh(float hz);
  void SetTapsNum(uint32_t taps);
  void SetSampleRate(float hz);
  void SetDeemphasis(float slope);
  // Loads the taps designed from DesiredMagnitude() into the FIR object.
  void DesignFromResponse();

  // Exactly TapsNum() values: 16-bit taps, or 32-bit with full scale 2^31.
  void GetTaps16(int16_t* out) const;
  void GetTaps32(int32_t* out) const;

  KQFIR* Fir() const { return fir_; }
  uint32_t TapsNum() const { return fir_ ? fir_->tapsNum : 0; }
  float Deemphasis() const { return slope_; }
  float Gain() const { return gain_; }
  float* DesiredMagnitude() { return desired_.data(); }

 private:
  KQFIR* fir_ = nullptr;
  float slope_ = 0.0f;
  float gain_ = 1.0f;
  std::vector<float> taps_;     // the float taps handed to the FIR object
  std::vector<float> desired_;  // (N + 1) / 2 points
};

}  // namespace audiofir
