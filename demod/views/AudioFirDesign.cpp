// The audio filter design. The recipe is fixed by what the editor draws: the
// mask of the slope is computed with the same octave bookkeeping, so the
// numbers here must stay in single precision and in this order.
#include "AudioFirDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audiofir {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Amplitude ratio of one octave of the slope.
float OctaveRatio(float slope) { return std::pow(10.0f, 0.05f * slope); }

// The slope inside one octave starting at fk with gain gk: gk at fk, gk a at
// 2 fk, linear in frequency between.
float SlopeAt(float gk, float a, float v, float fk) { return gk * ((a - 1.0f) * v / fk - a + 2.0f); }

}  // namespace

uint32_t OddTapCount(uint32_t taps) {
  if (taps == 0) return 1;
  return (taps % 2 == 0) ? taps - 1 : taps;
}

int32_t ClampCoefficientBits(int32_t bits) { return std::clamp(bits, 1, 32); }

bool HasLowEdge(int32_t type, float low) { return type != KQFIR_LOW_PASS && low > 0.0f; }

float DeemphasisGain(int32_t type, float low, float high, float slope) {
  const float a = OctaveRatio(slope);
  float f = HasLowEdge(type, low) ? 2.0f * low : 1.0f;
  float p = 1.0f;
  while (high > f && std::isfinite(f)) {
    p *= a;
    f *= 2.0f;
  }
  const float peak = p * ((a - 1.0f) * 2.0f * high / f - a + 2.0f);
  return peak > 1.0f ? 1.0f / peak : 1.0f;
}

void DesiredMagnitude(int32_t type, float low, float high, float fs, float slope, float gain, float* d, uint32_t hn) {
  std::fill(d, d + hn + 1, 0.0f);
  if (hn == 0) return;
  const float a = OctaveRatio(slope);
  const float spacing = (fs / 2.0f) / static_cast<float>(hn);
  const auto fill = [&](float from, float to, float gk) {
    for (uint32_t i = 0; i <= hn; ++i) {
      const float v = static_cast<float>(i) * spacing;
      if (v >= from && v < to) d[i] = SlopeAt(gk, a, v, from);
    }
  };
  float fk = (type == KQFIR_BAND_PASS && HasLowEdge(type, low)) ? low : 1.0f;
  float gk = gain;
  while (high / 2.0f > fk && std::isfinite(fk)) {
    fill(fk, 2.0f * fk, gk);
    gk *= a;
    fk *= 2.0f;
  }
  fill(fk, high, gk);
  d[0] *= 0.5f;
  d[hn] *= 0.5f;
  const float scale = 1.0f / static_cast<float>(hn);
  for (uint32_t i = 0; i <= hn; ++i) d[i] *= scale;
}

void FrequencySamplingTaps(const float* d, uint32_t n, float* h) {
  if (n == 0) return;
  const uint32_t m = n - 1;
  const uint32_t hn = m / 2;
  for (uint32_t k = 0; k < hn; ++k) {
    const float w = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(m);
    const float w2 = kPi + w;
    float s0 = 0.0f;
    float s1 = 0.0f;
    for (uint32_t i = 0; i <= hn; ++i) {
      s0 += d[i] * std::cos(static_cast<float>(i) * w);
      s1 += d[i] * std::cos(static_cast<float>(i) * w2);
    }
    h[hn + k] = s0;
    h[k] = s1;
  }
  h[m] = 0.0f;
  for (uint32_t i = 0; i < m; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(m);
    h[i] *= 0.42f - 0.5f * std::cos(2.0f * kPi * x) + 0.08f * std::cos(4.0f * kPi * x);
  }
  // Rounding leaves the two halves a hair apart; a linear-phase filter needs
  // them equal, so the lower half is the one kept.
  for (uint32_t k = 0; k < hn; ++k) h[m - k] = h[k];
}

