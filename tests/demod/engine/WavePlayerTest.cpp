// The wave player on temporary .wav files: play, record and stop, segment
// choice, the conversion chain, seeking and the read-out, and the browse
// button through the replaceable file dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "KQ_Button.h"
#include "KQ_Edit.h"
#include "KQ_Label.h"
#include "KQ_RiffWaveFile.h"
#include "KQ_Slider.h"
#include "KQ_SystemDialogs.h"
#include "TempDir.h"
#include "WaveBytes.h"
#include "WavePlayerWindow.h"
#include "WindowHarness.h"

using namespace kqtest;

namespace {

// A plain PCM .wav file written byte by byte, as any recorder writes one.
void WriteWav(const std::string& path, uint32_t rate, uint16_t bits, uint16_t channels,
              const std::vector<uint8_t>& data) {
  // The 36 below is what the RIFF size counts besides the data: WAVE, 4 bytes, the format chunk
  // with its header, 24, and the data header, 8. For 16 bytes of samples the field says 52. The
  // numbers go out in the machine's own byte order, which on x86 is the little-endian order the
  // format needs. The stream closes on return, so the file is complete when a player opens it.
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + static_cast<uint32_t>(data.size()));
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * bits / 8 * channels);
  u16(static_cast<uint16_t>(bits / 8 * channels));
  u16(bits);
  f.write("data", 4);
  u32(static_cast<uint32_t>(data.size()));
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> Words(const std::vector<int16_t>& w) {
  std::vector<uint8_t> b(w.size() * 2);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

// Members are destroyed in reverse order, so dir_ is removed only after root_ has closed the
// window and with it a file that still plays.
class Player : public testing::Test {
 protected:
  Player() : root_(420, 80), player_(new WavePlayerWindow(root_.get(), 0, 0, 400, "Player")) { player_->Show(SW_SHOW); }
  void SetPath(const std::string& p) { player_->pathEdit->SetText(p.c_str()); }
  void Click(KQ_Button* b) {
    if (b->kind == KQ_BUTTON_RADIO || b->kind == KQ_BUTTON_TOGGLE) b->SetDown(1);
    b->OnClick(b);
  }
  std::vector<uint8_t> ReadAll(uint32_t chunk) {
    std::vector<uint8_t> all, buffer(chunk);
    // The count bounds the loop, so a player that never reaches its end fails the comparison
    // instead of hanging the test. A chunk need not be a multiple of the frame; a read may give
    // less than asked.
    for (int i = 0; i < 10000; ++i) {
      const uint32_t n = player_->ReadSamples(buffer.data(), chunk);
      if (n == 0) break;
      EXPECT_LE(n, chunk);
      all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
  }
  std::string TimeText() const { return player_->timeLabel->name.text; }

  // Counters of the callbacks: members, so the player's last stop (when the
  // fixture closes its window) still counts into live storage.
  int started_ = 0, stopped_ = 0, opened_ = 0, recording_ = 0;
  ovktest::TempDir dir_;
  RootWindow root_;
  WavePlayerWindow* player_;
};

TEST_F(Player, PlaysAPlainFileAndStops) {
  const std::vector<int16_t> samples = {1, -2, 3, -4, 5, -6, 7, -8};
  WriteWav(dir_.file("a.wav"), 16000, 16, 1, Words(samples));
  int& started = started_;
  int& stopped = stopped_;
  player_->OnPlayStarted.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &started);
  player_->OnStopped.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &stopped);
  EXPECT_EQ(player_->RecordButton(), nullptr) << "five buttons to begin with";
  player_->SetStyle(player_->style | WPWS_RECORD);
  SetPath(dir_.file("a.wav"));
  EXPECT_FALSE(player_->StopButton()->enabled) << "idle";
  Click(player_->PlayButton());
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(player_->StopButton()->enabled);
  EXPECT_FALSE(player_->RecordButton()->enabled);
  EXPECT_EQ(player_->LengthFrames(), 8u);
  EXPECT_EQ(ReadAll(6), Words(samples)) << "whole frames: 6 bytes give 3 samples";
  EXPECT_EQ(player_->PositionFrames(), 8u);
  // All 8 frames are read by now, so the null buffer has nothing to receive; the same call earlier
  // would need real memory.
  EXPECT_EQ(player_->ReadSamples(nullptr, 4), 0u) << "at the end, and it does not stop by itself";
  Click(player_->StopButton());
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(player_->file, nullptr);
  EXPECT_FALSE(player_->PlayButton()->down);
  EXPECT_EQ(TimeText(), "00:00:00 / 00:00:00");
}

