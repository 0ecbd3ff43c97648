#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KQFFT2Float.h"
#include "KQNotchFilter2.h"
#include "KQPitchShift1616.h"
#include "KQResampler32.h"
#include "Tones.h"

namespace {

using rttest::AmplitudeAt;
using rttest::Db;
using rttest::Tone;

double Notched(KQNotchFilter2& notch, double hz, double rate) {
  auto s = Tone(static_cast<size_t>(rate), hz, rate, 10000);  // one second
  for (size_t at = 0; at < s.size(); at += 768)
    KQNotchFilter2_Process16(&notch, s.data() + at, static_cast<uint32_t>(std::min<size_t>(768, s.size() - at)));
  return Db(AmplitudeAt(s, hz, rate, s.size() / 2) / 10000);
}

TEST(KQNotchFilter2, NullsItsFrequencyAndPassesTheRest) {
  KQNotchFilter2 notch;
  KQNotchFilter2_Construct(&notch);
  EXPECT_EQ(notch.samplingRate, 48000.0f);
  EXPECT_NEAR(Notched(notch, 1000, 48000), 0.0, 0.01);  // no notch yet: unchanged
  notch.frequency = 13000;                              // as the panel sets it: the notch plus the IF centre
  notch.width = 100;
  EXPECT_LT(Notched(notch, 13000, 48000), -60.0);
  notch.samplingRate = 16000;
  notch.frequency = 1000;
  struct Case {
    double hz, low, high;
  } cases[] = {{1000, -1000, -60}, {1050, -4, -2},    {950, -4, -2},
               {500, -0.1, 0.1},   {2000, -0.1, 0.1}, {6000, -0.1, 0.1}};
  for (const Case& c : cases) {
    const double db = Notched(notch, c.hz, 16000);
    EXPECT_GT(db, c.low) << c.hz;
    EXPECT_LT(db, c.high) << c.hz;
  }
  notch.frequency = 9000;  // above half the rate: no notch
  EXPECT_NEAR(Notched(notch, 1000, 16000), 0.0, 0.01);
  KQNotchFilter2_Destruct(&notch, 0);
}

struct Resampler {
  Resampler(float in, float out, float quality = 0.0025f) : r(KQResampler32_Construct(nullptr)) {
    KQResampler32_Setup(r, in, out, quality, 127);
    KQResampler32_BufferSize(r, 256);
  }
  ~Resampler() { KQResampler32_Destruct(r, 1); }
  KQResampler32* r;
};

// The secondary output: 16 kHz audio blocks of 256 samples to a card at
// 11,025 Hz, and the other rates the setup dialog offers.
TEST(KQResampler32, TurnsBlocksIntoTheirShareOfOutputAndKeepsTones) {
  struct Case {
    float in, out;
    uint32_t block;
    double tone;
  } cases[] = {
      {16000, 11025, 256, 1000}, {16000, 44100, 256, 3000}, {48000, 22050, 768, 7000}, {48000, 8000, 768, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out));
    Resampler rs(c.in, c.out);
    const auto tone = Tone(c.block * 100, c.tone, c.in, 10000);
    std::vector<int16_t> out;
    const double share = c.block * double(c.out) / c.in;
    for (size_t at = 0; at < tone.size(); at += c.block) {
      const uint32_t n = KQResampler32_ProcessIn_16_16(rs.r, tone.data() + at, c.block);
      if (at > 0) {
        EXPECT_NEAR(n, share, 1.0);
      }
      EXPECT_EQ(rs.r->outputCount, n);
      out.insert(out.end(), rs.r->output, rs.r->output + n);
    }
    // Short by the filter's lag of about half its length.
    EXPECT_NEAR(double(out.size()), tone.size() * double(c.out) / c.in, rs.r->taps * std::max(1.0, share / c.block));
    EXPECT_NEAR(Db(AmplitudeAt(out, c.tone, c.out, 200) / 10000), 0.0, 0.1);
  }
  Resampler rs(16000, 11025);
  const auto block = Tone(256, 1000, 16000, 1000);
  KQResampler32_ProcessIn_16_16(rs.r, block.data(), 256);
  EXPECT_NEAR(KQResampler32_ProcessIn_16_16(rs.r, block.data(), 256), 176, 1);
}

