// The sound-card stream on Wine's own wave devices, and through a stand-in
// winmm table for what Wine cannot show (the virtual sound card, a worker
// that outlives Stop).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "FakeWinmm.h"
#include "KQ_AudioWave.h"
#include "KQ_Thread.h"
#include "MessagePump.h"
#include "TempDir.h"
#include "VirtualSoundCard.h"
#include "WinmmApi.h"

namespace {

using ovktest::PumpUntil;

constexpr uint32_t kOutput = KQ_AudioWave::kOutput;

using audiotest::FakeWinmm;
using audiotest::Names;

// --- on Wine's devices ------------------------------------------------------

TEST(AudioWave, NameListsStartWithTheDefaultThenEachDevice) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  const auto out = Names(wave.outputNames);
  const auto in = Names(wave.inputNames);
  // Entry 0 is the default, so list entry i + 1 is winmm device i. That is why entry 1 is compared
  // with the caps of device 0 below.
  ASSERT_EQ(out.size(), waveOutGetNumDevs() + 1);
  ASSERT_EQ(in.size(), waveInGetNumDevs() + 1);
  ASSERT_GE(out.size(), 2u) << "the test ALSA device is missing";
  EXPECT_EQ(out[0], "Windows default");
  EXPECT_EQ(in[0], "Windows default");
  WAVEOUTCAPSA caps{};
  waveOutGetDevCapsA(0, &caps, sizeof caps);
  EXPECT_EQ(out[1], caps.szPname);
}

TEST(AudioWave, SettersRoundIgnoreAndStoreWithoutStarting) {
  struct Case {
    const char* what;
    std::function<void(KQ_AudioWave&)> set;
    std::function<uint32_t(const KQ_AudioWave&)> get;
    uint32_t expected;
  };
  // Expected values follow from 1 channel, 16 bits, 16000 Hz: two channels make the block 2 * 16 /
  // 8 = 4 bytes and the rate 4 * 16000 = 64000 bytes per second; 8 bits give 1 * 16000; 11025 Hz
  // gives 2 * 11025 = 22050.
  const Case cases[] = {
      {"count 8 -> 32", [](auto& w) { w.SetOutputBufferCount(8); }, [](auto& w) { return w.outputBufferCount; }, 32},
      {"count 40", [](auto& w) { w.SetOutputBufferCount(40); }, [](auto& w) { return w.outputBufferCount; }, 40},
      {"size 510 -> 512", [](auto& w) { w.SetOutputBufferSize(510); }, [](auto& w) { return w.outputBufferSize; }, 512},
      {"in size 1021", [](auto& w) { w.SetInputBufferSize(1021); }, [](auto& w) { return w.inputBufferSize; }, 1024},
      {"channels 3 ignored", [](auto& w) { w.SetChannels(3); }, [](auto& w) { return w.format.header.nBlockAlign; }, 2},
      {"bits 12 ignored", [](auto& w) { w.SetBits(12); }, [](auto& w) { return w.format.header.wBitsPerSample; }, 16},
      {"stereo align", [](auto& w) { w.SetChannels(2); }, [](auto& w) { return w.format.header.nBlockAlign; }, 4},
      {"stereo rate", [](auto& w) { w.SetChannels(2); }, [](auto& w) { return w.format.header.nAvgBytesPerSec; },
       64000},
      {"8 bits", [](auto& w) { w.SetBits(8); }, [](auto& w) { return w.format.header.nAvgBytesPerSec; }, 16000},
      {"rate", [](auto& w) { w.SetSampleRate(11025); }, [](auto& w) { return w.format.header.nAvgBytesPerSec; }, 22050},
      {"device -5 -> 0", [](auto& w) { w.SetOutputDevice(1), w.SetOutputDevice(-5); },
       [](auto& w) { return static_cast<uint32_t>(w.outputDevice); }, 0},
      {"input device", [](auto& w) { w.SetInputDevice(1); },
       [](auto& w) { return static_cast<uint32_t>(w.inputDevice); }, 1},
  };
  for (const Case& c : cases) {
    // A fresh stream per row, so that no row sees a setting left by an earlier one.
    KQ_AudioWave wave(1, 16, 16000, kOutput);
    c.set(wave);
    EXPECT_EQ(c.get(wave), c.expected) << c.what;
    EXPECT_FALSE(wave.OutputRunning()) << c.what;
  }
}