TEST_F(Player, ANonRiffFileFailsQuietly) {
  std::ofstream(dir_.file("x.wav")) << "not a wave";
  SetPath(dir_.file("x.wav"));
  Click(player_->PlayButton());
  // A failed open has to leave the player idle: no file, and the button that Click put down is up
  // again.
  EXPECT_EQ(player_->file, nullptr);
  EXPECT_FALSE(player_->PlayButton()->down);
}

TEST_F(Player, MatchKindSkipsToTheFirstPcmSegment) {
  const std::string path = dir_.file("two.wav");
  {
    // The A-law segment comes first, so a player that ignored the wanted kind would stop at it.
    // The block closes the writer before Play opens the path.
    KQ_RiffWaveFile f(path.c_str(), 1, 0);
    ASSERT_TRUE(f.StartALawSegment(8000, 1));
    const uint8_t alaw[4] = {0xD5, 0xD5, 0x55, 0x55};
    ASSERT_TRUE(f.Write(alaw, 4));
    ASSERT_TRUE(f.StartPcmSegment(16000, 16, 1));
    const int16_t pcm[2] = {100, -100};
    ASSERT_TRUE(f.Write(pcm, 4));
  }
  player_->SetStyle(player_->style | WPWS_MATCHKIND);
  player_->wantedKind = 1;
  SetPath(path);
  Click(player_->PlayButton());
  ASSERT_NE(player_->file, nullptr);
  EXPECT_EQ(player_->file->SegmentKind, KQ_RiffWaveFile::kPcm);
  EXPECT_EQ(ReadAll(64), Words({100, -100}));
}

// One row of the table. A wanted value of 0 leaves that property as the file has it. Otherwise
// expectedBytes is frames times wanted channels times wanted bytes per sample: 100 frames to
// 16-bit stereo give 400.
struct Conversion {
  const char* what;
  uint32_t rate;
  uint16_t bits, channels;
  uint32_t wantRate, wantBits, wantChannels;
  size_t frames;         // in the file
  size_t expectedBytes;  // out, read in chunks of 96 bytes
};