TEST(KQResampler32, CutsWhatTheLowerRateCannotCarry) {
  Resampler rs(48000, 11025);
  const auto tone = Tone(48000, 9000, 48000, 10000);  // above 5,512 Hz: would alias to 2,025 Hz
  std::vector<int16_t> out;
  for (size_t at = 0; at < tone.size(); at += 768) {
    const uint32_t n = KQResampler32_ProcessIn_16_16(rs.r, tone.data() + at, 768);
    out.insert(out.end(), rs.r->output, rs.r->output + n);
  }
  EXPECT_LT(Db(AmplitudeAt(out, 11025 - 9000, 11025, 200) / 10000), -50.0);
}

// The wave player asks how many input frames a request needs and then hands
// exactly those over: outputs come out in full, channels apart.
TEST(KQResampler32, ProcessOutMakesTheAskedOutputFromTheInputItNamed) {
  Resampler rs(22050, 16000, 0.01f);
  const auto left = Tone(30000, 440, 22050, 8000);
  std::vector<int16_t> stereo(left.size() * 2, 0);
  for (size_t i = 0; i < left.size(); ++i) stereo[2 * i] = left[i];
  std::vector<int16_t> out;
  size_t used = 0;
  for (uint32_t frames : {1u, 100u, 511u, 4000u, 3u, 7000u}) {
    const uint32_t need = KQResampler32_InSamples(rs.r, frames);
    ASSERT_LE(used + need, left.size());
    std::vector<int16_t> chunk(size_t(frames) * 2);
    EXPECT_EQ(KQResampler32_ProcessOut_16_16(rs.r, chunk.data(), stereo.data() + 2 * used, frames * 2, 2), frames * 2);
    used += need;
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  EXPECT_NEAR(double(used), out.size() / 2 * 22050.0 / 16000, 70.0);
  std::vector<int16_t> l, r;
  for (size_t i = 0; i < out.size(); i += 2) l.push_back(out[i]), r.push_back(out[i + 1]);
  EXPECT_NEAR(Db(AmplitudeAt(l, 440, 16000, 200) / 8000), 0.0, 0.1);
  EXPECT_EQ(*std::max_element(r.begin(), r.end()), 0);
  EXPECT_EQ(*std::min_element(r.begin(), r.end()), 0);

  // 8-bit samples are unsigned around 128: silence stays silent.
  Resampler bytes(8000, 11025);
  std::vector<uint8_t> quiet(1000, 128), made(1200);
  const uint32_t need = KQResampler32_InSamples(bytes.r, 1200);
  ASSERT_LE(need, quiet.size());
  EXPECT_EQ(KQResampler32_ProcessOut_8_8(bytes.r, made.data(), quiet.data(), 1200, 1), 1200u);
  for (uint8_t b : made) ASSERT_EQ(b, 128);
}

// Rates a damaged file can name: however far apart, the resampler takes only
// the input it named, writes only the output asked for, and its own inputs
// never run out under the position. A silent input stays silent.
TEST(KQResampler32, ExtremeRatiosStayWithinTheBuffers) {
  const struct {
    float in, out;
  } cases[] = {{10567296.0f, 48000.0f},  {10567296.0f, 44100.0f}, {4294967295.0f, 8000.0f},
               {8000.0f, 4294967295.0f}, {1.0f, 48000.0f},        {48000.0f, 1.0f}};
  constexpr int16_t kGuard = 0x5A5A;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    Resampler rs(c.in, c.out, 0.01f);
    for (uint32_t frames : {1u, 256u, 1000u, 3u}) {
      const uint32_t need = KQResampler32_InSamples(rs.r, frames);
      std::vector<int16_t> out(size_t(frames) * 2 + 8, kGuard);
      if (need == UINT32_MAX) {
        EXPECT_EQ(KQResampler32_ProcessOut_16_16(rs.r, out.data(), out.data(), frames * 2, 2), 0u);
        continue;
      }
      ASSERT_LE(need, 1024u * frames + 256);
      std::vector<int16_t> in(size_t(need) * 2 + 2, 0);  // never empty: a null input makes nothing
      EXPECT_EQ(KQResampler32_ProcessOut_16_16(rs.r, out.data(), in.data(), frames * 2, 2), frames * 2);
      for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < frames * 2u ? 0 : kGuard) << i;
    }
    // Few inputs at a time: one makes up to 1,024 outputs.
    const std::vector<int16_t> block(4, 0);
    for (int i = 0; i < 4; ++i) {
      const uint32_t n = KQResampler32_ProcessIn_16_16(rs.r, block.data(), 4);
      for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(rs.r->output[k], 0);
    }
  }
}

