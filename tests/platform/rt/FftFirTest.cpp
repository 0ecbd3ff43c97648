#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

#include "KQFFT2Float.h"
#include "KQFIR.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<int16_t> Sine(size_t n, double cyclesPerSample, double amplitude) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * cyclesPerSample * i)));
  return s;
}

struct Fft {
  explicit Fft(uint32_t length, int32_t window = KQFFT_WINDOW_RECTANGULAR) : f(KQFFT2Float_Construct(nullptr)) {
    KQFFT2Float_BufferSize(f, length);
    KQFFT_WindowType(f, window);
  }
  ~Fft() { KQFFT_Destruct(f, 1); }
  KQFFT2Float* f;
};

// The receiver API's scale for its 4096-point IF spectrum: a full-scale sine
// through a rectangular window reads 32767/32768.
TEST(KQFFT2Float, FullScaleSineGivesPowerOfTheUnnormalisedTransform) {
  const auto sine = Sine(4096, 100.0 / 4096, 32767);
  Fft rect(4096);
  KQFFT2Float_Process_16(rect.f, sine.data(), 4096);
  const double scale = 16.0 / (65534.0 * std::ldexp(1.0, 40));
  EXPECT_NEAR(rect.f->power[100] * scale, 32767.0 / 32768.0, 1e-4);
  EXPECT_LT(rect.f->power[99] * scale, 1e-6);
  EXPECT_LT(rect.f->power[300] * scale, 1e-6);
  EXPECT_NEAR(rect.f->re[100] * rect.f->re[100] + rect.f->im[100] * rect.f->im[100], rect.f->power[100],
              rect.f->power[100] * 1e-5);

  // Window type 4 (Hann) has a coherent gain of one half.
  Fft hann(4096, KQFFT_WINDOW_HANN);
  KQFFT2Float_Process_16(hann.f, sine.data(), 4096);
  EXPECT_NEAR(hann.f->power[100] / rect.f->power[100], 0.25, 1e-4);
}

// Lengths of every factor kind, checked against a direct DFT.
TEST(KQFFT2Float, MixedRadixMatchesDirectTransform) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> dist(-32768, 32767);
  for (uint32_t n : {2u, 3u, 5u, 7u, 12u, 97u, 1000u, 3072u, 4096u}) {
    std::vector<int16_t> s(n);
    for (auto& v : s) v = static_cast<int16_t>(dist(rng));
    Fft fft(n);
    ASSERT_EQ(fft.f->length, n);
    KQFFT2Float_Process_16(fft.f, s.data(), n);
    for (uint32_t k = 0; k < n / 2; k += (n > 64 ? n / 61 : 1)) {
      std::complex<double> x;
      for (uint32_t i = 0; i < n; ++i) x += double(s[i]) * std::polar(1.0, -2 * kPi * double(uint64_t(i) * k % n) / n);
      const double tol = 1e-4 * std::sqrt(double(n)) * 32768.0;
      EXPECT_NEAR(fft.f->re[k], x.real(), tol) << n << " bin " << k;
      EXPECT_NEAR(fft.f->im[k], x.imag(), tol) << n << " bin " << k;
    }
  }
}

TEST(KQFFT2Float, ShortInputIsPaddedAndLongInputCut) {
  Fft fft(8);
  const int16_t impulse[16] = {1000, 0, 0, 0, 0, 0, 0, 0, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000};
  KQFFT2Float_Process_16(fft.f, impulse, 1);  // one sample: flat spectrum
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(fft.f->power[k], 1e6f) << k;
  KQFFT2Float_Process_16(fft.f, impulse, 16);  // only the first 8 count
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(fft.f->power[k], 1e6f) << k;
}

TEST(KQFFT2Float, CallerStorageAndResultingLength) {
  KQFFT2Float own{};
  ASSERT_EQ(KQFFT2Float_Construct(&own), &own);
  KQFFT2Float_BufferSize(&own, 0);
  EXPECT_EQ(own.length, 2u);
  KQFFT2Float_BufferSize(&own, 3072);
  EXPECT_EQ(own.length, 3072u);
  const std::vector<int16_t> dc(3072, 100);
  KQFFT2Float_ProcessBins_16(&own, dc.data(), 3072, 0, 3);
  EXPECT_NEAR(own.power[0], std::pow(100.0 * 3072, 2), 1.0);
  EXPECT_NEAR(own.power[1535], 0.0, 1e-3);
  KQFFT_Destruct(&own, 0);
  EXPECT_EQ(own.power, nullptr);
}