// What the chain makes of a file's bytes when the rates agree, worked out
// sample by sample: stereo to the mean of its pair (unsigned 8-bit, or
// signed 16-bit toward zero), then the width, then mono to both channels.
std::vector<uint8_t> ConvertedBytes(const std::vector<uint8_t>& data, uint16_t bits, uint16_t channels,
                                    uint32_t wantBits, uint32_t wantChannels) {
  std::vector<int> samples;  // unsigned bytes for 8-bit, signed words for 16
  // 16-bit samples are put together low byte first and cast to int16_t, which brings the sign
  // back: bytes 0x18 and 0xFC give 0xFC18, or -1000.
  for (size_t i = 0; i < data.size(); i += bits / 8)
    samples.push_back(bits == 8 ? data[i] : static_cast<int16_t>(data[i] | data[i + 1] << 8));
  if (wantChannels && channels == 2 && wantChannels == 1) {
    std::vector<int> mono;
    // Averaging comes before the change of width, and the order shows in the result. The 8-bit
    // pair 1 and 2 has the mean 1, which widens to -32512; widened first, the pair would average
    // to -32384. For signed words the division drops toward zero, so -3 and 0 give -1.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) mono.push_back((samples[i] + samples[i + 1]) / 2);
    samples = mono;
  }
  uint32_t width = bits;
  if (wantBits && wantBits != bits) {
    // 8 to 16 bits moves the middle from 128 to 0: 200 becomes 18432. 16 to 8 keeps the high byte
    // and adds 128 modulo 256, so the low byte is cut off, not rounded: 0 gives 128, 256 gives
    // 129, and -1 gives 0xFF + 128 = 383, which wraps to 127.
    for (int& v : samples) v = wantBits == 16 ? (v - 128) * 256 : (((v & 0xFFFF) >> 8) + 128) & 0xFF;
    width = wantBits;
  }
  if (wantChannels == 2 && channels == 1) {
    std::vector<int> both;
    for (int v : samples) both.push_back(v), both.push_back(v);
    samples = both;
  }
  std::vector<uint8_t> out;
  for (int v : samples) {
    out.push_back(static_cast<uint8_t>(v));
    if (width == 16) out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

TEST_F(Player, ConversionTable) {
  const uint64_t convert = WPWS_CONVERTRATE | WPWS_CONVERTBITS | WPWS_CONVERTCHANNELS;
  const Conversion cases[] = {
      {"mono 16 as stereo 16", 16000, 16, 1, 16000, 16, 2, 100, 400},
      {"stereo 16 as mono 16", 16000, 16, 2, 16000, 16, 1, 100, 200},
      {"8 as 16", 8000, 8, 1, 8000, 16, 1, 100, 200},
      {"16 as 8", 8000, 16, 1, 8000, 8, 1, 100, 100},
      {"stereo 8 as mono 16", 8000, 8, 2, 8000, 16, 1, 100, 200},
      {"nothing wanted: as the file", 11025, 8, 2, 0, 0, 0, 100, 200},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data(c.frames * c.bits / 8 * c.channels);
    // Steps of 7 cover both signs, odd pair sums and bytes around 128.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const std::string path = dir_.file(std::string(c.what) + ".wav");
    WriteWav(path, c.rate, c.bits, c.channels, data);
    player_->SetStyle(player_->style | convert);
    player_->wantedRate = c.wantRate;
    player_->wantedBits = c.wantBits;
    player_->wantedChannels = c.wantChannels;
    SetPath(path);
    Click(player_->PlayButton());
    ASSERT_NE(player_->file, nullptr);
    // 96 is a multiple of the table's output frame sizes, 1, 2 and 4 bytes, while the totals are
    // not multiples of 96: 400 bytes are four chunks and 16 more, so a short last read is covered
    // too.
    const std::vector<uint8_t> out = ReadAll(96);
    EXPECT_EQ(out.size(), c.expectedBytes);
    EXPECT_EQ(out, ConvertedBytes(data, c.bits, c.channels, c.wantBits, c.wantChannels));
    Click(player_->StopButton());
  }
}

// Damaged and unusual files through Play and ReadSamples for five wanted
// formats: a file the player cannot play as asked is refused at Play (no
// file, the button up, no start told); one it plays never gives more than
// its frames allow. None divides by zero or reads past a buffer.
TEST_F(Player, UnusualFilesAreRefusedOrPlayWithinTheirFrames) {
  using namespace wavebytes;
  const uint64_t convert = WPWS_CONVERTRATE | WPWS_CONVERTBITS | WPWS_CONVERTCHANNELS;
  const uint64_t match = WPWS_MATCHRATE | WPWS_MATCHBITS | WPWS_MATCHCHANNELS;
  // The index of an entry is the position of its letter in plays. The first entry asks for nothing
  // and has no flags, so a file plays in its own format; the last one adds the match flags to the
  // conversions.
  const struct Wanted {
    uint64_t style;
    uint32_t rate, bits, channels;
  } wanted[5] = {{0, 0, 0, 0},
                 {convert, 16000, 16, 1},
                 {convert, 48000, 16, 2},
                 {convert, 8000, 8, 1},
                 {match | convert, 44100, 16, 2}};
  // 1600 bytes divide evenly into frames of 1, 2 and 4 bytes but not of 3: the 24-bit file has 533
  // frames and one byte over, which the exact count below leaves out.
  const std::string pcm(1600, '\x11');
  const auto pcm16 = [&](uint16_t ch, uint32_t rate) { return Riff(Segment(Fmt(1, ch, rate, 2 * ch, 16), pcm)); };
  // Alignment and bits are passed on their own, unlike in pcm16, so a row can state a format that
  // contradicts itself, such as 0 channels with an alignment of 2.
  const auto format = [&](uint16_t tag, uint16_t ch, uint32_t rate, uint16_t align, uint16_t bits, uint32_t size = 18) {
    return Riff(Segment(Fmt(tag, ch, rate, align, bits, size), pcm));
  };
  // plays: for each wanted format, P when it plays and R when refused.
  const struct {
    const char* what;
    std::string bytes;
    // The A-law and u-law rows play only where nothing has to be converted. The A-law file, 8000
    // Hz, 8 bits and mono, already meets the wanted format at index 3, so its letters are PRRPR;
    // the u-law file at 16000 Hz matches none of the four converting formats, so only its first
    // letter is P.
    const char* plays;
  } files[] = {
      {"a valid file", pcm16(1, 8000), "PPPPP"},
      {"8-bit stereo", format(1, 2, 11025, 2, 8), "PPPPP"},
      {"bare RIFF", std::string("RIFF") + U32(0), "RRRRR"},
      {"not WAVE", std::string("RIFF") + U32(4) + "WAVX", "RRRRR"},
      {"no fmt", Riff(std::string("WAVEdata") + U32(4) + "abcd"), "RRRRR"},
      {"fmt id wrong", Riff(std::string("WAVEfmX ") + U32(16) + std::string(16, '\1')), "RRRRR"},
      {"fmt cut", Riff(std::string("WAVEfmt ") + U32(16) + std::string(6, '\1')), "RRRRR"},
      {"fmt size 0", format(1, 1, 8000, 2, 16, 0), "RRRRR"},
      {"fmt size 13", format(1, 1, 8000, 2, 16, 13), "RRRRR"},
      {"fmt size 19", format(1, 1, 8000, 2, 16, 19), "RRRRR"},
      {"fmt size 40", format(1, 1, 8000, 2, 16, 40), "RRRRR"},
      {"fmt size all ones", Riff(std::string("WAVEfmt ") + U32(0xFFFFFFFF) + std::string(16, '\1')), "RRRRR"},
      {"channels 0", format(1, 0, 8000, 2, 16), "RRRRR"},
      {"rate 0", format(1, 1, 0, 2, 16), "RRRRR"},
      {"align 0", format(1, 1, 8000, 0, 16), "RRRRR"},
      {"tag 0", format(0, 1, 8000, 2, 16), "RRRRR"},
      {"tag 2", format(2, 1, 8000, 2, 16), "RRRRR"},
      {"float", format(3, 1, 8000, 4, 32), "RRRRR"},
      {"extensible", format(0xFFFE, 1, 8000, 2, 16), "RRRRR"},
      {"bits 0", format(1, 1, 8000, 2, 0), "RRRRR"},
      {"bits 1", format(1, 1, 8000, 1, 1), "RRRRR"},
      {"bits 4", format(1, 1, 8000, 1, 4), "RRRRR"},
      {"bits 7", format(1, 1, 8000, 1, 7), "RRRRR"},
      {"no data chunk", Riff(Segment(Fmt(1, 1, 8000, 2, 16), "").substr(0, 30)), "RRRRR"},
      {"huge LIST",
       Riff(std::string("WAVE") + Fmt(1, 1, 8000, 2, 16) + std::string("LIST") + U32(0x7FFFFFF0) + std::string("data") +
            U32(4) + "abcd"),
       "RRRRR"},
      // The file's chunks are read without pad bytes, so a padded odd chunk
      // hides the data chunk.
      {"odd chunk with its pad",
       Riff(Segment(Fmt(1, 1, 8000, 2, 16), pcm, std::string("junk") + U32(3) + std::string("abc\0", 4))), "RRRRR"},
      // Valid segments that only play as they are.
      {"4-bit stereo", format(1, 2, 8000, 1, 4), "PRRRR"},
      {"24-bit mono", format(1, 1, 8000, 3, 24), "PRRRR"},
      {"32-bit mono", format(1, 1, 8000, 4, 32), "PRRRR"},
      {"A-law", format(6, 1, 8000, 1, 8), "PRRPR"},
      {"u-law", format(7, 1, 16000, 1, 8), "PRRRR"},
      {"rate with a flipped byte", pcm16(1, 10567296), "PRRRR"},
      {"rate all ones", pcm16(1, 0xFFFFFFFF), "PRRRR"},
  };
  int& started = started_;
  player_->OnPlayStarted.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &started);
  int n = 0;
  for (const auto& f : files) {
    const std::string path = dir_.file(std::string("u") + std::to_string(n++) + ".wav");
    { std::ofstream(path, std::ios::binary) << f.bytes; }
    for (int w = 0; w < 5; ++w) {
      SCOPED_TRACE(testing::Message() << f.what << ", wanted format " << w);
      const Wanted& want = wanted[w];
      player_->SetStyle((player_->style & ~(convert | match)) | want.style);
      player_->wantedRate = want.rate;
      player_->wantedBits = want.bits;
      player_->wantedChannels = want.channels;
      SetPath(path);
      started = 0;
      Click(player_->PlayButton());
      if (f.plays[w] == 'R') {
        EXPECT_EQ(player_->file, nullptr);
        EXPECT_FALSE(player_->PlayButton()->down);
        EXPECT_EQ(started, 0);
        uint8_t buffer[64];
        // With no file open a read has to give 0. Nothing plays, so the loop goes on without a
        // Stop.
        EXPECT_EQ(player_->ReadSamples(buffer, sizeof buffer), 0u);
        continue;
      }
      ASSERT_NE(player_->file, nullptr);
      EXPECT_EQ(started, 1);
      const KQ_RiffWaveFile& file = *player_->file;
      const uint32_t inFrame = file.FrameSize();
      ASSERT_GT(inFrame, 0u);
      const uint64_t inFrames = file.DataSize / inFrame;
      const uint32_t outRate = want.rate ? want.rate : file.SampleRate;
      // Bytes in one frame given out: 16-bit stereo is 16 / 8 * 2 = 4. With nothing wanted the
      // file's own frame counts, which also serves the 24-bit row with its 3 bytes.
      const uint32_t outFrame = want.bits ? want.bits / 8 * want.channels : inFrame;
      // A big request first, then small ones. The last read of a resampled
      // file is made up with silence, so only equal rates give an exact count.
      std::vector<uint8_t> big(3 << 20);
      // The valid file's 800 frames grow to about 4800 stereo frames at 48 kHz, some 19200 bytes,
      // so a request of 3 MiB goes far past the end in one call.
      const uint32_t first = player_->ReadSamples(big.data(), static_cast<uint32_t>(big.size()));
      std::vector<uint8_t> all(big.begin(), big.begin() + first);
      const std::vector<uint8_t> rest = ReadAll(4096);
      all.insert(all.end(), rest.begin(), rest.end());
      EXPECT_GT(all.size(), 0u);
      EXPECT_EQ(all.size() % outFrame, 0u);
      if (outRate == file.SampleRate) {
        // For the valid file in its own format this is 1600 / 2 = 800 frames. At equal rates a
        // missing frame and an extra one both fail.
        EXPECT_EQ(all.size() / outFrame, inFrames);
      }
      Click(player_->StopButton());
    }
  }
}

TEST_F(Player, MonoPlayedAsStereoHasEverySampleInBothChannels) {
  std::vector<int16_t> samples(50);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 100 - 2000);
  WriteWav(dir_.file("m.wav"), 16000, 16, 1, Words(samples));
  player_->SetStyle(player_->style | WPWS_CONVERTCHANNELS);
  player_->wantedChannels = 2;
  player_->wantedBits = 16;
  player_->wantedRate = 16000;
  SetPath(dir_.file("m.wav"));
  Click(player_->PlayButton());
  const std::vector<uint8_t> out = ReadAll(64);
  ASSERT_EQ(out.size(), 200u);
  std::vector<int16_t> words(100);
  std::memcpy(words.data(), out.data(), 200);
  for (size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(words[2 * i], samples[i]);
    EXPECT_EQ(words[2 * i + 1], samples[i]);
  }
}

