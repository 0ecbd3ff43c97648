// Prints how long the runtime's per-block signal work takes on this machine,
// beside other transforms doing the same work in the same run: 16-bit
// samples in, a Hann window, then re, im and power per bin.
#include <fftw3.h>
#include <kiss_fftr.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "FirKernels.h"
#include "KQFFT2Float.h"
#include "KQFIR.h"
#include "KQPitchShift1616.h"
#include "KQResampler32.h"
#include "MixedRadixFft.h"
#include "PerOutputFir.h"
#include "Tones.h"

namespace {

// Microseconds per call, the best of fifteen rounds: other work on a shared
// machine slows some of them.
double Time(const std::function<void()>& work, int calls) {
  // Starts above any plausible timing, so the first round always replaces it.
  double best = 1e30;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    // A round's average over its calls is what competes, so calls must be above zero, and
    // benchmarks with different call counts still compare per call.
    best = std::min(best, took.count() / calls);
  }
  return best;
}

// The periodic form of the window: it divides by n rather than n - 1, so for n = 4 the weights are
// 0, 0.5, 1, 0.5 and the closing zero is left out.
std::vector<float> Hann(uint32_t n) {
  std::vector<float> w(n);
  for (uint32_t i = 0; i < n; ++i) w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
  return w;
}

// The bin arrays every candidate fills.
struct Bins {
  // Keeps bins 0 to n / 2 - 1, so the bin at half the sampling rate is dropped even where a
  // transform delivers it.
  explicit Bins(uint32_t n) : re(n / 2), im(n / 2), power(n / 2) {}
  // Works for any element type with real() and imag(). Double results are narrowed to float first,
  // so the power is computed in single precision for every caller.
  template <typename Complex>
  void Take(const Complex* out, uint32_t n) {
    for (uint32_t k = 0; k < n / 2; ++k) {
      re[k] = static_cast<float>(out[k].real());
      im[k] = static_cast<float>(out[k].imag());
      power[k] = re[k] * re[k] + im[k] * im[k];
    }
  }
  std::vector<float> re, im, power;
};

// FFTW used directly, with its best (measured) plan.
double TimeFftw(const std::vector<int16_t>& samples, uint32_t n, unsigned flags) {
  const auto window = Hann(n);
  float* in = fftwf_alloc_real(n);
  fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
  // Planning comes before the input is written because FFTW_MEASURE runs trial transforms that
  // overwrite both arrays. It also keeps the planning cost out of the timed work.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, flags);
  Bins bins(n);
  const double us = Time(
      [&] {
        for (uint32_t i = 0; i < n; ++i) in[i] = samples[i] * window[i];
        fftwf_execute(plan);
        // fftwf_complex is a pair of floats laid out like std::complex<float>, so the cast reads
        // the bins without a copy.
        bins.Take(reinterpret_cast<const std::complex<float>*>(out), n);
      },
      2000);
  fftwf_destroy_plan(plan);
  // Memory from fftwf_alloc_* has to go back through fftwf_free, not free or delete.
  fftwf_free(in);
  fftwf_free(out);
  return us;
}

// Same work as TimeFftw through KissFFT's real-input transform, which accepts only even lengths.
double TimeKiss(const std::vector<int16_t>& samples, uint32_t n) {
  const auto window = Hann(n);
  // The 0 selects the forward transform, and the null memory arguments make KissFFT allocate the
  // state itself, which is why it is freed below.
  kiss_fftr_cfg cfg = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
  std::vector<float> in(n);
  std::vector<kiss_fft_cpx> out(n / 2 + 1);
  Bins bins(n);
  const double us = Time(
      [&] {
        for (uint32_t i = 0; i < n; ++i) in[i] = samples[i] * window[i];
        kiss_fftr(cfg, in.data(), out.data());
        // kiss_fft_cpx has plain r and i members instead of real() and imag(), so Bins::Take
        // cannot read it and its loop is repeated here.
        for (uint32_t k = 0; k < n / 2; ++k) {
          bins.re[k] = out[k].r;
          bins.im[k] = out[k].i;
          bins.power[k] = out[k].r * out[k].r + out[k].i * out[k].i;
        }
      },
      500);
  kiss_fftr_free(cfg);
  return us;
}