void ResponseMagnitude(const int32_t* taps, uint32_t n, int32_t bits, float* response, uint32_t p) {
  const uint32_t mask = 0xFFFFFFFFu << (32 - ClampCoefficientBits(bits));
  constexpr float kFullScale = 2147483647.0f;
  for (uint32_t c = 0; c < p; ++c) {
    const float w = kPi * static_cast<float>(c) / static_cast<float>(p);
    float re = 0.0f;
    float im = 0.0f;
    float angle = 0.0f;
    for (uint32_t t = 0; t < n; ++t) {
      const float tap = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(taps[t]) & mask));
      re += tap * std::cos(angle) / kFullScale;
      im += tap * std::sin(angle) / kFullScale;
      angle += w;
    }
    response[c] = std::sqrt(re * re + im * im);
  }
}

Designer::Designer(uint32_t tapBits) {
  fir_ = tapBits == 32 ? KQFIR3232_Construct(nullptr) : KQFIR1616_Construct(nullptr);
  if (fir_) SetTapsNum(fir_->tapsNum - 1);
}

Designer::~Designer() {
  if (fir_) KQFIR_Destruct(fir_, 1);
}

void Designer::SetFirType(int32_t type) {
  if (!fir_) return;
  KQFIR_FIRType(fir_, type);
  SetDeemphasis(slope_);
}

void Designer::SetCutOffLow(float hz) {
  if (!fir_) return;
  KQFIR_CutOffLow(fir_, hz);
  SetDeemphasis(slope_);
}

void Designer::SetCutOffHigh(float hz) {
  if (!fir_) return;
  KQFIR_CutOffHigh(fir_, hz);
  SetDeemphasis(slope_);
}

void Designer::SetTapsNum(uint32_t taps) {
  if (!fir_) return;
  KQFIR_TapsNum(fir_, OddTapCount(taps));
  taps_.resize(fir_->tapsNum);
  desired_.resize((fir_->tapsNum + 1) / 2);
  SetDeemphasis(slope_);
}

// The FIR object designs its own taps on a new rate unless its type is 0;
// the taps stay until the next filter setter designs with the new rate.
void Designer::SetSampleRate(float hz) {
  if (!fir_) return;
  const int32_t type = fir_->firType;
  fir_->firType = KQFIR_NONE;
  KQFIR_SamplingRate(fir_, hz);
  fir_->firType = type;
}

void Designer::SetDeemphasis(float slope) {
  slope_ = slope;
  if (!fir_) return;
  const int32_t type = fir_->firType;
  if (slope == 0.0f) {
    gain_ = 1.0f;
    KQFIR_FIRType(fir_, KQFIR_NONE);
    KQFIR_FIRType(fir_, type);
    return;
  }
  gain_ = DeemphasisGain(type, fir_->cutOffLow, fir_->cutOffHigh, slope);
  if (type != KQFIR_LOW_PASS && type != KQFIR_BAND_PASS) return;
  audiofir::DesiredMagnitude(type, fir_->cutOffLow, fir_->cutOffHigh, fir_->samplingRate, slope, gain_, desired_.data(),
                             (fir_->tapsNum - 1) / 2);
  DesignFromResponse();
}

void Designer::DesignFromResponse() {
  if (!fir_) return;
  FrequencySamplingTaps(desired_.data(), fir_->tapsNum, taps_.data());
  KQFIR_LoadTaps(fir_, taps_.data());
}

void Designer::GetTaps16(int16_t* out) const {
  if (!fir_) return;
  for (uint32_t n = 0; n < fir_->tapsNum; ++n)
    out[n] = fir_->tapBits == 32 ? static_cast<int16_t>(fir_->taps32[n] >> 16) : fir_->taps16[n];
}

void Designer::GetTaps32(int32_t* out) const {
  if (!fir_) return;
  for (uint32_t n = 0; n < fir_->tapsNum; ++n)
    out[n] = fir_->tapBits == 32 ? fir_->taps32[n] : static_cast<int32_t>(fir_->taps16[n]) * 65536;
}

}  // namespace audiofir