TEST_F(Player, RateWithChannelsKeepsTheChannelsApartAndTheBufferBound) {
  // A stereo file at 8 kHz: left a constant, right its negative; played at
  // 16 kHz as stereo, and as mono, and a mono file as stereo at another rate.
  std::vector<int16_t> stereo(2 * 4000);
  // Opposite constants make any mixing show: a sample that took from both channels would move
  // toward 0, out of the tolerance of 80.
  for (size_t i = 0; i < 4000; ++i) stereo[2 * i] = 8000, stereo[2 * i + 1] = -8000;
  WriteWav(dir_.file("s.wav"), 8000, 16, 2, Words(stereo));
  player_->SetStyle(player_->style | WPWS_CONVERTRATE | WPWS_CONVERTCHANNELS);
  player_->wantedBits = 16;
  player_->wantedChannels = 2;
  player_->wantedRate = 16000;
  SetPath(dir_.file("s.wav"));
  Click(player_->PlayButton());
  std::vector<int16_t> out(1000, 0x7777);
  // One byte short of a frame: never more than asked for.
  const uint32_t n = player_->ReadSamples(out.data(), 1998);
  // 1998 bytes hold 499 whole frames of 4, so 1996. That is 998 words, and out[998] still having
  // its 0x7777 shows that this word behind them was not written.
  EXPECT_EQ(n, 1996u);
  EXPECT_EQ(out[998], 0x7777);
  ASSERT_EQ(n % 4, 0u);
  for (uint32_t i = 200; i < n / 4; ++i) {  // after the filter's start-up
    EXPECT_NEAR(out[2 * i], 8000, 80) << i;
    EXPECT_NEAR(out[2 * i + 1], -8000, 80) << i;
  }
  Click(player_->StopButton());

  // 314 frames for the first 500 out (the filter's look-ahead), 250 for each
  // further 500: the sixteenth read finds only 10 of the 250 it needs.
  std::vector<int16_t> mono(314 + 14 * 250 + 10, 5000);
  WriteWav(dir_.file("mono.wav"), 8000, 16, 1, Words(mono));
  SetPath(dir_.file("mono.wav"));
  Click(player_->PlayButton());
  std::vector<int16_t> both(1000, 0x7777);
  EXPECT_EQ(player_->ReadSamples(both.data(), 2000), 2000u);
  for (int i = 200; i < 500; ++i) {
    EXPECT_NEAR(both[2 * i], 5000, 50);
    EXPECT_EQ(both[2 * i], both[2 * i + 1]);
  }
  // The end of the data: what the file cannot supply is silence.
  std::vector<uint8_t> rest = ReadAll(2000);
  ASSERT_GE(rest.size(), 4u);
  int16_t last[2];
  std::memcpy(last, rest.data() + rest.size() - 4, 4);
  // Old samples left in the buffer would be near 5000; the tolerance of 600 leaves room for the
  // filter still dying away.
  EXPECT_NEAR(last[0], 0, 600) << "the tail fades into silence, not stale samples";
  Click(player_->StopButton());
}

