// The runtime's FFT object: a window, a real-input transform and the bin
// arrays. The transform is FFTW's single-precision real-to-complex plan for
// the object's length (any length from 2 up).
#include "KQFFT2Float.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

// FFTW's planner keeps global tables and is not safe to call from two threads
// at once; executing a finished plan is.
std::mutex& PlannerLock() {
  // The lock is built on the first call, and C++ makes that initialisation itself thread-safe, so
  // no set-up call is needed.
  static std::mutex lock;
  return lock;
}

// Buffers from FFTW's aligned allocator must go back through fftwf_free, not delete, so the
// unique_ptrs below carry this deleter.
struct FftwFree {
  void operator()(void* p) const { fftwf_free(p); }
};

class FftState {
 public:
  // FFTW writes length / 2 + 1 bins, while the public arrays hold length / 2: for 256 samples that
  // is 129 against 128, the last one, at half the sampling rate, being left out.
  explicit FftState(uint32_t length)
      : in_(fftwf_alloc_real(length)),
        out_(fftwf_alloc_complex(length / 2 + 1)),
        window(length),
        power(length / 2),
        re(length / 2),
        im(length / 2) {
    std::lock_guard<std::mutex> guard(PlannerLock());
    // The plan is bound to these two buffers, so they must keep their addresses as long as it
    // lives. FFTW_ESTIMATE chooses a plan without timing trial transforms, which keeps rebuilding
    // quick.
    plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(length), in_.get(), out_.get(), FFTW_ESTIMATE);
  }
  // Destroying a plan touches the planner's tables too, hence the lock. The body runs before the
  // members are destroyed, so the buffers outlive the plan that refers to them.
  ~FftState() {
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftwf_destroy_plan(plan_);
  }
  FftState(const FftState&) = delete;
  FftState& operator=(const FftState&) = delete;

  float* in() { return in_.get(); }
  const fftwf_complex* out() const { return out_.get(); }
  void Execute() { fftwf_execute(plan_); }

 private:
  std::unique_ptr<float, FftwFree> in_;
  std::unique_ptr<fftwf_complex, FftwFree> out_;
  fftwf_plan plan_ = nullptr;

 public:
  std::vector<float> window;
  std::vector<float> power, re, im;
};

// Dividing by length rather than length - 1 gives the periodic form: Hann over 4 samples is 0,
// 0.5, 1, 0.5. Unlisted types fall through to a flat window of ones.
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
  // Length and window type are read from the object, so the setters must store them before calling
  // this.
  auto state = std::make_unique<FftState>(fft->length);
  for (size_t n = 0; n < fft->length; ++n)
    state->window[n] = static_cast<float>(WindowValue(fft->windowType, n, fft->length));
  delete State(fft);
  fft->state = state.release();
  // These pointers look into the state's vectors. Changing the length or the window replaces the
  // vectors, so pointers copied out earlier must be fetched again.
  fft->power = State(fft)->power.data();
  fft->re = State(fft)->re.data();
  fft->im = State(fft)->im.data();
}

// Two samples are the least that give one bin, and the upper limit keeps the length well inside
// the int that FFTW takes.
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
  // Clamping comes before the comparison, so asking for 0 on an object already at length 2
  // rebuilds nothing.
  length = std::clamp(length, kMinLength, kMaxLength);
  if (!fft || length == fft->length) return;
  fft->length = length;
  Rebuild(fft);
}

void KQFFT_WindowType(KQFFT2Float* fft, int32_t type) {
  if (!fft || type == fft->windowType) return;
  fft->windowType = type;
  // A new window type also renews the plan and zeroes the bins until the next block is processed.
  Rebuild(fft);
}

namespace {

template <typename Sample>
void Process(KQFFT2Float* fft, const Sample* samples, uint32_t count) {
  if (!fft || !samples) return;
  FftState& s = *State(fft);
  const uint32_t length = fft->length;
  const uint32_t used = std::min(count, length);
  float* in = s.in();
  const float* window = s.window.data();
  for (uint32_t n = 0; n < used; ++n) in[n] = static_cast<float>(samples[n]) * window[n];
  // The input buffer still holds the previous block, so the part a short block leaves must be
  // cleared: 100 samples at length 256 are followed by 156 zeros.
  std::fill(in + used, in + length, 0.0f);
  s.Execute();
  const fftwf_complex* out = s.out();
  float* re = s.re.data();
  float* im = s.im.data();
  float* power = s.power.data();
  const uint32_t bins = length / 2;
  for (uint32_t k = 0; k < bins; ++k) {
    re[k] = out[k][0];
    im[k] = out[k][1];
  }
  // Nothing is normalised: 256 samples of value 1 under the flat window give re[0] = 256 and
  // power[0] = 65536.
  for (uint32_t k = 0; k < bins; ++k) power[k] = re[k] * re[k] + im[k] * im[k];
}

}  // namespace

void KQFFT2Float_Process_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count) { Process(fft, samples, count); }

void KQFFT2Float_Process_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count) { Process(fft, samples, count); }

// The full transform fills every bin, so it serves any range.
void KQFFT2Float_ProcessBins_16(KQFFT2Float* fft, const int16_t* samples, uint32_t count, uint32_t /*firstBin*/,
                                uint32_t /*lastBin*/) {
  Process(fft, samples, count);
}

void KQFFT2Float_ProcessBins_32(KQFFT2Float* fft, const int32_t* samples, uint32_t count, uint32_t /*firstBin*/,
                                uint32_t /*lastBin*/) {
  Process(fft, samples, count);
}
