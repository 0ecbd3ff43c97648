// The runtime's sample-rate converter. Output sample i stands at input time
// t = i x inRate / outRate (32.32 fixed point, so long streams do not drift)
// and is the sum of the 2H input samples around t weighted by a windowed sinc,
// read from a table of phases with linear interpolation between them.
#include "KQResampler32.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kMaxRatio = 1024.0, kMinRatio = 1.0 / 1024.0;

struct ResamplerState {
  uint32_t half = 0;         // H
  uint32_t phases = 0;       // table rows - 1
  std::vector<float> table;  // (phases + 1) x 2H weights
  uint64_t step = 0;         // input samples per output, 32.32
  uint64_t position = 0;     // time of the next output in the buffers, 32.32
  uint32_t channels = 1;
  std::vector<std::vector<float>> buffers;  // per channel: recent inputs
};

ResamplerState* State(KQResampler32* r) { return static_cast<ResamplerState*>(r->state); }

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Every stream starts with H - 1 zeros before its first sample, and the first
// output stands on that sample.
void Restart(ResamplerState& s, uint32_t channels) {
  s.channels = std::max<uint32_t>(channels, 1);
  s.buffers.assign(s.channels, std::vector<float>(s.half - 1, 0.0f));
  s.position = uint64_t(s.half - 1) << 32;
}

void Design(KQResampler32* r) {
  ResamplerState& s = *State(r);
  s.half = static_cast<uint32_t>(std::clamp(r->taps, 8, 1024) + 1) / 2;
  const double q = std::clamp(r->quality > 0.0f ? double(r->quality) : 0.01, 0.0025, 0.0625);
  s.phases = static_cast<uint32_t>(std::lround(1.0 / q));
  const double ratio = std::min(1.0, double(r->outRate) / r->inRate);
  // Cut-off half a Blackman transition below the lower Nyquist rate.
  const double cutoff = std::max(0.5 * ratio - 2.75 / (2.0 * s.half), 0.25 * ratio);
  const uint32_t width = 2 * s.half;
  s.table.assign(size_t(s.phases + 1) * width, 0.0f);
  for (uint32_t p = 0; p <= s.phases; ++p) {
    float* row = s.table.data() + size_t(p) * width;
    double sum = 0.0;
    for (uint32_t k = 0; k < width; ++k) {
      const double u = double(p) / s.phases + s.half - 1.0 - k;  // t - n
      const double window = std::abs(u) >= s.half ? 0.0
                                                  : 0.42 + 0.5 * std::cos(std::numbers::pi * u / s.half) +
                                                        0.08 * std::cos(2.0 * std::numbers::pi * u / s.half);
      row[k] = static_cast<float>(2.0 * cutoff * Sinc(2.0 * cutoff * u) * window);
      sum += row[k];
    }
    for (uint32_t k = 0; k < width; ++k) row[k] = static_cast<float>(row[k] / sum);  // unity gain at 0 Hz
  }
  // Ratios beyond 1,024 either way are taken as that: the 32.32 sums of
  // the steps then stay far from wrapping for any count.
  s.step = static_cast<uint64_t>(
      std::llround(std::ldexp(std::clamp(double(r->inRate) / r->outRate, kMinRatio, kMaxRatio), 32)));
  Restart(s, 1);
}

// Outputs that the buffered input allows.
uint32_t Ready(const ResamplerState& s) {
  const uint64_t size = s.buffers[0].size();
  if ((s.position >> 32) + s.half >= size) return 0;
  const uint64_t lastPosition = (size - s.half - 1) << 32 | 0xFFFFFFFFu;
  return static_cast<uint32_t>((lastPosition - s.position) / s.step + 1);
}

float HorizontalSum(__m128 v) {
  v = _mm_add_ps(v, _mm_movehl_ps(v, v));
  v = _mm_add_ss(v, _mm_shuffle_ps(v, v, 1));
  return _mm_cvtss_f32(v);
}

float Interpolate(const ResamplerState& s, const std::vector<float>& x) {
  const uint64_t index = s.position >> 32;
  const double phase = double(s.position & 0xFFFFFFFFu) * s.phases / 4294967296.0;
  const uint32_t p = std::min(static_cast<uint32_t>(phase), s.phases - 1);
  const float f = static_cast<float>(phase - p);
  const uint32_t width = 2 * s.half;
  const float* a = s.table.data() + size_t(p) * width;
  const float* b = a + width;
  const float* in = x.data() + index - (s.half - 1);
  __m128 va = _mm_setzero_ps(), vb = _mm_setzero_ps();
  uint32_t k = 0;
  for (; k + 4 <= width; k += 4) {
    const __m128 v = _mm_loadu_ps(in + k);
    va = _mm_add_ps(va, _mm_mul_ps(_mm_loadu_ps(a + k), v));
    vb = _mm_add_ps(vb, _mm_mul_ps(_mm_loadu_ps(b + k), v));
  }
  float sa = HorizontalSum(va), sb = HorizontalSum(vb);
  for (; k < width; ++k) {
    sa += a[k] * in[k];
    sb += b[k] * in[k];
  }
  return sa + (sb - sa) * f;
}

