// The runtime's FFT object: a window, a mixed-radix transform and the bin arrays.
#include "KQFFT2Float.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "MixedRadixFft.h"

namespace {

struct FftState {
  explicit FftState(uint32_t length) : fft(length), window(length), in(length), out(length) {
    const size_t bins = length / 2;
    power.resize(bins);
    re.resize(bins);
    im.resize(bins);
  }
  ovkrt::MixedRadixFft fft;
  std::vector<double> window;
  std::vector<std::complex<double>> in, out;
  std::vector<float> power, re, im;
};

double WindowValue(int32_t type, size_t n, size_t length) {
  const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(length);
  switch (type) {
    case KQFFT_WINDOW_HAMMING: return 0.54 - 0.46 * std::cos(x);
    case KQFFT_WINDOW_BLACKMAN: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    case KQFFT_WINDOW_BLACKMAN_HARRIS:
      return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    case KQFFT_WINDOW_HANN: return 0.5 - 0.5 * std::cos(x);
    default: return 1.0;
  }
}

FftState* State(KQFFT2Float* fft) { return static_cast<FftState*>(fft->state); }

// The state is rebuilt whole, then published, so the object always points at
// consistent arrays.
void Rebuild(KQFFT2Float* fft) {
  auto state = std::make_unique<FftState>(fft->length);
  for (size_t n = 0; n < fft->length; ++n) state->window[n] = WindowValue(fft->windowType, n, fft->length);
  delete State(fft);
  fft->state = state.release();
  fft->power = State(fft)->power.data();
  fft->re = State(fft)->re.data();
  fft->im = State(fft)->im.data();
}

constexpr uint32_t kMinLength = 2;
constexpr uint32_t kMaxLength = 1u << 20;

}  // namespace

KQFFT2Float* KQFFT2Float_Construct(KQFFT2Float* fft) {
  if (!fft) fft = new KQFFT2Float;
  *fft = KQFFT2Float{};
  fft->length = 256;
  fft->windowType = KQFFT_WINDOW_RECTANGULAR;
  Rebuild(fft);
  return fft;
}

void KQFFT_Destruct(KQFFT2Float* fft, int freeIt) {
  if (!fft) return;
  delete State(fft);
  *fft = KQFFT2Float{};
  if (freeIt) delete fft;
}

void KQFFT2Float_BufferSize(KQFFT2Float* fft, uint32_t length) {
  length = std::clamp(length, kMinLength, kMaxLength);
  if (!fft || length == fft->length) return;
  fft->length = length;
  Rebuild(fft);
}

void KQFFT_WindowType(KQFFT2Float* fft, int32_t type) {
  if (!fft || type == fft->windowType) return;
  fft->windowType = type;
  Rebuild(fft);
}

namespace {

template <typename Sample>
void Process(KQFFT2Float* fft, const Sample* samples, uint32_t count) {
  if (!fft || !samples) return;
  FftState& s = *State(fft);
  const size_t used = std::min<size_t>(count, fft->length);
  for (size_t n = 0; n < fft->length; ++n) s.in[n] = n < used ? samples[n] * s.window[n] : 0.0;
  s.fft.Transform(s.in.data(), s.out.data());
  for (size_t k = 0; k < s.power.size(); ++k) {
    const double re = s.out[k].real(), im = s.out[k].imag();
    s.re[k] = static_cast<float>(re);
    s.im[k] = static_cast<float>(im);
    s.power[k] = static_cast<float>(re * re + im * im);
  }
}

}  // namespace

void KQFFT2Float_Process_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count) {
  Process(fft, samples, count);
}

void KQFFT2Float_Process_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count) {
  Process(fft, samples, count);
}

// The full transform fills every bin, so it serves any range.
void KQFFT2Float_ProcessBins_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count,
                                uint32_t /*firstBin*/, uint32_t /*lastBin*/) {
  Process(fft, samples, count);
}

void KQFFT2Float_ProcessBins_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count,
                                uint32_t /*firstBin*/, uint32_t /*lastBin*/) {
  Process(fft, samples, count);
}