// The runtime's earlier transform: complex, double precision, fed real data.
double TimeMixedRadix(const std::vector<int16_t>& samples, uint32_t n) {
  const auto window = Hann(n);
  ovkrt::MixedRadixFft fft(n);
  std::vector<std::complex<double>> in(n), out(n);
  Bins bins(n);
  return Time(
      [&] {
        // The cast makes the product double, and assigning it to a complex element sets the
        // imaginary part to zero.
        for (uint32_t i = 0; i < n; ++i) in[i] = samples[i] * double(window[i]);
        fft.Transform(in.data(), out.data());
        bins.Take(out.data(), n);
      },
      100);
}

// Prints one row per length, with every candidate given the same samples. The ratio is the
// runtime's time over measured FFTW's, so a value above 1 means the runtime is slower.
void Transforms() {
  std::printf("FFT, 16-bit samples, Hann window, re/im/power per bin (us per transform)\n");
  std::printf("%8s %10s %12s %14s %10s %12s %8s\n", "points", "runtime", "FFTW measure", "FFTW estimate", "KissFFT",
              "mixed radix", "ratio");
  // 3072 is 3 * 1024 and 4096 is a pure power of two, so both a mixed and a radix-2 length are
  // covered.
  for (uint32_t n : {3072u, 4096u}) {
    const auto samples = rttest::Tone(n, 1000, 48000, 10000);
    KQFFT2Float* fft = KQFFT2Float_Construct(nullptr);
    KQFFT2Float_BufferSize(fft, n);
    KQFFT_WindowType(fft, KQFFT_WINDOW_HANN);
    const double runtime = Time([&] { KQFFT2Float_Process_16(fft, samples.data(), n); }, 2000);
    KQFFT_Destruct(fft, 1);
    const double measured = TimeFftw(samples, n, FFTW_MEASURE);
    const double estimated = TimeFftw(samples, n, FFTW_ESTIMATE);
    const double kiss = TimeKiss(samples, n);
    const double mixed = TimeMixedRadix(samples, n);
    std::printf("%8u %10.1f %12.1f %14.1f %10.1f %12.1f %7.2fx\n", n, runtime, measured, estimated, kiss, mixed,
                runtime / measured);
  }
  // What a change of length costs the caller (a new plan).
  KQFFT2Float* fft = KQFFT2Float_Construct(nullptr);
  // Each call changes the length twice, there and back, so that the next call again starts from
  // the other length; the printed figure is therefore halved.
  const double resize = Time(
      [&] {
        KQFFT2Float_BufferSize(fft, 3072);
        KQFFT2Float_BufferSize(fft, 4096);
      },
      20);
  KQFFT_Destruct(fft, 1);
  std::printf("length change 3072 <-> 4096: %.1f us\n", resize / 2);
}

