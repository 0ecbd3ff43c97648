// Recording and playback on a simulated PCI receiver: what the device's
// blocks put into the files, what playback puts into the device's playback
// ring, and what the device's demodulator makes of the ring again.
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BlockEngine.h"
#include "BlockEngineHost.h"
#include "K751Client.h"
#include "KQ_RiffWaveFile.h"
#include "SimPanelFixture.h"
#include "WaveBytes.h"

namespace simpanel {
namespace {

using namespace wavebytes;

constexpr uint32_t kRingWords = 5 * kIfBlockSamples;

class RecordingOnSim : public SimPanelTest {
 protected:
  DemodPanel* AmPanel() {
    DemodPanel* panel = StartOn(kPci, kStartPci);
    if (!panel) return nullptr;
    panel->ModeButtons[0]->SetDown(1);  // AM
    panel->SetDemodMode(nullptr);
    SetTone(1000);
    return panel;
  }
  // The device's AM signal at the IF centre, modulated by a tone.
  static void SetTone(int32_t hertz) {
    SimSignal am{0, 8000, kSimModAm, 50, 0, hertz, 0};
    SimDemodSignal(kPci, &am);
  }
  void Record(DemodPanel* panel, const std::string& name) {
    std::strcpy(panel->Settings.RecordFileName, files_.file(name).c_str());
    panel->Settings.WriteMode = 0;
    panel->RecordButton->SetDown(1);
    panel->StartRecording(panel->RecordButton);
  }
  void Play(DemodPanel* panel, const std::string& name) {
    std::strcpy(panel->Settings.RecordFileName, files_.file(name).c_str());
    panel->PlayButton->SetDown(1);
    panel->OpenPlayback(panel->PlayButton);
  }
  std::string File(const std::string& name) const { return ovktest::ReadFileBytes(files_.file(name)); }

  ovktest::TempDir files_;
};

std::vector<int16_t> Ring() {
  std::vector<int16_t> ring(kRingWords);
  SimDspPeek(kPci, 0, DspAddrPlaybackRing, reinterpret_cast<uint16_t*>(ring.data()), kRingWords);
  return ring;
}

std::vector<int16_t> Slot(const std::vector<int16_t>& ring, uint32_t slot, uint32_t count = kIfBlockSamples) {
  return {ring.begin() + slot * count, ring.begin() + (slot + 1) * count};
}

std::vector<int16_t> NewestBlock(DemodPanel* panel) {
  std::lock_guard lock(panel->Engine.Lock);
  return {panel->Engine.Snapshot + kSnapshotSamples - kIfBlockSamples, panel->Engine.Snapshot + kSnapshotSamples};
}

std::vector<int16_t> Samples(const std::string& bytes, size_t from = 0) {
  std::vector<int16_t> s((bytes.size() - from) / 2);
  std::memcpy(s.data(), bytes.data() + from, s.size() * 2);
  return s;
}

// The demodulated audio (probe 0x10) of the device's five audio buffers;
// the lower selected probe bit is the first channel of each frame.
std::vector<int16_t> DeviceAudio(uint32_t controlWord) {
  const uint32_t channel = (controlWord & 0x0F) ? 1 : 0;
  std::vector<int16_t> audio;
  for (uint32_t b = 0; b < 5; ++b) {
    int16_t frames[512];
    SimDspPeek(kPci, 0, DspAddrAudioBuffer + 512 * b, reinterpret_cast<uint16_t*>(frames), 512);
    for (uint32_t i = 0; i < 256; ++i) audio.push_back(frames[2 * i + channel]);
  }
  return audio;
}

TEST_F(RecordingOnSim, IfRoundTripThroughThePlaybackRing) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  Record(panel, "rt.if.wav");
  ASSERT_TRUE(panel->RecordButton->down);
  ASSERT_TRUE(panel->IfButton->down);
  std::vector<int16_t> produced;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(PciSteps(1));
    const std::vector<int16_t> block = NewestBlock(panel);
    produced.insert(produced.end(), block.begin(), block.end());
  }
  panel->StopRecording(panel->StopButton);
  const std::string file = File("rt.if.wav");
  ASSERT_EQ(file.size(), 46u + 8 * 1536);
  EXPECT_EQ(file.substr(0, 46), Riff(Pcm16(1, 48000, std::string(8 * 1536, '\0'))).substr(0, 46))
      << "RIFF and data sizes complete after the stop, 48,000 Hz mono 16-bit";
  EXPECT_EQ(Samples(file, 46), produced) << "the device's IF blocks";
  EXPECT_GT(Rms(produced.data(), produced.size()), 1000);