// The 64 kHz playback chain moves the 16 kHz IF centre to 12 kHz.
TEST(KQPitchShift1616, MovesEveryToneByTheShift) {
  KQPitchShift1616 shifter;
  KQPitchShift1616_Construct(&shifter);
  KQPitchShift1616_BufferSize(&shifter, 1024);
  KQPitchShift1616_SamplingRate(&shifter, 64000);
  KQPitchShift1616_TapsNum(&shifter, 511);
  KQPitchShift1616_Shift(&shifter, -4000);
  EXPECT_EQ(shifter.tapsNum, 511u);
  struct Case {
    double from, to;
  } cases[] = {{16000, 12000}, {20000, 16000}, {9000, 5000}};
  for (const Case& c : cases) {
    auto s = Tone(16 * 1024, c.from, 64000, 10000);
    for (size_t at = 0; at < s.size(); at += 1024)
      KQPitchShift1616_Process_16_16(&shifter, s.data() + at, s.data() + at, 1024, 1);
    EXPECT_NEAR(Db(AmplitudeAt(s, c.to, 64000, 1024) / 10000), 0.0, 0.1) << c.from;
    EXPECT_LT(Db(AmplitudeAt(s, c.from, 64000, 1024) / 10000), -50.0) << c.from;
    // The other sideband, where a poor Hilbert filter would leave a copy.
    EXPECT_LT(Db(AmplitudeAt(s, c.from + 4000, 64000, 1024) / 10000), -40.0) << c.from;
  }
  // The shift field may be written between blocks; a positive shift moves up.
  shifter.shift = 1500;
  auto s = Tone(16 * 1024, 3000, 64000, 10000);
  KQPitchShift1616_Process_16_16(&shifter, s.data(), s.data(), static_cast<uint32_t>(s.size()), 1);
  EXPECT_NEAR(Db(AmplitudeAt(s, 4500, 64000, 1024) / 10000), 0.0, 0.1);
  KQPitchShift1616_Destruct(&shifter, 0);
}

// A single tap leaves no Hilbert part, however many taps filtered the blocks
// before: a shifter cut to one tap gives what one with a single tap from the
// start gives.
TEST(KQPitchShift1616, OneTapAfterManyLeavesNoHilbertPart) {
  const auto tone = Tone(1024, 3000, 64000, 10000);
  std::vector<int16_t> out[2];
  for (int cut = 0; cut < 2; ++cut) {
    KQPitchShift1616* shifter = KQPitchShift1616_Construct(nullptr);
    KQPitchShift1616_BufferSize(shifter, 1024);
    KQPitchShift1616_SamplingRate(shifter, 64000);
    KQPitchShift1616_Shift(shifter, -4000);
    if (!cut) KQPitchShift1616_TapsNum(shifter, 1);
    out[cut].resize(tone.size());
    KQPitchShift1616_Process_16_16(shifter, tone.data(), out[cut].data(), 1024, 1);
    KQPitchShift1616_TapsNum(shifter, 1);
    KQPitchShift1616_Process_16_16(shifter, tone.data(), out[cut].data(), 1024, 1);
    KQPitchShift1616_Destruct(shifter, 1);
  }
  EXPECT_EQ(out[1], out[0]);
}

}  // namespace
