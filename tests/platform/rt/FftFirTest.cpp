#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "KQFFT2Float.h"
#include "KQFIR.h"
#include "Tones.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<int16_t> Sine(size_t n, double cyclesPerSample, double amplitude) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * cyclesPerSample * i)));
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

// The plug-in's spectra: a 12 kHz tone at 48 kHz, through the 16-bit and the
// 32-bit feeding, peaks where the display and the audio spectrum look for it.
TEST(KQFFT2Float, ToneAtAQuarterOfTheRatePeaksAtItsBin) {
  struct Case {
    uint32_t n, bin;
    bool wide;
  } cases[] = {{3072, 768, false}, {512, 128, false}, {3072, 768, true}, {4096, 1024, true}};
  for (const Case& c : cases) {
    const auto tone = rttest::Tone(c.n, 12000, 48000, 20000);
    Fft fft(c.n, KQFFT_WINDOW_HANN);
    if (c.wide) {
      const std::vector<int32_t> wide(tone.begin(), tone.end());
      KQFFT2Float_Process_32(fft.f, wide.data(), c.n);
    } else {
      KQFFT2Float_Process_16(fft.f, tone.data(), c.n);
    }
    const float* p = fft.f->power;
    EXPECT_EQ(std::max_element(p, p + c.n / 2) - p, c.bin) << c.n;
  }
}

// A full-scale sine centred on a bin reads the window's coherent gain.
TEST(KQFFT2Float, BinCentredSineReadsTheCoherentGainOfEachWindow) {
  struct Case {
    int32_t window;
    double db;
  } cases[] = {
      {KQFFT_WINDOW_RECTANGULAR, 0.0},
      {KQFFT_WINDOW_HAMMING, 20 * std::log10(0.54)},
      {KQFFT_WINDOW_BLACKMAN, 20 * std::log10(0.42)},
      {KQFFT_WINDOW_BLACKMAN_HARRIS, 20 * std::log10(0.35875)},
      {KQFFT_WINDOW_HANN, -6.02},
  };
  const uint32_t n = 3072;
  const auto sine = Sine(n, 96.0 / n, 32767);
  for (const Case& c : cases) {
    Fft fft(n, c.window);
    KQFFT2Float_Process_16(fft.f, sine.data(), n);
    const double level = 10 * std::log10(fft.f->power[96]) - 20 * std::log10(32767.0 * n / 2);
    EXPECT_NEAR(level, c.db, 0.1) << "window " << c.window;
  }
}

// Re/Im follow e^(-i w n): a cosine is real and positive, a sine a quarter
// turn behind it (negative imaginary), through any window.
TEST(KQFFT2Float, CosineAndSineDifferByAQuarterTurn) {
  const uint32_t n = 512, bin = 40;
  for (int32_t window : {KQFFT_WINDOW_RECTANGULAR, KQFFT_WINDOW_HANN}) {
    Fft fft(n, window);
    const auto cosine = rttest::Tone(n, bin, n, 10000, kPi / 2);
    KQFFT2Float_Process_16(fft.f, cosine.data(), n);
    const double cosPhase = std::atan2(fft.f->im[bin], fft.f->re[bin]);
    EXPECT_GT(fft.f->re[bin], 0.0f);
    const auto sine = rttest::Tone(n, bin, n, 10000);
    KQFFT2Float_Process_16(fft.f, sine.data(), n);
    const double sinPhase = std::atan2(fft.f->im[bin], fft.f->re[bin]);
    EXPECT_LT(fft.f->im[bin], 0.0f);
    EXPECT_NEAR((cosPhase - sinPhase) * 180 / kPi, 90.0, 0.1) << "window " << window;
  }
}

// The same samples through both feedings differ only by their scale.
TEST(KQFFT2Float, WideSamplesTransformLikeNarrowOnes) {
  const auto tone = rttest::Tone(1000, 1234, 16000, 5000);
  std::vector<int32_t> wide(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) wide[i] = tone[i] * 65536;
  Fft narrowFft(1000), wideFft(1000);
  KQFFT2Float_Process_16(narrowFft.f, tone.data(), 1000);
  KQFFT2Float_ProcessBins_32(wideFft.f, wide.data(), 1000, 70, 80);
  for (uint32_t k = 0; k < 500; k += 7)
    ASSERT_NEAR(wideFft.f->power[k] / 4294967296.0, narrowFft.f->power[k], narrowFft.f->power[k] * 1e-5 + 1e-3) << k;
}