  // Played back while the device's own signal carries another tone.
  SetTone(3000);
  const size_t commands = host_.Count(QLX_CMD_RECORDING);
  Play(panel, "rt.if.wav");
  ASSERT_TRUE(panel->PlayButton->down);
  ASSERT_TRUE(PciSteps(1));
  const uint16_t control = Peek(kPci, DspAddrControl);
  EXPECT_EQ(control & 0xA000, 0xA000) << "IF from the ring, the filters restarted";
  // Cleared here, the restart must not come again.
  const uint16_t withoutRestart = control & ~0x2000;
  SimDspPoke(kPci, 0, DspAddrControl, &withoutRestart, 1);
  ASSERT_TRUE(PciSteps(2));
  EXPECT_EQ(Peek(kPci, DspAddrControl) & 0xA000, 0x8000) << "the restart went out once";
  const std::vector<int16_t> ring = Ring();
  const std::vector<int16_t> first(produced.begin(), produced.begin() + 768);
  EXPECT_EQ(Slot(ring, 0), first) << "the first block twice";
  EXPECT_EQ(Slot(ring, 1), first);
  EXPECT_EQ(Slot(ring, 2), std::vector<int16_t>(produced.begin() + 768, produced.begin() + 1536));
  EXPECT_EQ(Slot(ring, 3), std::vector<int16_t>(produced.begin() + 1536, produced.begin() + 2304));

  // With Loop: the block that meets the end reaches no slot, the next one
  // starts from the beginning again.
  panel->LoopButton->SetDown(1);
  panel->PublishTransport();  // as a click on the panel does
  ASSERT_TRUE(PciSteps(5));   // blocks 3 .. 7
  const int32_t atEnd = panel->Engine.PlaybackRingPos;
  ASSERT_TRUE(PciSteps(1));
  EXPECT_EQ(panel->Engine.PlaybackRingPos, atEnd);
  ASSERT_TRUE(PciSteps(1));
  EXPECT_EQ(Slot(Ring(), static_cast<uint32_t>(atEnd) / 768), first);
  // The device demodulates the ring: the recorded 1 kHz tone, not its own.
  panel->Engine.SetDspControlWord(0x10);
  ASSERT_TRUE(PciSteps(6));
  const std::vector<int16_t> audio = DeviceAudio(panel->Engine.ControlWord);
  EXPECT_NEAR(ToneFrequency(audio.data(), audio.size(), 16000), 1000, 30);

  // Without Loop the playback ends on the panel's thread, and the host is
  // not told.
  panel->LoopButton->SetDown(0);
  panel->PublishTransport();  // as a click on the panel does
  ASSERT_TRUE(PciSteps(10));
  ASSERT_TRUE(ovktest::PumpUntil([&] { return !panel->PlayButton->down; }, kPatienceMs));
  EXPECT_EQ(panel->Engine.WaveFile, nullptr);
  EXPECT_FALSE(Peek(kPci, DspAddrControl) & 0xC000);
  EXPECT_EQ(host_.Count(QLX_CMD_RECORDING), commands);
}