TEST_F(Player, RecordsAppendsAndWritesOnlyWholeFrames) {
  const std::string path = dir_.file("sub\\rec.wav");
  player_->SetStyle(player_->style | WPWS_RECORD);
  player_->wantedKind = 1;
  player_->wantedRate = 16000;
  player_->wantedBits = 16;
  player_->wantedChannels = 2;
  int& opened = opened_;
  int& started = recording_;
  player_->OnRecordFileOpened.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &opened);
  player_->OnRecordStarted.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &started);
  SetPath(path);
  Click(player_->RecordButton());
  ASSERT_NE(player_->file, nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(started, 1);
  const int16_t frames[4] = {1, 2, 3, 4};
  // A stereo 16-bit frame has 4 bytes, so 6 are one and a half. The call refuses all of them; had
  // it kept the whole frame, the DataSize at the end would be 20 and not 16.
  EXPECT_EQ(player_->WriteSamples(frames, 6), 0) << "a partial frame";
  EXPECT_EQ(player_->WriteSamples(frames, 8), 1);
  Click(player_->StopButton());
  EXPECT_EQ(player_->file, nullptr);
  // Again: the segment goes on at its end.
  Click(player_->RecordButton());
  EXPECT_EQ(player_->WriteSamples(frames, 8), 1);
  Click(player_->StopButton());
  KQ_RiffWaveFile f(path.c_str(), 0, 0);
  EXPECT_EQ(f.DataSize, 16u);
  EXPECT_EQ(f.NextSegment(), 0) << "one segment";
}