TEST(AudioWave, StartWithModeNoneOpensNothing) {
  KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kNone);
  // Opening nothing still counts as success, so a caller cannot take a return of 1 as proof that a
  // side is running.
  EXPECT_EQ(wave.Start(1), 1);
  EXPECT_FALSE(wave.OutputRunning());
  EXPECT_FALSE(wave.InputRunning());
  EXPECT_EQ(wave.thread, nullptr);
}

// Long buffers, so that none comes back while the test queues the ring.
void QueueWholeRing(KQ_AudioWave& wave, std::vector<void*>& taken) {
  // Ends when the ring has no free buffer, or at once if the stream is not running. taken keeps
  // the buffers in the order they were queued, which is the order they are expected back.
  while (void* data = wave.GetFreeOutputBuffer()) {
    std::memset(data, 0, wave.outputBufferSize);
    taken.push_back(data);
    wave.QueueOutputBuffer(data);
  }
}

// Follows the ring through its whole cycle: hand out, queue, play, return and reset. queuedCount
// is the number of buffers that the device still holds.
TEST(AudioWave, OutputRingHandsOutEachBufferOnceUntilTheDeviceReturnsIt) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  wave.SetOutputBufferSize(32000);  // 1 s each
  ASSERT_EQ(wave.Start(0), 1);
  ASSERT_TRUE(wave.OutputRunning());
  EXPECT_EQ(wave.Start(1), 1);
  // Start(0) left showErrors at 0. Start(1) on a running stream reports success without taking
  // over its argument.
  EXPECT_EQ(wave.showErrors, 0) << "a second Start changes nothing";

  std::vector<void*> taken;
  QueueWholeRing(wave, taken);
  EXPECT_EQ(taken.size(), 32u);
  EXPECT_EQ(wave.queuedCount, 32);
  EXPECT_EQ(wave.GetFreeOutputBuffer(), nullptr);

  // A pointer into the middle of a buffer matches no ring entry and is ignored, so the count stays
  // at 32.
  wave.QueueOutputBuffer(static_cast<char*>(taken[3]) + 2);  // not the start of a buffer
  EXPECT_EQ(wave.queuedCount, 32);

  // The first buffer comes back first and is the next one handed out.
  void* next = nullptr;
  // The whole ring is queued, so a free buffer can appear only once the device has returned one;
  // the first is due after about a second.
  EXPECT_TRUE(PumpUntil([&] { return (next = wave.GetFreeOutputBuffer()) != nullptr; }, 10000));
  EXPECT_EQ(next, taken[0]);

  // Makes the device give back what it has not played yet. The buffers come back one by one, so
  // the count is waited for rather than read at once.
  wave.ResetOutput();
  EXPECT_TRUE(PumpUntil([&] { return wave.queuedCount == 0; }, 3000));
  wave.Stop();
  EXPECT_FALSE(wave.OutputRunning());
  EXPECT_EQ(wave.thread, nullptr);
  EXPECT_TRUE(audiotest::TakeErrorBoxes().empty());
}

TEST(AudioWave, StopsAndStartsAgainAnyNumberOfTimes) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(wave.Start(0), 1) << i;
    void* data = wave.GetFreeOutputBuffer();
    ASSERT_NE(data, nullptr);
    std::memset(data, 0, wave.outputBufferSize);
    // Queued and not waited for, so Stop has to cope with a buffer that may still be with the
    // device.
    wave.QueueOutputBuffer(data);
    wave.Stop();
    EXPECT_FALSE(wave.OutputRunning());
    // A stopped stream hands out no buffer, which is what lets a producer keep asking across a
    // restart.
    EXPECT_EQ(wave.GetFreeOutputBuffer(), nullptr);
  }
  wave.Stop();  // nothing open: nothing happens
}

