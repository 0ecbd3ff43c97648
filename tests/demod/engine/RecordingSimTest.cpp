// Recording and playback on a simulated PCI receiver: what the device's
// blocks put into the files, what playback puts into the device's playback
// ring, and what the device's demodulator makes of the ring again.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace simpanel