TEST_F(Player, RecordIntoASegmentFollowedByAnotherStartsANewOne) {
  const std::string path = dir_.file("two.wav");
  {
    KQ_RiffWaveFile f(path.c_str(), 1, 0);
    ASSERT_TRUE(f.StartPcmSegment(16000, 16, 1));
    const int16_t a[2] = {11, 12};
    ASSERT_TRUE(f.Write(a, 4));
    // This second segment lies right behind the first, so appending to the first would run over
    // it. Recording therefore has to go into a third segment at the end.
    ASSERT_TRUE(f.StartALawSegment(8000, 1));
    const uint8_t b[2] = {0xD5, 0xD5};
    ASSERT_TRUE(f.Write(b, 2));
  }
  player_->SetStyle(player_->style | WPWS_RECORD);
  player_->wantedKind = 1;
  player_->wantedRate = 16000;
  player_->wantedBits = 16;
  player_->wantedChannels = 1;
  SetPath(path);
  Click(player_->RecordButton());
  ASSERT_NE(player_->file, nullptr);
  const int16_t c[2] = {21, 22};
  EXPECT_EQ(player_->WriteSamples(c, 4), 1) << "written, not refused";
  Click(player_->StopButton());
  // Reads the segments in file order: PCM with 11, A-law, then the new PCM with 21. The reader
  // opens after Stop has closed the recording.
  KQ_RiffWaveFile f(path.c_str(), 0, 0);
  int16_t read[2] = {};
  EXPECT_EQ(f.Read(read, 4), 4u);
  EXPECT_EQ(read[0], 11) << "the first segment untouched";
  ASSERT_TRUE(f.NextSegment());
  EXPECT_EQ(f.SegmentKind, KQ_RiffWaveFile::kALaw);
  ASSERT_TRUE(f.NextSegment());
  EXPECT_EQ(f.SegmentKind, KQ_RiffWaveFile::kPcm);
  EXPECT_EQ(f.Read(read, 4), 4u);
  EXPECT_EQ(read[0], 21);
}

