// The wave player feeding a sound-card stream as a panel does: an owner
// thread moves ReadSamples into KQ_AudioWave output buffers, and a recording
// stream's buffers go through WriteSamples into a file. The files played are
// bytes made here, not by our own file class.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "FakeWinmm.h"
#include "KQ_AudioWave.h"
#include "KQ_Button.h"
#include "KQ_Edit.h"
#include "MessagePump.h"
#include "TempDir.h"
#include "WaveBytes.h"
#include "WavePlayerWindow.h"
#include "WindowHarness.h"

namespace {

using audiotest::FakeWinmm;
using ovktest::PumpUntil;

// The format record has 16 bytes, so it ends at the bit count with no extra size field. The block
// align passed is channels, because an 8-bit sample takes one byte: stereo gives frames of 2
// bytes.
std::string Wav8(uint16_t channels, uint32_t rate, const std::string& data) {
  return wavebytes::Riff(wavebytes::Segment(wavebytes::Fmt(1, channels, rate, channels, 8, 16), data));
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The data of a .wav file's first segment, read by hand.
std::string DataOf(const std::string& file) {
  // The walk starts after RIFF, its size and WAVE, 12 bytes in all. Each step passes an 8-byte
  // header, the body and, after an odd size, one pad byte: a 16-byte format record at 12 leads to
  // 36. The loop condition keeps the size read inside the string, and substr cuts a body that
  // claims more than the file holds. Without a data chunk the result is empty.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

// Holds a visible player in a root window and the thread that carries its samples to a stream.
// Members are destroyed in reverse order, so root_ goes before dir_, the directory with the files
// the player may still hold open.
class PlayerOnStream : public testing::Test {
 protected:
  PlayerOnStream() : root_(420, 80), player_(new WavePlayerWindow(root_.get(), 0, 0, 400, "Player")) {
    player_->Show(SW_SHOW);
  }
  // OnClick is called directly, with no mouse message before it, so a radio or toggle button has
  // to be put down by hand first.
  void Press(KQ_Button* b) {
    if (b->kind == KQ_BUTTON_RADIO || b->kind == KQ_BUTTON_TOGGLE) b->SetDown(1);
    b->OnClick(b);
  }
  void Want(uint32_t rate, uint32_t bits, uint32_t channels) {
    player_->wantedRate = rate;
    player_->wantedBits = bits;
    player_->wantedChannels = channels;
  }
  // The owner's audio thread: buffers are filled from the player until it
  // has nothing more; the bytes it gave.
  uint64_t Feed(KQ_AudioWave& wave) {
    // Both threads touch done while the owner runs, so it is atomic. total stays a plain number
    // because this thread reads it after join.
    std::atomic<bool> done{false};
    uint64_t total = 0;
    std::thread owner([&] {
      // The thread's limit of 10 s is shorter than the 15 s wait below, so a stream that frees no
      // buffer ends the loop and then shows as missing bytes.
      const DWORD deadline = GetTickCount() + 10000;
      while (GetTickCount() < deadline) {
        void* buffer = wave.GetFreeOutputBuffer();
        if (!buffer) {
          Sleep(1);
          continue;
        }
        const uint32_t n = player_->ReadSamples(buffer, wave.outputBufferSize);
        // Zero means the player has no more. A short read is queued with its own length n, so
        // stale bytes behind it are not counted in total.
        if (n == 0) break;
        wave.QueueOutputBytes(buffer, n);
        total += n;
      }
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 15000));
    owner.join();
    // Queued is not yet played. The callers stop the stream next and compare its output, so the
    // queue has to run empty here.
    EXPECT_TRUE(PumpUntil([&] { return wave.queuedCount == 0; }, 10000)) << "every buffer played";
    return total;
  }

  ovktest::TempDir dir_;
  kqtest::RootWindow root_;
  WavePlayerWindow* player_;
};

class PlayerOnStandIn : public PlayerOnStream {
 protected:
  void SetUp() override { FakeWinmm::Reset(); }
  audiotest::InstalledWinmm winmm_{FakeWinmm::Table()};
};

TEST_F(PlayerOnStandIn, TheDeviceGetsTheFileSamplesOrTheirConversion) {
  struct Case {
    const char* what;
    std::string file;
    uint64_t style;
    uint32_t rate, bits, channels;  // wanted, and the stream's format
    std::string expected;           // empty: only the count is known
    size_t minBytes, maxBytes;
  };
  std::string ramp16, ramp8, tone16;
  for (int i = 0; i < 1000; ++i) ramp16 += wavebytes::U16(static_cast<uint16_t>(i * 37 - 15000));
  for (int i = 0; i < 500; ++i) ramp8 += static_cast<char>(i * 5);
  std::string stereoRamp;  // 8-bit mono as 16-bit stereo: (u - 128) << 8 in both channels
  for (char u : ramp8) {
    // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    const std::string s = wavebytes::U16(static_cast<uint16_t>((static_cast<uint8_t>(u) - 128) * 256));
    stereoRamp += s + s;
  }
  for (int i = 0; i < 4000; ++i)
    tone16 += wavebytes::U16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.3))));
  const Case cases[] = {
      {"16-bit mono as it is", wavebytes::Riff(wavebytes::Pcm16(1, 16000, ramp16)), 0, 16000, 16, 1, ramp16, 0, 0},
      {"8-bit mono as 16-bit stereo", Wav8(1, 8000, ramp8), WPWS_CONVERTBITS | WPWS_CONVERTCHANNELS, 8000, 16, 2,
       stereoRamp, 0, 0},
      // Twice the rate: about twice the bytes, the filter's tail aside.
      {"8 kHz as 16 kHz", wavebytes::Riff(wavebytes::Pcm16(1, 8000, tone16)), WPWS_CONVERTRATE, 16000, 16, 1, "",
       2 * tone16.size() - 1000, 2 * tone16.size() + 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.file("play.wav");
    ASSERT_TRUE(ovktest::WriteFileBytes(path, c.file));
    player_->SetStyle((player_->style & ~(WPWS_CONVERTBITS | WPWS_CONVERTCHANNELS | WPWS_CONVERTRATE)) | c.style);
    Want(c.rate, c.bits, c.channels);
    player_->pathEdit->SetText(path.c_str());
    Press(player_->PlayButton());
    ASSERT_NE(player_->file, nullptr);
    FakeWinmm::Played();
    {
      KQ_AudioWave wave(static_cast<uint16_t>(c.channels), static_cast<uint16_t>(c.bits), c.rate,
                        KQ_AudioWave::kOutput);
      wave.SetOutputBufferSize(256);  // not a divisor of the data: the last buffer is short
      wave.SetOutputBufferCount(4);
      ASSERT_EQ(wave.Start(0), 1);
      ASSERT_TRUE(PumpUntil([&] { return wave.OutputRunning(); }, 3000));
      const uint64_t given = Feed(wave);
      wave.Stop();
      const std::string played = Bytes(FakeWinmm::Played());
      // This holds only when Played gives the bytes of this case alone, without those of an
      // earlier one.
      EXPECT_EQ(played.size(), given) << "every byte read went to the device";
      if (!c.expected.empty()) {
        EXPECT_EQ(played, c.expected);
      } else {
        // 4000 samples are 8000 bytes, so doubling the rate gives about 16000 and the bounds are
        // 15000 and 17000.
        EXPECT_GE(played.size(), c.minBytes);
        EXPECT_LE(played.size(), c.maxBytes);
      }
      ASSERT_FALSE(FakeWinmm::opened.empty());
      EXPECT_EQ(FakeWinmm::opened.back().nSamplesPerSec, c.rate);
      EXPECT_EQ(FakeWinmm::opened.back().nChannels, c.channels);
    }
    Press(player_->StopButton());
  }
}