struct Fir {
  Fir(int32_t type, float low, float high, float rate, uint32_t taps, bool wide = false)
      : f(wide ? KQFIR3232_Construct(nullptr) : KQFIR1616_Construct(nullptr)) {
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
    for (uint32_t n = 0; n < f->tapsNum; ++n) h += Tap(n) * std::polar(1.0, -2 * kPi * hz / f->samplingRate * n);
    return 20 * std::log10(std::abs(h) + 1e-12);
  }
  double Tap(uint32_t n) const { return f->tapBits == 32 ? f->taps32[n] / 2147483648.0 : f->taps16[n] / 32768.0; }
  // Amplitude of a tone after the filter has settled, fed in blocks.
  double Through(double hz, uint32_t block = 256, uint32_t step = 1, uint32_t decimation = 1) {
    const uint32_t frames = 8 * f->tapsNum + 4096;
    const auto tone = rttest::Tone(frames, hz, f->samplingRate, 10000);
    std::vector<int16_t> in(size_t(frames) * step, 0), out;
    for (uint32_t i = 0; i < frames; ++i) in[size_t(i) * step] = tone[i];
    std::vector<int16_t> buffer(block);
    for (size_t at = 0; at < in.size(); at += block) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, in.size() - at));
      const uint32_t made = KQFIR1616_Process_16_16(f, buffer.data(), in.data() + at, n, step, decimation);
      out.insert(out.end(), buffer.begin(), buffer.begin() + made);
    }
    EXPECT_NEAR(double(out.size()), double(frames) / decimation, 1.0);
    return rttest::AmplitudeAt(out, hz, f->samplingRate / decimation, 2 * f->tapsNum / decimation) / 10000;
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
      {KQFIR_LOW_PASS, 0, 2500, 48000, 383, 1000, 5000},  // the receiver's IF filter
      {KQFIR_LOW_PASS, 0, 2500, 16000, 254, 2000, 3500},  // its audio filter: even length
      {KQFIR_HIGH_PASS, 4000, 0, 64000, 63, 12000, 500},     {KQFIR_BAND_PASS, 300, 3000, 16000, 255, 1500, 6000},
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
  loaded[0] = 2.0f;  // clamped to full scale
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

// The plug-in's filters: linear phase about their centre tap, pass bands
// passed and stop bands cut when tones go through the filter itself.
TEST(KQFIR, PluginFiltersAreCentredAndPassAndStopTheirBands) {
  struct Case {
    const char* name;
    int32_t type;
    float low, high, rate;
    uint32_t taps;
    std::vector<double> pass, stop;  // Hz
  } cases[] = {
      {"IF", KQFIR_LOW_PASS, 0, 3000, 48000, 383, {500, 2500}, {4000, 12000}},
      {"audio", KQFIR_LOW_PASS, 0, 3000, 16000, 255, {300, 2000}, {4500, 7000}},
      {"playback high-pass", KQFIR_HIGH_PASS, 4000, 0, 64000, 63, {10000, 16000, 24000}, {300, 800}},
      {"playback low-pass", KQFIR_LOW_PASS, 0, 24000, 192000, 255, {1000, 12000, 20000}, {30000, 60000}},
      {"band-pass", KQFIR_BAND_PASS, 300, 3000, 16000, 255, {1000, 2500}, {50, 5000}},
      {"band-stop", KQFIR_BAND_STOP, 1000, 3000, 16000, 255, {300, 5000}, {2000}},
  };
  for (const Case& c : cases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? " 32-bit" : " 16-bit"));
      Fir fir(c.type, c.low, c.high, c.rate, c.taps, wide);
      const uint32_t centre = (c.taps - 1) / 2;
      double peak = 0.0;
      for (uint32_t n = 0; n < c.taps; ++n) {
        peak = std::max(peak, std::abs(fir.Tap(n)));
        ASSERT_NEAR(fir.Tap(n), fir.Tap(c.taps - 1 - n), 1.0 / 32768) << n;
      }
      EXPECT_EQ(std::abs(fir.Tap(centre)), peak);
      for (double hz : c.pass) EXPECT_NEAR(rttest::Db(fir.Through(hz)), 0.0, 0.2) << hz << " Hz";
      for (double hz : c.stop) EXPECT_LT(rttest::Db(fir.Through(hz)), -45.0) << hz << " Hz";
    }
  }
}