// The test generator feeds the playback ring itself: while it is on, a
// playback writes the ring no second time per block and does not read on,
// and a recording takes nothing.
TEST_F(RecordingOnSim, GeneratorTakesThePlaceOfPlaybackAndRecording) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  Record(panel, "gen.if.wav");
  ASSERT_TRUE(panel->IfButton->down);
  ASSERT_TRUE(PciSteps(8));
  panel->StopRecording(panel->StopButton);
  Play(panel, "gen.if.wav");
  ASSERT_TRUE(panel->PlayButton->down);
  ASSERT_TRUE(PciSteps(3));
  const uint32_t read = panel->Engine.WaveFile->DataPosition;
  const uint32_t slot = panel->Engine.PlaybackRingPos;
  panel->Engine.Generator.Write({true, 1000.0, -6.0});
  for (uint32_t block = 1; block <= 2; ++block) {
    ASSERT_TRUE(PciSteps(1));
    EXPECT_EQ(panel->Engine.PlaybackRingPos, (slot + block * kIfBlockSamples) % kRingWords) << "one slot per block";
    EXPECT_EQ(panel->Engine.WaveFile->DataPosition, read) << "the file is not read meanwhile";
  }
  panel->Engine.Generator.Write({false, 1000.0, -6.0});
  ASSERT_TRUE(PciSteps(1));
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, read + 1536) << "the playback goes on where it was";
  panel->StopRecording(panel->StopButton);

  Record(panel, "tone.if.wav");
  ASSERT_TRUE(panel->RecordButton->down);
  panel->Engine.Generator.Write({true, 1000.0, -6.0});
  ASSERT_TRUE(PciSteps(3));
  panel->Engine.Generator.Write({false, 1000.0, -6.0});
  panel->StopRecording(panel->StopButton);
  EXPECT_EQ(File("tone.if.wav").size(), 46u) << "the generator's blocks are not recorded";
}

// The block thread follows the transport state the panel's thread
// published, not the buttons: a pause published alone (the Pause button
// left up) keeps the blocks out of the recording.
TEST_F(RecordingOnSim, BlocksFollowThePublishedTransportStateNotTheButtons) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  Record(panel, "published.if.wav");
  ASSERT_TRUE(panel->RecordButton->down);
  ASSERT_TRUE(PciSteps(2));
  const uint32_t recording = panel->TransportBits.load();
  ASSERT_TRUE(recording & transport::kRecord);
  panel->TransportBits.store(recording | transport::kPause);
  ASSERT_TRUE(PciSteps(3));
  panel->TransportBits.store(recording);
  ASSERT_TRUE(PciSteps(1));
  EXPECT_FALSE(panel->PauseButton->down);
  panel->StopRecording(panel->StopButton);
  EXPECT_EQ(File("published.if.wav").size(), 46u + 3 * 1536) << "the paused blocks were not written";
}

TEST_F(RecordingOnSim, AmAudioRecordingHoldsTheToneAndPlaysItBack) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  Record(panel, "am.wav");
  ASSERT_TRUE(panel->RecordButton->down);
  EXPECT_TRUE(panel->Engine.ControlWord & 0x10) << "the audio probe selected";
  ASSERT_TRUE(PciSteps(30));
  panel->StopRecording(panel->StopButton);
  {
    KQ_RiffWaveFile f(files_.file("am.wav").c_str(), 0, 0);
    EXPECT_EQ(f.SampleRate, 16000u);
    EXPECT_EQ(f.Channels, 1u);
    EXPECT_EQ(f.DataSize, 30u * 512);
  }
  const std::vector<int16_t> recorded = Samples(File("am.wav"), 46);
  EXPECT_NEAR(ToneFrequency(recorded.data(), recorded.size(), 16000), 1000, 20);
  EXPECT_GT(Peak(recorded.data(), recorded.size()), 100);

  SetTone(3000);
  const uint16_t volume = Peek(kPci, DspAddrVolume);
  panel->LoopButton->SetDown(1);
  panel->PublishTransport();  // as a click on the panel does
  Play(panel, "am.wav");
  ASSERT_TRUE(panel->PlayButton->down);
  EXPECT_NEAR(Peek(kPci, DspAddrVolume), volume / 2, 1) << "halved for audio playback in AM";
  ASSERT_TRUE(PciSteps(12));
  EXPECT_TRUE(Peek(kPci, DspAddrControl) & 0x4000) << "audio from the ring";
  EXPECT_FALSE(Peek(kPci, DspAddrControl) & 0x8000);
  const std::vector<int16_t> audio = DeviceAudio(panel->Engine.ControlWord);
  EXPECT_NEAR(ToneFrequency(audio.data(), audio.size(), 16000), 1000, 30);
  panel->StopRecording(panel->StopButton);
  EXPECT_EQ(Peek(kPci, DspAddrVolume), volume);
}

// Power of a real block at frequency f (Hz) at 48 kHz.
double PowerAt(const int16_t* x, size_t n, double f) {
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * f * static_cast<double>(i) / 48000.0;
    re += x[i] * std::cos(a);
    im -= x[i] * std::sin(a);
  }
  return re * re + im * im;
}