// The SSE2 kernels alone over a filter's row and a block, as a processor
// without AVX2 runs them (the filter adds a few steps per block).
double TimeSse2Kernels(const KQFIR* fir, const std::vector<int16_t>& block) {
  const uint32_t padded = ovkrt::PaddedTaps(fir->tapsNum);
  // The padded - 1 leading zeros in x stand for past samples: the first output then has a full row
  // to read, and a block of 256 yields exactly 256 row positions.
  std::vector<int16_t> row(padded, 0), x(padded - 1, 0);
  std::vector<double> rowWide(padded, 0.0);
  std::vector<int64_t> sums(padded / ovkrt::kFirTapGroup, 0);
  for (uint32_t k = 0; k < fir->tapsNum; ++k) {
    // Stores the taps in reverse, so a forward pass over row and samples pairs tap 0 with the
    // newest sample. With 255 taps padded to 256, tap 0 lands at index 255, tap 254 at index 1,
    // and index 0 stays zero.
    const uint32_t m = padded - 1 - k;
    // Held in 64 bits so that std::abs below can also represent the magnitude of INT32_MIN.
    const int64_t tap = fir->tapBits == 32 ? fir->taps32[k] : fir->taps16[k];
    rowWide[m] = static_cast<double>(tap);
    // Cuts off high bits of a 32-bit tap, which does no harm because row is read only on the
    // 16-bit path.
    row[m] = static_cast<int16_t>(tap);
    sums[m / ovkrt::kFirTapGroup] += std::abs(tap);
  }
  x.insert(x.end(), block.begin(), block.end());
  const std::vector<double> xWide(x.begin(), x.end());
  const auto runs = ovkrt::CutRow(sums.data(), static_cast<uint32_t>(sums.size()),
                                  fir->tapBits == 32 ? ovkrt::kWideRunLimit : ovkrt::kQ15RunLimit);
  std::vector<int16_t> out(block.size());
  // Each pass makes kFirOutputs samples, and the division drops any remainder, so the block size
  // should be a multiple of it.
  const uint32_t passes = static_cast<uint32_t>(block.size()) / ovkrt::kFirOutputs;
  // Doubles hold these products exactly: a 32-bit tap times a 16-bit sample stays within 2^46 in
  // magnitude, well below the 2^53 limit for exact integers.
  if (fir->tapBits == 32)
    return Time([&] { ovkrt::RoundedWideSse2(rowWide.data(), padded, xWide.data(), 1, passes, out.data()); }, 2000);
  return Time(
      [&] { ovkrt::RoundedQ15Sse2(row.data(), runs.data(), uint32_t(runs.size()), x.data(), 1, passes, out.data()); },
      2000);
}