// The 64 kHz playback chain's last stage: 3,072 samples at 192 kHz become 768
// at 48 kHz; the decimation phase carries over between blocks of any size.
TEST(KQFIR, ProcessesByStepAndDecimationAcrossBlocks) {
  Fir low(KQFIR_LOW_PASS, 0, 24000, 192000, 255);
  KQFIR_BufferSize(low.f, 768);
  std::vector<int16_t> in(3072, 1000), out(768);
  EXPECT_EQ(KQFIR1616_Process_16_16(low.f, out.data(), in.data(), 3072, 1, 4), 768u);
  EXPECT_NEAR(out.back(), 1000, 2);
  EXPECT_NEAR(rttest::Db(low.Through(10000, 3072, 1, 4)), 0.0, 0.2);
  EXPECT_NEAR(rttest::Db(low.Through(10000, 1001, 1, 4)), 0.0, 0.2);

  // Every second sample is the filtered channel; the other carries a tone
  // that must not leak in.
  Fir audio(KQFIR_LOW_PASS, 0, 3000, 16000, 255);
  EXPECT_NEAR(rttest::Db(audio.Through(1000, 512, 2)), 0.0, 0.2);
  Fir fresh(KQFIR_LOW_PASS, 0, 3000, 16000, 255);
  std::vector<int16_t> stereo(4096);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 ? int16_t(20000 * ((i / 2) % 2 ? 1 : -1)) : int16_t(0);
  std::vector<int16_t> left(2048, 1);
  EXPECT_EQ(KQFIR1616_Process_16_16(fresh.f, left.data(), stereo.data(), 4096, 2, 1), 2048u);
  for (int16_t v : left) ASSERT_EQ(v, 0);

  // In place, and split blocks give the same samples as one block.
  const auto tone = rttest::Tone(1000, 700, 16000, 9000);
  Fir whole(KQFIR_LOW_PASS, 0, 3000, 16000, 63), split(KQFIR_LOW_PASS, 0, 3000, 16000, 63);
  std::vector<int16_t> a(1000), b = tone;
  KQFIR1616_Process_16_16(whole.f, a.data(), tone.data(), 1000, 1, 1);
  KQFIR1616_Process_16_16(split.f, b.data(), b.data(), 333, 1, 1);
  KQFIR1616_Process_16_16(split.f, b.data() + 333, b.data() + 333, 667, 1, 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(KQFIR1616_Process_16_16(whole.f, a.data(), tone.data(), 1, 2, 1), 0u);  // less than a frame
}

// 32-bit taps on the same record: the design agrees with the 16-bit one, loads
// float taps at their own full scale, and full-scale input saturates cleanly.
TEST(KQFIR, ThirtyTwoBitTapsShareTheRecordAndTheDesign) {
  Fir narrow(KQFIR_LOW_PASS, 0, 2500, 16000, 255), wide(KQFIR_LOW_PASS, 0, 2500, 16000, 255, true);
  EXPECT_EQ(wide.f->tapBits, 32u);
  for (uint32_t n = 0; n < 255; ++n) ASSERT_NEAR(wide.f->taps32[n] / 65536.0, narrow.f->taps16[n], 0.5001) << n;
  std::vector<float> taps(255, 0.0f);
  taps[0] = 1.0f;
  taps[1] = -1.0f;
  taps[2] = 0.25f;
  KQFIR_FIRType(wide.f, KQFIR_NONE);
  KQFIR_LoadTaps(wide.f, taps.data());
  EXPECT_EQ(wide.f->taps32[0], INT32_MAX);
  EXPECT_EQ(wide.f->taps32[1], INT32_MIN);
  EXPECT_EQ(wide.f->taps32[2], 1 << 29);
  // Taps 1.0 and 0.25 in a row: a full-scale step overshoots and is held at
  // the limit.
  taps[1] = 0.25f;
  KQFIR_LoadTaps(wide.f, taps.data());
  std::vector<int16_t> in(4, 32767), out(4);
  EXPECT_EQ(KQFIR3232_Process_16_16(wide.f, out.data(), in.data(), 4, 1, 1), 4u);
  EXPECT_EQ(out, (std::vector<int16_t>{32767, 32767, 32767, 32767}));
  std::fill(in.begin(), in.end(), -32768);
  KQFIR3232_Process_16_16(wide.f, out.data(), in.data(), 4, 1, 1);
  EXPECT_EQ(out[3], -32768);
}

}  // namespace