TEST(AudioWave, SettersRestartOnlyTheRunningSideTheyAffect) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  wave.SetOutputBufferSize(32000);
  ASSERT_EQ(wave.Start(0), 1);
  std::vector<void*> taken;
  // The full ring is the witness for the checks below: a restart would start with an empty ring
  // and drop queuedCount from 32 to 0.
  QueueWholeRing(wave, taken);

  wave.SetInputDevice(1);  // input not running: stored only
  EXPECT_EQ(wave.inputDevice, 1);
  EXPECT_EQ(wave.queuedCount, 32) << "no restart";
  wave.SetOutputDevice(0);  // the current one
  EXPECT_EQ(wave.queuedCount, 32) << "no restart";

  wave.SetOutputDevice(1);  // restarts: a fresh, empty ring on the device
  EXPECT_EQ(wave.outputDevice, 1);
  EXPECT_TRUE(wave.OutputRunning());
  EXPECT_EQ(wave.queuedCount, 0);
  // Start(0) had set this to 0, so the 1 shows that the restart went through a Start of its own
  // with error boxes on.
  EXPECT_EQ(wave.showErrors, 1) << "a restart shows open failures";
  wave.Stop();
  EXPECT_TRUE(audiotest::TakeErrorBoxes().empty());
}

TEST(AudioWave, DeviceThatDoesNotOpenFailsStartWithItsBox) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  // The setter stores an index beyond the last device without complaint; the failure shows up only
  // in Start.
  wave.SetOutputDevice(static_cast<int>(waveOutGetNumDevs()) + 5);  // no such device
  EXPECT_EQ(wave.Start(1), 0);
  EXPECT_FALSE(wave.OutputRunning());
  EXPECT_EQ(wave.thread, nullptr);
  // TakeErrorBoxes also empties the list, so the check after Start(0) sees that call's boxes
  // alone.
  EXPECT_EQ(audiotest::TakeErrorBoxes(), std::vector<std::string>{"KQ_AudioWave Wave-out Error"});
  wave.Stop();
  EXPECT_EQ(wave.Start(0), 0);
  EXPECT_TRUE(audiotest::TakeErrorBoxes().empty()) << "Start(0) shows no box";
}

TEST(AudioWave, PlayedToneArrivesInTheSoundDevice) {
  const std::string sink = audiotest::WaveOutFile();
  // Empties the file first, so that the bytes counted at the end were written during this test.
  ASSERT_TRUE(ovktest::WriteFileBytes(sink, ""));
  {
    KQ_AudioWave wave(1, 16, 16000, kOutput);
    wave.SetOutputBufferSize(3200);  // 100 ms
    ASSERT_EQ(wave.Start(0), 1);
    int phase = 0;
    // Four buffers of 3200 / 2 = 1600 samples, 0.4 s in all. phase runs on from one buffer to the
    // next, so the sine has no jump at the seams.
    for (int b = 0; b < 4; ++b) {
      auto* samples = static_cast<int16_t*>(wave.GetFreeOutputBuffer());
      ASSERT_NE(samples, nullptr);
      for (uint32_t i = 0; i < wave.outputBufferSize / 2; ++i, ++phase)
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 1000 * phase / 16000.0));
      wave.QueueOutputBuffer(samples);
    }
    // Waits until the device has returned all four buffers; stopping earlier could cut the tone
    // short.
    EXPECT_TRUE(PumpUntil([&] { return wave.queuedCount == 0; }, 10000));
    wave.Stop();
  }
  const std::string played = ovktest::ReadFileBytes(sink);
  size_t loud = 0;
  // Counts bytes that are not zero. A quarter of the file is enough, which leaves room for silence
  // around the tone, and an empty file fails as 0 is not greater than 0.
  for (char c : played) loud += c != 0;
  EXPECT_GT(loud, played.size() / 4) << played.size() << " bytes written";
}