void Filters() {
  const auto block = rttest::Tone(256, 1000, 16000, 10000);
  std::vector<int16_t> out(256), earlierOut(256);
  std::printf("FIR, 256-sample block (us per block; goal: 255 taps at most 8, 383 taps at most 12)\n");
  std::printf("%10s %6s %10s %10s %8s %14s\n", "tap width", "taps", "runtime", "earlier", "same", "SSE2 kernels");
  for (uint32_t bits : {16u, 32u}) {
    for (uint32_t taps : {255u, 383u}) {
      KQFIR* fir = bits == 16 ? KQFIR1616_Construct(nullptr) : KQFIR3232_Construct(nullptr);
      KQFIR_BufferSize(fir, 256);
      KQFIR_TapsNum(fir, taps);
      KQFIR_CutOffHigh(fir, 3000);
      // Setting the type designs the taps, so it comes after the count and cut-off, and before the
      // taps are handed to the comparison filter.
      KQFIR_FIRType(fir, KQFIR_LOW_PASS);
      auto process = bits == 16 ? &KQFIR1616_Process_16_16 : &KQFIR3232_Process_16_16;
      rtbench::PerOutputFir earlier(bits == 16 ? fir->taps16 : nullptr, bits == 32 ? fir->taps32 : nullptr, taps);
      const double runtime = Time([&] { process(fir, out.data(), block.data(), 256, 1, 1); }, 2000);
      const double before = Time([&] { earlier.Process(earlierOut.data(), block.data(), 256); }, 2000);
      // Both have filtered the same blocks as often, so their outputs agree.
      std::printf("%7u bit %6u %10.1f %10.1f %8s %14.1f\n", bits, taps, runtime, before,
                  out == earlierOut ? "yes" : "NO", TimeSse2Kernels(fir, block));
      KQFIR_Destruct(fir, 1);
    }
  }
  // A 64 kHz IF file's block on its way to the 48 kHz IF: high-pass,
  // shift by -4 kHz, each sample three times, low-pass keeping every fourth.
  {
    KQFIR* high = KQFIR1616_Construct(nullptr);
    KQFIR_BufferSize(high, 1024);
    KQFIR_SamplingRate(high, 64000);
    KQFIR_CutOffLow(high, 4000);
    KQFIR_TapsNum(high, 63);
    KQFIR_FIRType(high, KQFIR_HIGH_PASS);
    KQPitchShift1616* shift = KQPitchShift1616_Construct(nullptr);
    KQPitchShift1616_BufferSize(shift, 1024);
    KQPitchShift1616_SamplingRate(shift, 64000);
    KQPitchShift1616_Shift(shift, -4000);
    KQPitchShift1616_TapsNum(shift, 511);
    KQFIR* low = KQFIR1616_Construct(nullptr);
    KQFIR_BufferSize(low, 768);
    // Tripling 64 kHz gives 192 kHz; the 24 kHz cut-off is half of the 48 kHz left after keeping
    // every fourth sample.
    KQFIR_SamplingRate(low, 192000);
    KQFIR_CutOffHigh(low, 24000);
    KQFIR_TapsNum(low, 255);
    KQFIR_FIRType(low, KQFIR_LOW_PASS);
    const auto wide = rttest::Tone(1024, 16000, 64000, 10000);
    // Sized for the tripled block, 3 * 1024, since the chain expands it in place; 3072 / 4 gives
    // the 768 outputs.
    std::vector<int16_t> work(3072), ifBlock(768);
    const double h = Time([&] { KQFIR1616_Process_16_16(high, work.data(), wide.data(), 1024, 1, 1); }, 2000);
    // The pitch shift takes its source first and its destination second, the opposite of the
    // filter calls around it.
    const double p = Time([&] { KQPitchShift1616_Process_16_16(shift, wide.data(), work.data(), 1024, 1); }, 2000);
    for (size_t i = 0; i < 3072; ++i) work[i] = wide[i / 3];
    const double l = Time([&] { KQFIR1616_Process_16_16(low, ifBlock.data(), work.data(), 3072, 1, 4); }, 2000);
    // Times the stages together, including the tripling loop that the separate figures leave out.
    const double chain = Time(
        [&] {
          KQFIR1616_Process_16_16(high, work.data(), wide.data(), 1024, 1, 1);
          KQPitchShift1616_Process_16_16(shift, work.data(), work.data(), 1024, 1);
          // Runs from the end so that no sample is overwritten before it is read: i = 1 fills 3 to
          // 5 while sample 0 still waits. Testing before the decrement lets the unsigned index
          // reach 0 and stop.
          for (uint32_t i = 1024; i-- > 0;) work[3 * i] = work[3 * i + 1] = work[3 * i + 2] = work[i];
          KQFIR1616_Process_16_16(low, ifBlock.data(), work.data(), 3072, 1, 4);
        },
        2000);
    std::printf(
        "64 kHz playback: high-pass 63 taps over 1024: %.1f us, shift 511 taps over 1024: %.1f us, "
        "low-pass 255 taps 3072 -> 768: %.1f us\n",
        h, p, l);
    std::printf("64 kHz playback chain per 16 ms block: %.1f us (goal: at most about 160 us, 1 %% of a core)\n", chain);
    KQFIR_Destruct(low, 1);
    KQPitchShift1616_Destruct(shift, 1);
    KQFIR_Destruct(high, 1);
  }
  KQResampler32* r = KQResampler32_Construct(nullptr);
  KQResampler32_Setup(r, 16000, 11025, 0.0025f, 127);
  KQResampler32_BufferSize(r, 256);
  std::printf("Resampler 16000 -> 11025 Hz, 127 taps, 256-sample block: %.1f us\n",
              Time([&] { KQResampler32_ProcessIn_16_16(r, block.data(), 256); }, 2000));
  KQResampler32_Destruct(r, 1);
}

}  // namespace

// The exit status is 0 whatever the figures say; a missed goal or a "NO" in the same column shows
// only in the printed output.
int main() {
  Transforms();
  Filters();
  return 0;
}
