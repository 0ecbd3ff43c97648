// Prints how long the runtime's per-block signal work takes on this machine.
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "KQFFT2Float.h"
#include "KQFIR.h"
#include "KQResampler32.h"
#include "Tones.h"

namespace {

// Microseconds per call, the best of five rounds.
double Time(const std::function<void()>& work, int calls) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / calls);
  }
  return best;
}

}  // namespace

int main() {
  for (uint32_t n : {3072u, 4096u}) {
    KQFFT2Float* fft = KQFFT2Float_Construct(nullptr);
    KQFFT2Float_BufferSize(fft, n);
    KQFFT_WindowType(fft, KQFFT_WINDOW_HANN);
    const auto samples = rttest::Tone(n, 1000, 48000, 10000);
    std::printf("FFT %u points: %.1f us\n", n, Time([&] { KQFFT2Float_Process_16(fft, samples.data(), n); }, 200));
    KQFFT_Destruct(fft, 1);
  }
  const auto block = rttest::Tone(256, 1000, 16000, 10000);
  std::vector<int16_t> out(256);
  for (uint32_t taps : {255u, 383u}) {
    KQFIR* fir = KQFIR1616_Construct(nullptr);
    KQFIR_BufferSize(fir, 256);
    KQFIR_TapsNum(fir, taps);
    KQFIR_CutOffHigh(fir, 3000);
    KQFIR_FIRType(fir, KQFIR_LOW_PASS);
    std::printf("FIR %u taps, 256-sample block: %.1f us\n", taps,
                Time([&] { KQFIR1616_Process_16_16(fir, out.data(), block.data(), 256, 1, 1); }, 2000));
    KQFIR_Destruct(fir, 1);
  }
  KQResampler32* r = KQResampler32_Construct(nullptr);
  KQResampler32_Setup(r, 16000, 11025, 0.0025f, 127);
  KQResampler32_BufferSize(r, 256);
  std::printf("Resampler 16000 -> 11025 Hz, 256-sample block: %.1f us\n",
              Time([&] { KQResampler32_ProcessIn_16_16(r, block.data(), 256); }, 2000));
  KQResampler32_Destruct(r, 1);
  return 0;
}