// Producers keep writing while the owner stops and restarts the stream.
TEST(AudioWave, StreamCanBeStoppedUnderARunningProducer) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  // 64 bytes are 2 ms of sound, so the whole ring holds little and buffers change hands often
  // while the stream restarts.
  wave.SetOutputBufferSize(64);
  ASSERT_EQ(wave.Start(0), 1);
  // Shared with the producer thread, hence atomic. done ends it, and resets lets it flush a full
  // ring instead of waiting for the buffers to play.
  std::atomic<bool> done{false}, resets{true};
  std::atomic<int> queued{0};
  std::thread producer([&] {
    while (!done) {
      // Null is the normal answer while the stream is stopped or the ring is full; the producer
      // just tries again.
      if (void* data = wave.GetFreeOutputBuffer()) {
        std::memset(data, 0, 64);
        wave.QueueOutputBytes(data, 64);
        ++queued;
      } else if (resets && wave.queuedCount == static_cast<LONG>(wave.outputBufferCount)) {
        // With every buffer queued there is nothing to hand out. The reset brings them all back at
        // once and keeps the producer busy during the restarts.
        wave.ResetOutput();
      }
      Sleep(0);
    }
  });
  // The sleeps pace the restarts; they wait for nothing.
  for (int i = 0; i < 6; ++i) {
    Sleep(20);
    wave.Stop();
    Sleep(5);
    ASSERT_EQ(wave.Start(0), 1);
  }
  // It plays on: without resets, buffers only come back played, and more
  // than the ring holds are queued.
  resets = false;
  // The limit is twice the ring, 64 buffers. Filling free places accounts for at most 32 more,
  // even after a reset that was already under way, so passing it needs buffers that came back
  // played.
  const int afterRestarts = queued.load();
  EXPECT_TRUE(ovktest::PumpUntil(
      [&] { return queued.load() > afterRestarts + 2 * static_cast<int>(wave.outputBufferCount); }, 15000))
      << "the stream plays after the restarts";
  // The producer has to be joined before wave goes out of scope, as it uses the stream until it
  // sees done.
  done = true;
  producer.join();
  wave.Stop();
  EXPECT_GT(queued.load(), 0);
}

TEST(AudioWave, InputDeliversEachRecordedBufferAndReusesTheRing) {
  struct Recorded {
    int buffers = 0;
    uint32_t bytes = 0;
  } recorded;
  KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kInput);
  wave.SetInputBufferCount(4);
  // 1598 is rounded up to 1600 bytes, and at 32000 bytes per second that is 50 ms.
  wave.SetInputBufferSize(1598);  // 1600: 50 ms
  // Context and callback are set before Start, so they are in place when the first recorded buffer
  // arrives.
  wave.inputContext = &recorded;
  wave.inputCallback = [](void* context, KQ_AudioWave*, void* data, uint32_t bytes) {
    auto* r = static_cast<Recorded*>(context);
    EXPECT_NE(data, nullptr);
    ++r->buffers;
    r->bytes += bytes;
  };
  ASSERT_EQ(wave.Start(0), 1);
  EXPECT_TRUE(wave.InputRunning());
  EXPECT_FALSE(wave.OutputRunning());
  // With 4 buffers in the ring, the ninth delivery means that at least one buffer has been
  // recorded into three times.
  EXPECT_TRUE(PumpUntil([&] { return recorded.buffers >= 9; }, 10000)) << "the 4 buffers go round";
  wave.Stop();
  EXPECT_FALSE(wave.InputRunning());
  // Deliveries hold whole 16-bit samples, so the total is even.
  EXPECT_EQ(recorded.bytes % 2, 0u);
  // Nine buffers were seen but only eight full ones are asked for, since a buffer returned by
  // stopping may be partly filled.
  EXPECT_GE(recorded.bytes, 8u * 1600);
}