TEST_F(Player, RecordWithoutAKindLeavesNoFileOpen) {
  player_->SetStyle(player_->style | WPWS_RECORD);
  player_->wantedKind = 0;
  SetPath(dir_.file("none.wav"));
  Click(player_->RecordButton());
  EXPECT_EQ(player_->file, nullptr);
  EXPECT_FALSE(player_->RecordButton()->down);
}

TEST_F(Player, ASecondPlayStopsTheFirstFile) {
  WriteWav(dir_.file("a.wav"), 16000, 16, 1, Words({1, 2, 3, 4}));
  int& stopped = stopped_;
  player_->OnStopped.Set([](void* c, WavePlayerWindow*) { ++*static_cast<int*>(c); }, &stopped);
  SetPath(dir_.file("a.wav"));
  Click(player_->PlayButton());
  KQ_RiffWaveFile* first = player_->file;
  ASSERT_NE(first, nullptr);
  // Click goes through the button's handler, which ends the first playback before it begins the
  // next, so one stop is counted. The new file may land at the old address, so the test does not
  // compare it with first.
  Click(player_->PlayButton());
  EXPECT_EQ(stopped, 1);
  ASSERT_NE(player_->file, nullptr);
  EXPECT_TRUE(player_->PlayButton()->down);
  // Called directly, past the button, it has to leave a playing file alone; a stop here would
  // raise the count to 2.
  player_->StartPlayback();
  EXPECT_EQ(stopped, 1) << "StartPlayback while playing does nothing";
}