// Drops the inputs that no later output reaches. A large step can carry
// the position past the end of the inputs: all of them go, and the position
// stays that far beyond the new start.
void Trim(ResamplerState& s) {
  const uint64_t index = s.position >> 32;
  if (index < s.half) return;
  const uint64_t drop = std::min<uint64_t>(index - (s.half - 1), s.buffers[0].size());
  for (auto& b : s.buffers) b.erase(b.begin(), b.begin() + static_cast<ptrdiff_t>(drop));
  s.position -= drop << 32;
}

template <typename Sample, int Centre>
void Append(ResamplerState& s, const Sample* in, uint32_t frames) {
  for (uint32_t c = 0; c < s.channels; ++c)
    for (uint32_t j = 0; j < frames; ++j) s.buffers[c].push_back(float(in[size_t(j) * s.channels + c]) - Centre);
}

template <typename Sample, int Centre, int Low, int High>
void Produce(ResamplerState& s, Sample* out, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) {
    for (uint32_t c = 0; c < s.channels; ++c) {
      const long v = std::lround(Interpolate(s, s.buffers[c])) + Centre;
      out[size_t(j) * s.channels + c] = static_cast<Sample>(std::clamp<long>(v, Low, High));
    }
    s.position += s.step;
  }
  Trim(s);
}

// Inputs still to come before frames outputs can be made; UINT32_MAX when
// more than a count can say. The whole and fractional parts are summed
// apart, so no product wraps.
uint32_t InputFor(const ResamplerState& s, uint32_t frames) {
  if (frames == 0) return 0;
  const uint64_t n = frames - 1;
  const uint64_t fraction = ((s.position & 0xFFFFFFFFu) + n * (s.step & 0xFFFFFFFFu)) >> 32;
  const uint64_t last = (s.position >> 32) + n * (s.step >> 32) + fraction;
  const uint64_t needed = last + s.half + 1;
  const uint64_t size = s.buffers[0].size();
  if (needed <= size) return 0;
  return needed - size >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed - size);
}

template <typename Sample, int Centre, int Low, int High>
uint32_t ProcessOut(KQResampler32* r, Sample* out, const Sample* in, uint32_t count, uint32_t channels) {
  if (!r || !out || !in) return 0;
  ResamplerState& s = *State(r);
  channels = std::max<uint32_t>(channels, 1);
  if (channels != s.channels) Restart(s, channels);
  const uint32_t frames = count / channels;
  const uint32_t needed = InputFor(s, frames);
  if (needed == UINT32_MAX) return 0;  // no caller can have given that much
  Append<Sample, Centre>(s, in, needed);
  Produce<Sample, Centre, Low, High>(s, out, frames);
  return frames * channels;
}

void GrowOutput(KQResampler32* r, uint32_t samples) {
  if (samples <= r->outputCapacity) return;
  delete[] r->output;
  r->output = new int16_t[samples];
  r->outputCapacity = samples;
}

uint32_t OutputBound(const KQResampler32* r, uint32_t inSamples) {
  return static_cast<uint32_t>(std::ceil(double(inSamples) * r->outRate / r->inRate)) + 2;
}

}  // namespace

KQResampler32* KQResampler32_Construct(KQResampler32* r) {
  if (!r) r = new KQResampler32;
  *r = KQResampler32{48000.0f, 48000.0f, 0.01f, 127, 256, nullptr, 0, 0, new ResamplerState};
  Design(r);
  GrowOutput(r, OutputBound(r, r->bufferSize));
  return r;
}

void KQResampler32_Destruct(KQResampler32* r, int freeIt) {
  if (!r) return;
  delete State(r);
  delete[] r->output;
  *r = KQResampler32{};
  if (freeIt) delete r;
}

void KQResampler32_Setup(KQResampler32* r, float inRate, float outRate, float quality, int32_t taps) {
  if (inRate > 0.0f) r->inRate = inRate;
  if (outRate > 0.0f) r->outRate = outRate;
  r->quality = quality;
  r->taps = std::clamp(taps, 8, 1024);
  Design(r);
  GrowOutput(r, OutputBound(r, r->bufferSize));
}

void KQResampler32_BufferSize(KQResampler32* r, uint32_t samples) {
  r->bufferSize = std::max<uint32_t>(samples, 1);
  GrowOutput(r, OutputBound(r, r->bufferSize));
}

uint32_t KQResampler32_ProcessIn_16_16(KQResampler32* r, const int16_t* in, uint32_t count) {
  if (!r || !in) return 0;
  ResamplerState& s = *State(r);
  if (s.channels != 1) Restart(s, 1);
  Append<int16_t, 0>(s, in, count);
  const uint32_t frames = Ready(s);
  GrowOutput(r, frames);
  Produce<int16_t, 0, -32768, 32767>(s, r->output, frames);
  r->outputCount = frames;
  return frames;
}

uint32_t KQResampler32_InSamples(KQResampler32* r, uint32_t outFrames) { return InputFor(*State(r), outFrames); }

uint32_t KQResampler32_ProcessOut_16_16(KQResampler32* r, int16_t* out, const int16_t* in, uint32_t count,
                                        uint32_t channels) {
  return ProcessOut<int16_t, 0, -32768, 32767>(r, out, in, count, channels);
}

uint32_t KQResampler32_ProcessOut_8_8(KQResampler32* r, uint8_t* out, const uint8_t* in, uint32_t count,
                                      uint32_t channels) {
  return ProcessOut<uint8_t, 128, 0, 255>(r, out, in, count, channels);
}