TEST(AudioWave, InputAndOutputRunTogetherAndAnOutputDeviceChoiceWaitsForTheNextStart) {
  KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kInput);
  ASSERT_EQ(wave.Start(0), 1);
  // The worker's thread id is the witness for a restart: the same id after SetOutputDevice means
  // the worker was left running.
  const DWORD worker = wave.thread->id;
  wave.SetOutputDevice(1);  // output not running: no restart
  EXPECT_EQ(wave.outputDevice, 1);
  ASSERT_NE(wave.thread, nullptr);
  EXPECT_EQ(wave.thread->id, worker);

  wave.SetMode(KQ_AudioWave::kBoth);  // restarts with both sides
  // The output is waited for because Start may return as soon as the input is open, with the
  // output still to come.
  EXPECT_TRUE(PumpUntil([&] { return wave.OutputRunning(); }, 3000));
  EXPECT_TRUE(wave.InputRunning());
  void* data = wave.GetFreeOutputBuffer();
  ASSERT_NE(data, nullptr);
  std::memset(data, 0, wave.outputBufferSize);
  wave.QueueOutputBuffer(data);
  EXPECT_TRUE(PumpUntil([&] { return wave.queuedCount == 0; }, 5000));
  wave.Stop();
  EXPECT_FALSE(wave.InputRunning());
  EXPECT_FALSE(wave.OutputRunning());
}

TEST(AudioWave, FailedOutputOpenClosesTheOpenInputAgain) {
  KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kBoth);
  wave.SetOutputDevice(static_cast<int>(waveOutGetNumDevs()) + 5);
  wave.Start(1);  // may return 1: it returns once the input is open
  // The output fails on the worker, possibly after Start has returned. stopFlag together with both
  // sides closed shows that the worker has undone the input as well.
  EXPECT_TRUE(PumpUntil([&] { return wave.stopFlag && !wave.InputRunning() && !wave.OutputRunning(); }, 5000));
  // The box is reported separately from the closing, so it gets its own wait. The condition also
  // removes it from the list, and later tests do not find it.
  EXPECT_TRUE(PumpUntil([&] { return !audiotest::TakeErrorBoxes().empty(); }, 2000));
  wave.SetOutputDevice(0);
  // Needs the failed run to have left nothing behind that blocks a new start, such as its stop
  // flag.
  EXPECT_EQ(wave.Start(0), 1) << "the stream starts again after the failure";
  EXPECT_TRUE(PumpUntil([&] { return wave.OutputRunning(); }, 3000));
  wave.Stop();
}

TEST(AudioWave, FormatQueryAsksEachSideThatIsNotOpen) {
  KQ_AudioWave wave(1, 16, 16000, KQ_AudioWave::kBoth);
  // The stream is not started in this test, so neither side is open and both devices are asked.
  EXPECT_EQ(wave.IsFormatSupported(), 1);
  wave.SetOutputDevice(static_cast<int>(waveOutGetNumDevs()) + 5);
  EXPECT_EQ(wave.IsFormatSupported(), 0);
  wave.SetOutputDevice(0);
  wave.SetInputDevice(static_cast<int>(waveInGetNumDevs()) + 5);
  EXPECT_EQ(wave.IsFormatSupported(), 0);
  // The unusable input device stays selected on purpose: the answer turns to 1 because the mode
  // alone leaves the input out.
  wave.SetMode(KQ_AudioWave::kOutput);
  EXPECT_EQ(wave.IsFormatSupported(), 1) << "the input is not asked for an output stream";
}

// --- through a stand-in winmm ----------------------------------------------

class AudioWaveSeam : public testing::Test {
 protected:
  void SetUp() override { FakeWinmm::Reset(); }

  audiotest::InstalledWinmm winmm_{FakeWinmm::Table()};
};

TEST_F(AudioWaveSeam, VirtualCardIsListedWithoutItsSideSuffixAndFlaggedWhenChosen) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  EXPECT_EQ(Names(wave.outputNames),
            (std::vector<std::string>{"Windows default", "Speakers", "Orvantis Virtual Sound Card"}));
  EXPECT_EQ(Names(wave.inputNames),
            (std::vector<std::string>{"Windows default", "Orvantis Virtual Sound Card", "Line"}));
  // List entry 2 is wave-out device 1, because entry 0 is the default. On the input side the card
  // is entry 1, device 0.
  wave.SetOutputDevice(2);
  EXPECT_EQ(wave.outputIsVirtualCard, 1);
  // The flag is worked out again at each choice, so leaving the card clears it.
  wave.SetOutputDevice(1);
  EXPECT_EQ(wave.outputIsVirtualCard, 0);
  wave.SetOutputDevice(9);  // beyond the list: not the card
  EXPECT_EQ(wave.outputIsVirtualCard, 0);
  wave.SetInputDevice(1);
  EXPECT_EQ(wave.inputIsVirtualCard, 1);
}