TEST_F(Player, ReadoutRewindForwardAndSlider) {
  // 16 kHz mono 16-bit, 5 s.
  WriteWav(dir_.file("t.wav"), 16000, 16, 1, std::vector<uint8_t>(160000, 0));
  player_->SetStyle(player_->style | WPWS_POSITION);
  ASSERT_NE(player_->positionSlider, nullptr);
  SetPath(dir_.file("t.wav"));
  Click(player_->PlayButton());
  EXPECT_EQ(TimeText(), "00:00:00 / 00:00:05");
  EXPECT_EQ(player_->positionSlider->maximum, 80000.0);
  std::vector<uint8_t> buffer(20000);
  player_->ReadSamples(buffer.data(), 20000);  // 0.625 s
  // 10000 frames have been read, less than the 16000 of one second, so a step back ends at 0 and
  // not below.
  WavePlayerWindow::Rewind(player_, player_->RewindButton());
  EXPECT_EQ(player_->PositionFrames(), 0u) << "less than a second after the start";
  WavePlayerWindow::Forward(player_, player_->ForwardButton());
  WavePlayerWindow::Forward(player_, player_->ForwardButton());
  EXPECT_EQ(player_->PositionFrames(), 32000u);
  EXPECT_EQ(TimeText(), "00:00:02 / 00:00:05");
  WavePlayerWindow::OnPositionChanged(player_, player_->positionSlider, 79000.4);
  EXPECT_EQ(player_->PositionFrames(), 79000u);
  // 79000 + 16000 would pass the end, so the step stops at 80000, and the slider follows.
  WavePlayerWindow::Forward(player_, player_->ForwardButton());
  EXPECT_EQ(player_->PositionFrames(), 80000u) << "less than a second before the end";
  EXPECT_EQ(player_->positionSlider->value, 80000.0);

  // The row follows the style.
  const int sliderX = player_->positionSlider->x;
  player_->SetStyle(player_->style & ~WPWS_REWIND);
  EXPECT_EQ(player_->RewindButton(), nullptr);
  EXPECT_EQ(player_->PlayButton()->x, 4);
  EXPECT_EQ(player_->positionSlider->x, sliderX - 26);
}

// Takes the place of the file dialog and answers at once. lpstrFile works both ways: on entry it
// holds the path from the edit box, on return the chosen one. TRUE tells the player that a file
// was chosen.
BOOL AnswerOpenFile(OPENFILENAMEA* request) {
  EXPECT_STREQ(request->lpstrTitle, "Select the WAV File Name");
  EXPECT_STREQ(request->lpstrFile, "old.wav");
  EXPECT_EQ(request->Flags, static_cast<DWORD>(OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR));
  EXPECT_STREQ(request->lpstrDefExt, "wav");
  EXPECT_EQ(request->nMaxFile, 1024u);
  // Copies at most nMaxFile characters, the ending zero included, so the answer stays inside the
  // caller's buffer.
  lstrcpynA(request->lpstrFile, "C:\\chosen.wav", request->nMaxFile);
  return TRUE;
}

TEST_F(Player, BrowseTakesTheChosenPath) {
  SetPath("old.wav");
  // The replacement outlives this test's player unless it is undone, so the earlier function is
  // kept and put back right after the click; later tests would otherwise meet this answer.
  const KQ_OpenFileFunction previous = SetOpenFileFunction(&AnswerOpenFile);
  player_->browseButton->OnClick(player_->browseButton);
  SetOpenFileFunction(previous);
  EXPECT_STREQ(player_->pathEdit->name.text, "C:\\chosen.wav");
}

}  // namespace