TEST_F(RecordingOnSim, SixtyFourKilohertzFileReachesTheRingAtTwelveKilohertz) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  std::string tone(2 * 1024 * 20, '\0');
  for (size_t i = 0; i < tone.size() / 2; ++i) {
    const auto v = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 16000.0 * i / 64000.0));
    std::memcpy(tone.data() + 2 * i, &v, 2);
  }
  ASSERT_TRUE(ovktest::WriteFileBytes(files_.file("wide.if.wav"), Riff(Pcm16(1, 64000, tone))));
  Play(panel, "wide.if.wav");
  ASSERT_TRUE(panel->PlayButton->down);
  ASSERT_TRUE(PciSteps(4));
  EXPECT_EQ(panel->Engine.WaveFile->DataPosition, 4u * 2048) << "1,024 samples read per block";
  EXPECT_EQ(panel->Engine.PlaybackRingPos, 0) << "five ring writes of 768 samples";
  const std::vector<int16_t> slot = Slot(Ring(), 4);
  double best = 0, bestF = 0;
  for (double f = 0; f < 24000; f += 62.5) {
    const double p = PowerAt(slot.data(), slot.size(), f);
    if (p > best) best = p, bestF = f;
  }
  EXPECT_EQ(bestF, 12000.0) << "16 kHz arrives at 12 kHz";
  panel->StopRecording(nullptr);
}

// The DSP input's restart flag is raised, written and taken under the
// engine's lock by the panel's thread too: a block that holds the lock never
// sees a raise it could take before the panel's own write, nor a clear that
// takes back one of its own. The panel's restarts are made here while
// another thread (in a block's place) holds the lock and watches the flag.
TEST_F(RecordingOnSim, PanelRestartsTheDspInputOnlyUnderTheLock) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(PciSteps(2));
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 1);
  ASSERT_TRUE(PciSteps(1));
  const std::pair<const char*, std::function<void()>> restarts[] = {
      {"a frequency while scanning", [&] { Notify(panel, QLX_NOTIFY_FREQUENCY, 7100000); }},
      {"the end of the scan", [&] { Notify(panel, QLX_NOTIFY_SCAN_MODE, 0); }},
  };
  for (const auto& [what, restart] : restarts) {
    ASSERT_TRUE(PciSteps(1)) << what;
    ASSERT_EQ(panel->Engine.FilterUpdatePending.load(), 0) << what;
    std::atomic<bool> holding{false}, seen{false};
    std::thread block([&] {
      std::lock_guard lock(panel->Engine.Lock);
      holding = true;
      // Long enough for the panel's thread to get to its restart.
      for (int i = 0; i < 300 && !seen; ++i) {
        if (panel->Engine.FilterUpdatePending.load()) seen = true;
        Sleep(1);
      }
    });
    while (!holding) Sleep(1);
    restart();
    block.join();
    EXPECT_FALSE(seen) << what << ": raised while a block held the lock";
  }
}

// A playback that opens resets the ring position while a block may be
// writing the ring: the block moves the position on only from where it
// wrote, so the reset is kept. The DSP write of the ring stands for the
// moment between the block's read of the position and its move.
decltype(&dspWrite) realDspWrite = nullptr;
std::atomic<DemodPanel*> resetDuringWrite{nullptr};

uint32_t __stdcall RingWriteWithAReset(int handle, uint32_t mask, uint32_t mask2, uint32_t address,
                                       const uint16_t* words, uint32_t count) {
  if (address >= DspAddrPlaybackRing && address < DspAddrPlaybackRing + kRingWords)
    if (DemodPanel* panel = resetDuringWrite.exchange(nullptr)) panel->Engine.PlaybackRingPos = 0;
  return realDspWrite(handle, mask, mask2, address, words, count);
}