TEST_F(AudioWaveSeam, VirtualCardOpensWithThePrivateFormat) {
  KQ_AudioWave wave(1, 16, 16000, kOutput);
  wave.SetOutputDevice(2);
  ASSERT_EQ(wave.Start(0), 1);
  wave.Stop();
  wave.SetOutputDevice(1);
  ASSERT_EQ(wave.Start(0), 1);
  wave.Stop();
  ASSERT_EQ(FakeWinmm::opened.size(), 2u);
  // The first open was the card: it has its own format tag and 16 extra bytes after the header.
  // The second, an ordinary device, gets plain PCM with none.
  EXPECT_EQ(FakeWinmm::opened[0].wFormatTag, virtual_card::kStreamTag);
  EXPECT_EQ(FakeWinmm::opened[0].cbSize, 16);
  EXPECT_EQ(FakeWinmm::opened[1].wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(FakeWinmm::opened[1].cbSize, 0);
  // The private tag is used for opening only. The stream's own format stays PCM, so the next
  // device does not inherit the tag.
  EXPECT_EQ(wave.format.header.wFormatTag, WAVE_FORMAT_PCM);
  // Opens the card once more, so that openedExtra is compared after a card open and not after the
  // PCM one.
  wave.SetOutputDevice(2);
  ASSERT_EQ(wave.Start(0), 1);
  wave.Stop();
  EXPECT_EQ(FakeWinmm::openedExtra,
            std::vector<uint8_t>(std::begin(virtual_card::kStreamId), std::end(virtual_card::kStreamId)));
}

// The driver's answer: its text, then rate/channels/bits in the header.
MMRESULT Answer(uint8_t* record, const char* text, uint16_t channels, uint32_t rate, uint16_t bits) {
  namespace vc = virtual_card;
  // record is raw bytes laid out like a WAVEFORMATEX with data behind it: tag at 0, extra size at
  // 16. Copying with memcpy avoids any need for alignment.
  uint16_t tag, extra;
  std::memcpy(&tag, record, 2);
  std::memcpy(&extra, record + 16, 2);
  if (tag != vc::kQueryTag || extra != vc::kQueryExtra ||
      std::memcmp(record + vc::kTextOffset, vc::kRequestText, sizeof vc::kRequestText) != 0 ||
      std::memcmp(record + vc::kRequestBytesOffset, vc::kRequestBytes, 3) != 0)
    return WAVERR_BADFORMAT;
  // The answer takes the place of the request text, so this must come after the comparison above.
  // The + 1 copies the terminating zero too.
  std::memcpy(record + vc::kTextOffset, text, std::strlen(text) + 1);
  // Channels, rate and bits go to their WAVEFORMATEX offsets 2, 4 and 14. Block size and bytes per
  // second are not touched, so the stream has to work them out itself.
  std::memcpy(record + 2, &channels, 2);
  std::memcpy(record + 4, &rate, 4);
  std::memcpy(record + 14, &bits, 2);
  return MMSYSERR_NOERROR;
}

TEST_F(AudioWaveSeam, VirtualCardFormatQueryTakesTheAnsweredFormat) {
  struct Case {
    const char* what;
    int side;
    std::function<MMRESULT(uint8_t*)> answer;
    int result;
    uint16_t channels, bits;
    uint32_t rate;
  };
  // Differs from the stream's own 1 channel, 16 bits, 16000 Hz in all three values, so an answer
  // that was taken over cannot be mistaken for the old format.
  const auto good = [](uint8_t* r) { return Answer(r, virtual_card::kAnswerText, 2, 22050, 8); };
  // Each row gives side, answer, result and the format afterwards. Rows with result 0 must keep 1
  // channel, 16 bits, 16000 Hz. In the last row 6 channels are passed over while the rate of 8000
  // is still taken.
  const Case cases[] = {
      {"output side", 2, good, 1, 2, 8, 22050},
      {"input side", 1, good, 1, 2, 8, 22050},
      {"other side", 3, good, 0, 1, 16, 16000},
      {"wrong answer", 2, [](uint8_t* r) { return Answer(r, "Some other driver", 2, 22050, 8); }, 0, 1, 16, 16000},
      {"tag cleared", 2,
       [&](uint8_t* r) {
         // Text and format are right and the call succeeds; the cleared tag alone has to make the
         // query fail.
         good(r);
         r[0] = r[1] = 0;
         return MMRESULT{MMSYSERR_NOERROR};
       },
       0, 1, 16, 16000},
      {"driver refuses", 2, [](uint8_t*) { return MMRESULT{WAVERR_BADFORMAT}; }, 0, 1, 16, 16000},
      {"odd channels ignored", 2, [](uint8_t* r) { return Answer(r, virtual_card::kAnswerText, 6, 8000, 16); }, 1, 1,
       16, 8000},
  };
  for (const Case& c : cases) {
    FakeWinmm::answer = c.answer;
    // The list is static and grows with each query, so it is emptied to hold this row's devices
    // only.
    FakeWinmm::queryDevices.clear();
    KQ_AudioWave wave(1, 16, 16000, kOutput);
    wave.SetOutputDevice(2);  // the card: wave-out device 1
    wave.SetInputDevice(1);   // the card: wave-in device 0
    EXPECT_EQ(wave.QueryVirtualCardFormat(c.side), c.result) << c.what;
    EXPECT_EQ(wave.format.header.nChannels, c.channels) << c.what;
    EXPECT_EQ(wave.format.header.wBitsPerSample, c.bits) << c.what;
    EXPECT_EQ(wave.format.header.nSamplesPerSec, c.rate) << c.what;
    // Comes to 2 in each row, from 2 * 8 / 8 or 1 * 16 / 8.
    EXPECT_EQ(wave.format.header.nBlockAlign, c.channels * c.bits / 8) << c.what;
    // Both sides ask through wave-in: the card is wave-in device 0 and wave-out device 1.
    const std::vector<UINT> asked = c.side == 1   ? std::vector<UINT>{0}
                                    : c.side == 2 ? std::vector<UINT>{1}
                                                  : std::vector<UINT>{};
    EXPECT_EQ(FakeWinmm::queryDevices, asked) << c.what;
  }
  KQ_AudioWave plain(1, 16, 16000, kOutput);
  plain.SetOutputDevice(1);
  // The driver would answer well, so the 0 can only come from the chosen device not being the
  // card.
  FakeWinmm::answer = good;
  EXPECT_EQ(plain.QueryVirtualCardFormat(2), 0) << "not the card: not asked";
}

// A worker still closing its device after Stop gave up waiting: the
// destructor waits for it instead of freeing what it uses.
TEST_F(AudioWaveSeam, DestructorWaitsForAWorkerThatOutlivedStop) {
  // Allocated by hand so that the test decides when the destructor runs and can check what was
  // done by the time it returns.
  auto* wave = new KQ_AudioWave(1, 16, 16000, kOutput);
  ASSERT_EQ(wave->Start(0), 1);
  // Holds the worker inside the device reset, so that Stop runs out of patience and returns with
  // the thread still there.
  FakeWinmm::holdReset = true;
  wave->Stop();
  // Stop gave up waiting while the worker still resets its device.
  EXPECT_NE(wave->thread, nullptr);
  EXPECT_FALSE(FakeWinmm::resetDone);
  // The reset ends a while after the destructor began: had it not waited,
  // the reset would not be done when it returned.
  std::thread release([] {
    // Has to happen on another thread, as delete blocks this one until the worker is through. The
    // pause gives the destructor time to begin waiting.
    Sleep(200);
    FakeWinmm::holdReset = false;
  });
  delete wave;
  EXPECT_TRUE(FakeWinmm::resetDone);
  release.join();
}

}  // namespace