struct Recorder {
  WavePlayerWindow* player;
  std::atomic<uint32_t> bytes{0};
  std::atomic<uint32_t> refused{0};
  static void Take(void* context, KQ_AudioWave*, void* data, uint32_t n) {
    auto* self = static_cast<Recorder*>(context);
    if (!self->player->WriteSamples(data, n)) ++self->refused;
    // Counted after the write and also when it was refused: the wait for the full count then ends
    // with the last write done, and a refusal shows in its own counter instead of as a timeout.
    self->bytes += n;
  }
};

TEST_F(PlayerOnStandIn, RecordedBuffersLandInTheFile) {
  std::string source;
  for (int i = 0; i < 750; ++i)
    source += wavebytes::U16(static_cast<uint16_t>(i * 41)) + wavebytes::U16(static_cast<uint16_t>(-i));
  FakeWinmm::recordable = true;
  FakeWinmm::recordSource.assign(source.begin(), source.end());
  const std::string path = dir_.file("rec.wav");
  player_->SetStyle(player_->style | WPWS_RECORD);
  player_->wantedKind = 1;
  Want(16000, 16, 2);
  player_->pathEdit->SetText(path.c_str());
  Press(player_->RecordButton());
  ASSERT_NE(player_->file, nullptr);
  Recorder recorder{player_};
  {
    KQ_AudioWave wave(2, 16, 16000, KQ_AudioWave::kInput);
    wave.SetInputBufferSize(256);
    wave.SetInputBufferCount(4);
    wave.inputCallback = Recorder::Take;
    wave.inputContext = &recorder;
    ASSERT_EQ(wave.Start(0), 1);
    // 750 stereo frames are 3000 bytes, or 11 buffers of 256 and 184 more. The count has to match
    // exactly, so a last buffer reported as full, 3072 in all, would fail.
    EXPECT_TRUE(PumpUntil([&] { return recorder.bytes == source.size(); }, 5000)) << recorder.bytes;
    wave.Stop();
  }
  Press(player_->StopButton());
  EXPECT_EQ(recorder.refused, 0u);
  const std::string file = ovktest::ReadFileBytes(path);
  EXPECT_EQ(DataOf(file), source);
  EXPECT_EQ(file.compare(0, 4, "RIFF"), 0);
}

