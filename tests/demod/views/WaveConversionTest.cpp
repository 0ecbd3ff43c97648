// The wave player's format rules: segment choice, what playback converts,
// the sample conversions and the time read-out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WaveConversion.h"

namespace {

using wave::Format;

TEST(WaveRules, SegmentChoiceByStyle) {
  const Format alaw{2, 8000, 8, 1}, pcm{1, 16000, 16, 2};
  const Format wantPcm{1, 16000, 16, 1};
  EXPECT_TRUE(wave::SegmentSuits(0, wantPcm, alaw));  // no style: the first segment
  EXPECT_FALSE(wave::SegmentSuits(wave::kMatchKind, wantPcm, alaw));
  EXPECT_TRUE(wave::SegmentSuits(wave::kMatchKind, wantPcm, pcm));
  EXPECT_FALSE(wave::SegmentSuits(wave::kMatchChannels, wantPcm, pcm));
  EXPECT_TRUE(wave::SegmentSuits(wave::kMatchChannels | wave::kConvertChannels, wantPcm, pcm));
  EXPECT_FALSE(wave::SegmentSuits(wave::kMatchRate, {1, 48000, 16, 2}, pcm));
  // Nothing wanted matches anything.
  const uint64_t all = wave::kMatchKind | wave::kMatchRate | wave::kMatchBits | wave::kMatchChannels;
  EXPECT_TRUE(wave::SegmentSuits(all, {0, 0, 0, 0}, alaw));
}

TEST(WaveRules, ZeroWantedValuesAskForNoConversion) {
  const uint64_t convert = wave::kConvertRate | wave::kConvertBits | wave::kConvertChannels;
  const Format file{1, 22050, 8, 2};
  const Format played = wave::PlayedFormat(convert, {1, 0, 0, 0}, file);
  EXPECT_FALSE(wave::Converts(played, file));
  const Format some = wave::PlayedFormat(convert, {1, 16000, 16, 0}, file);
  EXPECT_EQ(some.rate, 16000u);
  EXPECT_EQ(some.bits, 16u);
  EXPECT_EQ(some.channels, 2u);
  // Without the convert bits nothing changes.
  EXPECT_FALSE(wave::Converts(wave::PlayedFormat(0, {1, 16000, 16, 1}, file), file));
}

TEST(WaveRules, SampleConversions) {
  uint8_t bytes[] = {0, 255, 128, 130, 10, 20};
  EXPECT_EQ(wave::StereoToMono8(bytes, 6), 3u);
  EXPECT_EQ(bytes[0], 127);
  EXPECT_EQ(bytes[1], 129);
  EXPECT_EQ(bytes[2], 15);
  int16_t words[] = {-3, 0, 32767, 32767, -32768, -32767};
  EXPECT_EQ(wave::StereoToMono16(words, 6), 3u);
  EXPECT_EQ(words[0], -1);  // toward zero
  EXPECT_EQ(words[1], 32767);
  EXPECT_EQ(words[2], -32767);

  uint8_t narrow[4] = {0, 128, 255, 1};
  int16_t wide[4];
  std::memcpy(wide, narrow, 4);  // in place, as the player does
  wave::Widen8To16(reinterpret_cast<uint8_t*>(wide), wide, 4);
  EXPECT_EQ(wide[0], -32768);
  EXPECT_EQ(wide[1], 0);
  EXPECT_EQ(wide[2], 32512);
  EXPECT_EQ(wide[3], -32512);
  uint8_t back[4];
  wave::Narrow16To8(wide, back, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(narrow, narrow + 4));

  const int16_t mono[2] = {7, -9};
  int16_t stereo[4];
  wave::MonoToStereo(reinterpret_cast<const uint8_t*>(mono), reinterpret_cast<uint8_t*>(stereo), 2, 2);
  EXPECT_EQ(std::vector<int16_t>(stereo, stereo + 4), (std::vector<int16_t>{7, 7, -9, -9}));
}

TEST(WaveRules, TimeText) {
  char text[64];
  wave::TimeText(text, sizeof text, 0, 0, 0, 0);
  EXPECT_STREQ(text, "00:00:00 / 00:00:00");
  // 16,000 Hz 16-bit mono: 1,952,000 bytes are 61 s, 115,200,000 one hour.
  wave::TimeText(text, sizeof text, 1952000, 115200000, 2, 16000);
  EXPECT_STREQ(text, "00:01:01 / 01:00:00");
  // Beyond 4 GiB of a long recording the arithmetic stays 64-bit.
  wave::TimeText(text, sizeof text, 0, 4000000000ull * 3, 4, 48000);
  EXPECT_STREQ(text, "00:00:00 / 17:21:40");
}

}  // namespace