struct Fir {
  Fir(int32_t type, float low, float high, float rate, uint32_t taps) : f(KQFIR1616_Construct(nullptr)) {
    KQFIR_BufferSize(f, 1);
    KQFIR_SamplingRate(f, rate);
    KQFIR_TapsNum(f, taps);
    KQFIR_CutOffLow(f, low);
    KQFIR_CutOffHigh(f, high);
    KQFIR_FIRType(f, type);
  }
  ~Fir() { KQFIR_Destruct(f, 1); }
  // Gain in dB of the Q15 taps at a frequency.
  double GainDb(double hz) const {
    std::complex<double> h;
    for (uint32_t n = 0; n < f->tapsNum; ++n) h += f->taps16[n] / 32768.0 * std::polar(1.0, -2 * kPi * hz / f->samplingRate * n);
    return 20 * std::log10(std::abs(h) + 1e-12);
  }
  KQFIR* f;
};

TEST(KQFIR, DesignsEachTypeWithPassAndStopBands) {
  struct Case {
    int32_t type;
    float low, high, rate;
    uint32_t taps;
    double pass, stop;  // Hz
  } cases[] = {
      {KQFIR_LOW_PASS, 0, 2500, 48000, 383, 1000, 5000},      // the receiver's IF filter
      {KQFIR_LOW_PASS, 0, 2500, 16000, 254, 2000, 3500},      // its audio filter: even length
      {KQFIR_HIGH_PASS, 4000, 0, 64000, 63, 12000, 500},
      {KQFIR_BAND_PASS, 300, 3000, 16000, 255, 1500, 6000},
      {KQFIR_BAND_STOP, 1000, 3000, 16000, 255, 6000, 2000},
  };
  for (const Case& c : cases) {
    Fir fir(c.type, c.low, c.high, c.rate, c.taps);
    ASSERT_EQ(fir.f->tapsNum, c.taps);
    EXPECT_NEAR(fir.GainDb(c.pass), 0.0, 0.1) << "type " << c.type;
    EXPECT_LT(fir.GainDb(c.stop), -50.0) << "type " << c.type;
    for (uint32_t n = 0; n < c.taps / 2; ++n)
      ASSERT_NEAR(fir.f->taps16[n], fir.f->taps16[c.taps - 1 - n], 1) << "linear phase, type " << c.type;
  }
}

TEST(KQFIR, LowPassTapsSumToUnityAndFollowTheCutOff) {
  Fir fir(KQFIR_LOW_PASS, 0, 2500, 48000, 383);
  const long sum = std::accumulate(fir.f->taps16, fir.f->taps16 + 383, 0L);
  EXPECT_NEAR(sum, 32768, 200);
  KQFIR_CutOffHigh(fir.f, 1000);
  EXPECT_FLOAT_EQ(fir.f->cutOffHigh, 1000.0f);
  EXPECT_LT(fir.GainDb(2500), -50.0);
  KQFIR_CutOffHigh(fir.f, 30000);  // above half the rate
  EXPECT_FLOAT_EQ(fir.f->cutOffHigh, 24000.0f);
  KQFIR_CutOffHigh(fir.f, -5);
  EXPECT_FLOAT_EQ(fir.f->cutOffHigh, 0.0f);
}

TEST(KQFIR, TypeNoneKeepsTapsAndSettingATypeAgainRedesigns) {
  KQFIR* fir = KQFIR1616_Construct(nullptr);
  EXPECT_EQ(fir->firType, KQFIR_NONE);
  EXPECT_EQ(fir->tapsNum, 256u);
  EXPECT_EQ(fir->tapBits, 16u);
  std::vector<float> loaded(256, 0.0f);
  loaded[0] = 2.0f;   // clamped to full scale
  loaded[1] = -2.0f;
  loaded[2] = 0.5f;
  KQFIR_LoadTaps(fir, loaded.data());
  KQFIR_CutOffHigh(fir, 4000);  // no type: the loaded taps stay
  EXPECT_EQ(fir->taps16[0], 32767);
  EXPECT_EQ(fir->taps16[1], -32768);
  EXPECT_EQ(fir->taps16[2], 16384);
  KQFIR_TapsNum(fir, 255);
  KQFIR_FIRType(fir, KQFIR_LOW_PASS);
  EXPECT_EQ(fir->tapsNum, 255u);
  EXPECT_GT(fir->taps16[127], 4000);  // centre tap of a 4 kHz low pass at 48 kHz
  EXPECT_NE(fir->taps16[0], 32767);
  KQFIR_Destruct(fir, 1);
}

}  // namespace