// Over Wine's own wave device: the ALSA file sink receives the file.
TEST_F(PlayerOnStream, WineDeviceReceivesTheFileAsSound) {
  std::string tone;
  for (int i = 0; i < 8000; ++i)  // half a second at 16 kHz
    tone +=
        wavebytes::U16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1000 * i / 16000.0))));
  const std::string path = dir_.file("tone.wav");
  ASSERT_TRUE(ovktest::WriteFileBytes(path, wavebytes::Riff(wavebytes::Pcm16(1, 16000, tone))));
  const std::string sink = audiotest::WaveOutFile();
  ASSERT_TRUE(ovktest::WriteFileBytes(sink, ""));
  Want(16000, 16, 1);
  player_->pathEdit->SetText(path.c_str());
  Press(player_->PlayButton());
  ASSERT_NE(player_->file, nullptr);
  {
    KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kOutput);
    wave.SetOutputBufferSize(3200);
    ASSERT_EQ(wave.Start(0), 1);
    ASSERT_TRUE(PumpUntil([&] { return wave.OutputRunning(); }, 3000));
    EXPECT_EQ(Feed(wave), tone.size());
    wave.Stop();
  }
  Press(player_->StopButton());
  const std::string played = ovktest::ReadFileBytes(sink);
  size_t loud = 0;
  // At 1 kHz and 16 kHz a period is 16 samples, two of them zero, so about 14 of 16 bytes in the
  // tone are nonzero. Even with 3200 bytes of silence added that stays well above half.
  for (char c : played) loud += c != 0;
  // The stream's format reaches ALSA as it is: the file's length, or a
  // period's silence more.
  EXPECT_GE(played.size(), tone.size());
  EXPECT_LE(played.size(), tone.size() + 3200);
  EXPECT_GT(loud, played.size() / 2) << played.size() << " bytes written";
}

}  // namespace