TEST_F(RecordingOnSim, RingPositionResetWhileABlockWritesTheRingIsKept) {
  DemodPanel* panel = AmPanel();
  ASSERT_NE(panel, nullptr);
  Record(panel, "reset.if.wav");
  ASSERT_TRUE(PciSteps(6));
  panel->StopRecording(panel->StopButton);
  Play(panel, "reset.if.wav");
  ASSERT_TRUE(PciSteps(2));
  ASSERT_NE(panel->Engine.PlaybackRingPos.load(), 0u) << "the ring moved on";
  realDspWrite = panel->ApiClient.dsp.dspWrite;
  panel->ApiClient.dsp.dspWrite = &RingWriteWithAReset;
  resetDuringWrite = panel;
  ASSERT_TRUE(PciSteps(1));
  EXPECT_EQ(resetDuringWrite.load(), nullptr) << "the block wrote the ring";
  EXPECT_EQ(panel->Engine.PlaybackRingPos.load(), 0u) << "the reset was kept";
  panel->ApiClient.dsp.dspWrite = realDspWrite;
  panel->StopRecording(panel->StopButton);
}

// A block's file and the mode it is used in belong together: the panel's
// thread hands a file over with its mode under the engine's lock, and a
// block reads both there. This host lets the panel's thread stop the
// recording and start a playback right after a block asked for the mode,
// as a user's Stop then Play can: read outside the lock, that mode
// (recording) would go with the new file (the one played) and the block
// would write into the user's file.
class StopThenPlayHost : public BlockEngineHost {
 public:
  uint32_t Transport() override {
    const uint32_t seen = bits.load();
    if (KQ_RiffWaveFile* next = std::exchange(nextFile, nullptr)) {
      panelSide = std::thread([this, next] {
        std::lock_guard lock(engine->Lock);
        bits = transport::kPlay | transport::kIf;
        stopped = std::exchange(engine->WaveFile, next);
        SetEvent(handedOver);
      });
      // Let the panel's thread in wherever it can come in: at once unless
      // the block holds the lock.
      WaitForSingleObject(handedOver, 300);
    }
    return seen;
  }
  int32_t SendToHost(int32_t, uint32_t, int32_t, void*) override { return 0; }
  bool PostBlockMessage(WPARAM) override { return true; }
  void RunBlockMessage(WPARAM) override {}
  bool IfDisplayBehind() override { return false; }
  bool StudyWindowOpen() const override { return false; }
  bool TestWindowOpen() const override { return false; }
  void StopEndedFile() override {}

  BlockEngine* engine = nullptr;
  std::atomic<uint32_t> bits{transport::kRecord | transport::kIf};
  KQ_RiffWaveFile* nextFile = nullptr;
  KQ_RiffWaveFile* stopped = nullptr;
  std::thread panelSide;
  HANDLE handedOver = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

TEST(RecordPlayBlock, TakesTheFileWithTheModeItWasHandedOverWith) {
  constexpr uint32_t kWindow = 196608;
  ovktest::TempDir files;
  const std::string playedPath = files.file("played.if.wav"), recordedPath = files.file("new.if.wav");
  {
    KQ_RiffWaveFile played(playedPath.c_str(), 1, kWindow);
    ASSERT_TRUE(played.StartPcmSegment(48000, 16, 1));
    const std::vector<int16_t> block(kIfBlockSamples, 1234);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(played.Write(block.data(), kIfBlockSamples * 2));
  }
  const std::string playedBytes = ovktest::ReadFileBytes(playedPath);
  StopThenPlayHost host;
  K751Client api;
  BlockEngine engine(host, api);
  host.engine = &engine;
  auto* recording = new KQ_RiffWaveFile(recordedPath.c_str(), 1, kWindow);
  ASSERT_TRUE(recording->StartPcmSegment(48000, 16, 1));
  engine.WaveFile = recording;
  host.nextFile = new KQ_RiffWaveFile(playedPath.c_str(), 0, kWindow);
  std::vector<int16_t> ifBlock(kIfBlockSamples, -777);
  engine.RecordPlayBlock(ifBlock.data(), nullptr);
  host.panelSide.join();
  EXPECT_EQ(host.stopped, recording) << "the recording was stopped after the block";
  delete host.stopped;
  delete std::exchange(engine.WaveFile, nullptr);
  CloseHandle(host.handedOver);
  EXPECT_EQ(ovktest::ReadFileBytes(playedPath), playedBytes) << "nothing was written into the played file";
  EXPECT_EQ(ovktest::ReadFileBytes(recordedPath).size(), 46u + kIfBlockSamples * 2)
      << "the block went to the recording";
}

}  // namespace
}  // namespace simpanel
