// The block engine on a simulated PCI receiver: the program boot, the
// mailbox hand-shake, power off and on, the measurements, the probe buffers
// and the secondary output.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "AudioTestSupport.h"
#include "KQ_AudioWave.h"
#include "KQ_CheckBox.h"
#include "KQ_DeviceComboBoxes.h"
#include "SecondaryOutput.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"
#include "SimPanelFixture.h"
#include "TempDir.h"
#include "k7dspmap.h"
#include "k7ioctl.h"

namespace simpanel {
namespace {

using BlockEngine = SimPanelTest;

// The newest IF block the panel kept.
std::vector<int16_t> NewestBlock(DemodPanel* panel) {
  std::lock_guard lock(panel->Engine.Lock);
  return {panel->Engine.Snapshot + kSnapshotSamples - kIfBlockSamples, panel->Engine.Snapshot + kSnapshotSamples};
}

std::vector<int16_t> Filled(int16_t value, size_t n) { return std::vector<int16_t>(n, value); }

TEST_F(BlockEngine, PciStartBootsTheProgramWritesTheWordsAndAcknowledgesEveryBlock) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->StreamsOpen, 1);
  EXPECT_EQ(SimDspProgram(kPci), kDspProgramDemodPci);
  // RefreshControls' words reached the program.
  EXPECT_EQ(Peek(kPci, DspAddrDemodKind), panel->DemodKind);
  EXPECT_EQ(Peek(kPci, DspAddrControl), panel->Engine.ControlWord);
  EXPECT_TRUE(panel->Engine.ControlWord & 0x1000) << "PCI receivers never synchronise";
  EXPECT_EQ(Peek(kPci, DspAddrBlockSize), 3072);
  EXPECT_NE(Peek(kPci, DspAddrVolume), 0);

  const std::vector<int16_t> ifs = Filled(77, 768);
  SimDemodScript(kPci, ifs.data(), nullptr, nullptr);
  ASSERT_TRUE(PciSteps(60)) << "a block was not acknowledged";
  EXPECT_EQ(NewestBlock(panel), ifs);
  // The refresh's filter designs went to the second banks with the first block.
  EXPECT_EQ(Peek(kPci, DspAddrIfFirBank), DspAddrIfCoefficients[1]);
  EXPECT_EQ(Peek(kPci, DspAddrAudioFirBank), DspAddrAudioCoefficients[1]);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return panel->Engine.PostState.load() == 0; }, kPatienceMs))
      << "the message was handled";
  EXPECT_GT(host_.Count(QLX_CMD_AUDIO_SPECTRUM), 5u);
}

TEST_F(BlockEngine, MailboxOutsideOneToFiveIsOnlyAcknowledged) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(PciSteps(2));
  const std::vector<int16_t> before = NewestBlock(panel);
  const std::vector<int16_t> marked = Filled(1234, 768);
  for (uint32_t b = 1; b <= 5; ++b)
    SimDspPoke(kPci, 0, DspAddrIfBuffer + 768 * b, reinterpret_cast<const uint16_t*>(marked.data()), 768);
  for (uint16_t mailbox : {uint16_t{0}, uint16_t{6}}) {
    SimDspPoke(kPci, 0, DspAddrMailbox, &mailbox, 1);
    SimDspInterrupt(kPci, 0);
    // The acknowledgement is the block thread's last act for the block.
    ASSERT_TRUE(ovktest::PumpUntil([] { return Peek(kPci, DspAddrMailbox) == 0; }, kPatienceMs)) << mailbox;
    EXPECT_EQ(NewestBlock(panel), before) << mailbox;
  }
}

TEST_F(BlockEngine, PowerOffDropsBlocksAndPowerOnWaitsForLockAndNotBusy) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(PciSteps(2));
  Notify(panel, QLX_NOTIFY_POWER, 0);
  EXPECT_FALSE(IsWindowEnabled(panel->handle));
  const std::vector<int16_t> before = NewestBlock(panel);
  const std::vector<int16_t> ifs = Filled(555, 768);
  SimDemodScript(kPci, ifs.data(), nullptr, nullptr);
  ASSERT_TRUE(PciSteps(5)) << "dropped blocks are acknowledged";
  EXPECT_EQ(NewestBlock(panel), before);

  SimRegs(kPci)->busy = 1;
  Notify(panel, QLX_NOTIFY_POWER, 1);
  EXPECT_EQ(panel->Engine.PowerOnPending, 1);
  ASSERT_TRUE(PciSteps(5));
  // The windows are enabled by the blocks' message: once none is
  // outstanding, whatever the blocks asked for has been done.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return panel->Engine.PostState.load() == 0; }, kPatienceMs));
  EXPECT_FALSE(IsWindowEnabled(panel->handle)) << "not before the receiver is idle";
  EXPECT_EQ(panel->Engine.PowerOnPending, 1);

  SimRegs(kPci)->busy = 0;
  ASSERT_TRUE(PciSteps(5));
  EXPECT_EQ(panel->Engine.PowerOnPending, 0);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return IsWindowEnabled(panel->handle) != FALSE; }, kPatienceMs));
  EXPECT_NE(Peek(kPci, DspAddrVolume), 0);
}

// Another demodulator's stop reaches a panel that is closing (its close
// message not yet handled): the panel does not take the receiver back.
TEST_F(BlockEngine, ClosingPanelIgnoresAnotherDemodulatorsStop) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  Notify(panel, QLX_NOTIFY_CLOSE, 0);
  ASSERT_EQ(InstanceCount, 1) << "listed until its close message is handled";
  const size_t published = host_.Count(QLX_CMD_SET_CAPABILITIES);
  SimClearLog();
  char other[] = "Another Demodulator";
  qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_PLUGIN_STOPPED, 0x400, sizeof other, other);
  EXPECT_EQ(SimCalls(IOCTL_K7_DSP_OPEN), 0);
  EXPECT_EQ(SimCalls(IOCTL_K7_DSP_RESET), 0);
  EXPECT_EQ(panel->StreamsOpen, 0);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), published) << "no modes from a closing panel";
  EXPECT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, kPatienceMs));
}

TEST_F(BlockEngine, MeasurementsDecodeAndTheAfcHoldsTheEstimate) {
  host_.answers[QLX_GET_AFC] = 1;
  host_.answers[QLX_GET_FREQUENCY] = 7000000;
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  // 819,200 / 65,536 = 12.5 Hz; deviation extremes -2000 and 4000 (x 0.244).
  const uint16_t words[6] = {1000, 3000, 0x8000, 0x000C, static_cast<uint16_t>(-2000), 4000};
  SimDemodScript(kPci, nullptr, nullptr, words);
  // The estimate is held for the first 125 blocks after the start.
  for (int i = 0; i < 125; ++i) {
    ASSERT_TRUE(PciSteps(1));
    ovktest::PumpFor(0);
  }
  EXPECT_EQ(host_.Count(QLX_CMD_POST_FREQUENCY), 0u);
  EXPECT_FLOAT_EQ(panel->Engine.AmDepth, 50.0f);
  ASSERT_TRUE(PciSteps(1));
  ASSERT_TRUE(ovktest::PumpUntil([&] { return host_.Count(QLX_CMD_POST_FREQUENCY) == 1; }, kPatienceMs));
  EXPECT_EQ(host_.Last(QLX_CMD_POST_FREQUENCY)->value, 6999987u);
  // The block that took the estimate: 976 - 12.5 beats 12.5 + 488.
  EXPECT_EQ(panel->Engine.FmDeviation, 963);
  // The AFC cleared the estimate: the next block holds 0, and 976 - 0
  // beats 0 + 488.
  ASSERT_TRUE(PciSteps(1));
  EXPECT_EQ(panel->Engine.FmDeviation, 976);
  // Held again for 125 blocks: no second correction meanwhile.
  for (int i = 0; i < 119; ++i) {
    ASSERT_TRUE(PciSteps(1));
    ovktest::PumpFor(0);
  }
  EXPECT_EQ(host_.Count(QLX_CMD_POST_FREQUENCY), 1u);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(PciSteps(1));
    ovktest::PumpFor(0);
  }
  EXPECT_TRUE(ovktest::PumpUntil([&] { return host_.Count(QLX_CMD_POST_FREQUENCY) == 2; }, kPatienceMs));
}

// The library's read of the measurement words, cut to shortWords words
// when that is not negative (the library itself always hands over the
// whole count, so a short read is made on its way to the panel).
decltype(&::dspRead) realDspRead = nullptr;
std::atomic<int> shortWords{-1};

uint32_t __stdcall ShortMeasurementRead(int handle, uint32_t mask, uint32_t mask2, uint32_t address, uint16_t* words,
                                        uint32_t count) {
  const int limit = shortWords.load();
  if (address != DspAddrMeasurements || limit < 0 || static_cast<uint32_t>(limit) >= count)
    return realDspRead(handle, mask, mask2, address, words, count);
  return limit ? realDspRead(handle, mask, mask2, address, words, static_cast<uint32_t>(limit)) : 0;
}

TEST_F(BlockEngine, ShortMeasurementReadChangesNothing) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  realDspRead = panel->ApiClient.dsp.dspRead;
  panel->ApiClient.dsp.dspRead = &ShortMeasurementRead;
  {
    std::lock_guard lock(panel->Engine.Lock);
    panel->Engine.FreqErrorCountdown = 0;
  }
  const uint16_t first[6] = {1000, 3000, 0x8000, 0x000C, static_cast<uint16_t>(-2000), 4000};
  SimDemodScript(kPci, nullptr, nullptr, first);
  ASSERT_TRUE(PciSteps(2));
  ASSERT_FLOAT_EQ(panel->Engine.AmDepth, 50.0f);
  ASSERT_FLOAT_EQ(panel->Engine.FrequencyError, 12.5f);
  const int32_t deviation = panel->Engine.FmDeviation;

  // Other words whose first ones would arrive: 3000/1000 and 24 Hz.
  const uint16_t second[6] = {3000, 1000, 0, 0x0018, static_cast<uint16_t>(-4000), 8000};
  SimDemodScript(kPci, nullptr, nullptr, second);
  for (int words : {0, 2, 4, 5}) {
    shortWords = words;
    ASSERT_TRUE(PciSteps(3)) << words;
    std::lock_guard lock(panel->Engine.Lock);
    EXPECT_FLOAT_EQ(panel->Engine.AmDepth, 50.0f) << words << " words";
    EXPECT_FLOAT_EQ(panel->Engine.FrequencyError, 12.5f) << words << " words";
    EXPECT_EQ(panel->Engine.FmDeviation, deviation) << words << " words";
  }
  // The whole read takes the new words.
  shortWords = -1;
  ASSERT_TRUE(PciSteps(2));
  EXPECT_FLOAT_EQ(panel->Engine.AmDepth, -50.0f);
  EXPECT_FLOAT_EQ(panel->Engine.FrequencyError, 24.0f);
  panel->ApiClient.dsp.dspRead = realDspRead;
}

// The library's DSP writes, counting those made while the panel's Scanning
// field, which every block reads, is set.
decltype(&::dspWrite) realDspWrite = nullptr;
std::atomic<DemodPanel*> scanWatched{nullptr};
std::atomic<int> writesWhileScanning{0}, watchedWrites{0};

uint32_t __stdcall ScanWatchingWrite(int handle, uint32_t mask, uint32_t mask2, uint32_t address, const uint16_t* words,
                                     uint32_t count) {
  if (DemodPanel* panel = scanWatched.load()) {
    ++watchedWrites;
    if (panel->Scanning) ++writesWhileScanning;
  }
  return realDspWrite(handle, mask, mask2, address, words, count);
}

// Leaving a scan starts a running recording again (an ISB recording writes
// its probe selection as it starts); the blocks, which are dropped while
// Scanning is set, never see it set during that restart.
TEST_F(BlockEngine, LeavingAScanRestartsTheRecordingWithoutAScanningBlockSide) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  panel->ModeButtons[5]->SetDown(1);  // ISB
  panel->SetDemodMode(nullptr);
  ovktest::TempDir files;
  std::strcpy(panel->Settings.RecordFileName, files.file("isb.wav").c_str());
  panel->Settings.WriteMode = 0;
  panel->RecordButton->SetDown(1);
  panel->StartRecording(panel->RecordButton);
  ASSERT_NE(panel->Engine.WaveFile, nullptr);
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 1);
  realDspWrite = panel->ApiClient.dsp.dspWrite;
  panel->ApiClient.dsp.dspWrite = &ScanWatchingWrite;
  scanWatched = panel;
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 0);
  scanWatched = nullptr;
  panel->ApiClient.dsp.dspWrite = realDspWrite;
  EXPECT_GT(watchedWrites.load(), 0);
  EXPECT_EQ(writesWhileScanning.load(), 0) << "the block side saw Scanning set after the scan";
  EXPECT_NE(panel->Engine.WaveFile, nullptr) << "the recording runs again";
  EXPECT_TRUE(panel->RecordButton->down);
  ASSERT_TRUE(PciSteps(3));
  panel->StopRecording(panel->StopButton);
}

TEST_F(BlockEngine, FmNoiseReadOutShowsTheProgramsNoiseWord) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  panel->ModeButtons[7]->SetDown(1);  // FM
  panel->SetDemodMode(nullptr);
  for (int32_t noise : {810, 8100}) {
    SimSignal signal{0, 1000, kSimModNone, 0, 0, 0, noise};
    SimDemodSignal(kPci, &signal);
    ASSERT_TRUE(PciSteps(8));
    ASSERT_TRUE(ovktest::PumpUntil([&] { return panel->NoiseEdit->value == noise / 81; }, kPatienceMs)) << noise;
  }
}

// Probe buffers filled from the DSP's audio buffer for a selection: the
// program sends the audio as probe 0x10 and 100 x (bit + 1) for the others.
TEST_F(BlockEngine, PciProbeSelectionsFillTheirBuffers) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  SimSignal signal{1000, 8000, kSimModAm, 50, 0, 1000, 0};
  SimDemodSignal(kPci, &signal);
  panel->RecordButton->SetDown(1);  // an audio recording wants probe 0x10
  panel->PublishTransport();        // as a click on the panel does
  struct Case {
    uint32_t selection;
    int first, second;
  };
  for (const Case& c : {Case{0x0C, 2, 3}, Case{0x30, 4, 5}, Case{0x50, 4, 6}}) {
    for (auto& buffer : panel->Engine.ProbeBuffers) std::fill(buffer.begin(), buffer.end(), int16_t{-1});
    panel->Engine.SetDspControlWord(c.selection);
    ASSERT_TRUE(PciSteps(4));
    std::lock_guard lock(panel->Engine.Lock);
    for (int bit = 0; bit < 8; ++bit) {
      const std::vector<int16_t>& buffer = panel->Engine.ProbeBuffers[bit];
      const int16_t newest = buffer.back();
      if (bit == c.first || bit == c.second) {
        if (bit == 4) EXPECT_GT(Rms(buffer.data() + buffer.size() - 256, 256), 100) << c.selection;
        else EXPECT_EQ(newest, 100 * (bit + 1)) << c.selection;
      } else {
        EXPECT_EQ(newest, -1) << "bit " << bit << " selection " << c.selection;
      }
    }
  }
  panel->RecordButton->SetDown(0);
}

// The panel pairs a single probe with its neighbour, but a control word may
// still carry one probe bit (the DSP then sends nothing useful in the second
// channel): that channel goes to no probe buffer.
TEST_F(BlockEngine, PciProbeChannelWithoutASelectedBitIsDropped) {
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  SimSignal signal{1000, 8000, kSimModAm, 50, 0, 1000, 0};
  SimDemodSignal(kPci, &signal);
  panel->RecordButton->SetDown(1);  // an audio recording wants the probes
  panel->PublishTransport();        // as a click on the panel does
  {
    std::lock_guard lock(panel->Engine.Lock);
    for (auto& buffer : panel->Engine.ProbeBuffers) std::fill(buffer.begin(), buffer.end(), int16_t{-1});
    panel->Engine.ControlWord = (panel->Engine.ControlWord & ~0xFFu) | 0x04;
    panel->WriteDspWord(DspAddrControl, static_cast<int32_t>(panel->Engine.ControlWord));
  }
  ASSERT_TRUE(PciSteps(4));
  std::lock_guard lock(panel->Engine.Lock);
  EXPECT_EQ(panel->Engine.ProbeBuffers[2].back(), 300) << "the first channel";
  for (int bit = 0; bit < 8; ++bit) {
    if (bit == 2) continue;
    const std::vector<int16_t>& buffer = panel->Engine.ProbeBuffers[bit];
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int16_t v) { return v == -1; })) << "bit " << bit;
  }
  panel->RecordButton->SetDown(0);
}

// The secondary output's choice as the setup dialog's boxes make it.
void ChooseSecondary(DemodPanel* panel, int32_t choice) {
  panel->SetupWindow->secondaryIfBox->SetChecked(choice == 1);
  panel->SetupWindow->secondaryAudioBox->SetChecked(choice == 2);
  panel->SetupWindow->ApplySecondaryOutput(nullptr);
}

// Runs PCI blocks and returns the 16-bit samples the sound card wrote
// meanwhile (every channels-th one), without the first quarter.
std::vector<int16_t> PlayPci(DemodPanel* panel, int blocks, uint32_t channels) {
  const std::string sink = audiotest::WaveOutFile();
  const size_t from = ovktest::ReadFileBytes(sink).size();
  for (int i = 0; i < blocks; ++i)
    if (!SimDemodStep(kPci, kPatienceMs)) return {};
  // Every buffer back from the card, and the file (written behind the card)
  // holding the blocks' bytes at the stream's rate; a block or two the card
  // was too busy for are spared.
  const WAVEFORMATEX& f = panel->Engine.SecondaryAudio->format.header;
  const size_t expected = static_cast<size_t>(blocks - 2) * f.nSamplesPerSec * 16 / 1000 * f.nBlockAlign;
  const bool played = ovktest::PumpUntil(
      [&] {
        return panel->Engine.SecondaryAudio->queuedCount == 0 && ovktest::ReadFileBytes(sink).size() >= from + expected;
      },
      kPatienceMs);
  if (!played) return {};
  const std::string bytes = ovktest::ReadFileBytes(sink);
  std::vector<int16_t> samples;
  for (size_t at = from; at + 2 * channels <= bytes.size(); at += 2 * channels) {
    int16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    samples.push_back(v);
  }
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 4));
  return samples;
}

TEST_F(BlockEngine, SecondaryOutputCarriesTheDemodulatedToneOrTheIf) {
  ASSERT_TRUE(ovktest::WriteFileBytes(audiotest::WaveOutFile(), ""));
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  panel->ModeButtons[7]->SetDown(1);  // FM
  panel->SetDemodMode(nullptr);
  SimSignal fm{1000, 8000, kSimModFm, 0, 3000, 1000, 0};
  SimDemodSignal(kPci, &fm);

  ChooseSecondary(panel, 2);
  ASSERT_TRUE(panel->Engine.SecondaryAudio->OutputRunning());
  EXPECT_EQ(panel->Engine.SecondaryAudio->format.header.nSamplesPerSec, 11025u);
  EXPECT_TRUE(panel->Engine.ControlWord & 0x10) << "probe 0x10 selected for the audio";
  std::vector<int16_t> audio = PlayPci(panel, 80, 1);
  ASSERT_GT(audio.size(), 4000u);
  EXPECT_NEAR(ToneFrequency(audio.data(), audio.size(), 11025), 1000, 20) << "resampled, still 1 kHz";
  EXPECT_GT(Rms(audio.data(), audio.size()), 100);

  ChooseSecondary(panel, 1);
  ASSERT_TRUE(panel->Engine.SecondaryAudio->OutputRunning());
  EXPECT_EQ(panel->Engine.SecondaryAudio->format.header.nChannels, 2u);
  panel->ModeButtons[0]->SetDown(1);  // AM: a plain carrier
  panel->SetDemodMode(nullptr);
  SimSignal carrier{1000, 8000, kSimModNone, 0, 0, 0, 0};
  SimDemodSignal(kPci, &carrier);
  std::vector<int16_t> left = PlayPci(panel, 80, 2);
  ASSERT_GT(left.size(), 4000u);
  EXPECT_NEAR(ToneFrequency(left.data(), left.size(), 48000), 13000, 130) << "12 kHz + the offset";

  // The host's audio spectrum peaks at the carrier's bin.
  ChooseSecondary(panel, 0);
  EXPECT_FALSE(panel->Engine.SecondaryAudio->OutputRunning());
  const size_t spectra = host_.Count(QLX_CMD_AUDIO_SPECTRUM);
  ASSERT_TRUE(PciSteps(8));
  ASSERT_TRUE(ovktest::PumpUntil([&] { return host_.Count(QLX_CMD_AUDIO_SPECTRUM) > spectra; }, kPatienceMs));
  const demodtest::HostCommand* spectrum = host_.Last(QLX_CMD_AUDIO_SPECTRUM);
  ASSERT_EQ(spectrum->size, 960 * 4);
  std::vector<float> bins(960);
  std::memcpy(bins.data(), spectrum->data.data(), spectrum->data.size());
  const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
  EXPECT_NEAR(static_cast<double>(peak), 13000 * 3072 / 48000 - 288, 1);
}

// A stand-in card: opens are refused (the device is taken) while
// refuseOpens is set; while keepWrites is set it keeps every buffer it is
// given and counts them. With holdWrite set, the next write waits in the
// card until writeReleased (writeHeld says it is waiting).
std::atomic<bool> refuseOpens{false}, keepWrites{false}, holdWrite{false};
std::atomic<int> keptWrites{0};
HANDLE writeHeld = CreateEventA(nullptr, TRUE, FALSE, nullptr);
HANDLE writeReleased = CreateEventA(nullptr, TRUE, FALSE, nullptr);

// The blocks acknowledged so far by BlockStepper. While watchBlocks is set,
// each open of the stand-in card (every retry of a refused one) and each
// error box goes on only once two more blocks have been acknowledged: a
// block that waited for the secondary output's start, its retries or its box
// could not be. An open or box that saw no block within the patience counts
// as a stall (and ends the watch, so that a faulty engine fails quickly).
std::atomic<int> blockSteps{0};
std::atomic<bool> watchBlocks{false};
std::atomic<int> watchedWaits{0}, stalledWaits{0};

void BlocksGoOnMeanwhile() {
  if (!watchBlocks) return;
  const int from = blockSteps.load();
  if (!ovktest::WaitUntil([from] { return blockSteps.load() >= from + 2; }, kPatienceMs)) {
    ++stalledWaits;
    watchBlocks = false;
    return;
  }
  ++watchedWaits;
}

MMRESULT WINAPI RefusableOpen(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback,
                              DWORD_PTR instance, DWORD flags) {
  if (!(flags & WAVE_FORMAT_QUERY)) BlocksGoOnMeanwhile();
  if (refuseOpens && !(flags & WAVE_FORMAT_QUERY)) return MMSYSERR_ALLOCATED;
  return RealWinmm().waveOutOpen(device, id, format, callback, instance, flags);
}

MMRESULT WINAPI KeepingWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  if (holdWrite.exchange(false)) {
    SetEvent(writeHeld);
    WaitForSingleObject(writeReleased, INFINITE);
  }
  if (!keepWrites) return RealWinmm().waveOutWrite(device, header, size);
  ++keptWrites;
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  return MMSYSERR_NOERROR;
}

class StandInCard {
 public:
  StandInCard() {
    table_ = RealWinmm();
    table_.waveOutOpen = &RefusableOpen;
    table_.waveOutWrite = &KeepingWrite;
    SetWinmm(&table_);
  }
  ~StandInCard() {
    refuseOpens = false;
    keepWrites = false;
    holdWrite = false;
    SetEvent(writeReleased);
    SetWinmm(nullptr);
  }

 private:
  WinmmApi table_{};
};

// Steps the PCI program on a thread of its own, counting the acknowledged
// blocks (here and in blockSteps), and watches that the blocks go on while
// the card opens and while a box is up (BlocksGoOnMeanwhile).
class BlockStepper {
 public:
  BlockStepper()
      : thread_([this] {
          while (!stop_) {
            if (SimDemodStep(kPci, kPatienceMs)) {
              ++steps_;
              ++blockSteps;
            } else {
              failed_ = true;
            }
            Sleep(2);  // the pace of the program's blocks, not a wait for anything
          }
        }) {
    watchedWaits = 0;
    stalledWaits = 0;
    watchBlocks = true;
  }
  ~BlockStepper() { Stop(); }
  void Stop() {
    watchBlocks = false;
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int steps() const { return steps_; }
  bool failed() const { return failed_; }

 private:
  std::atomic<bool> stop_{false}, failed_{false};
  std::atomic<int> steps_{0};
  std::thread thread_;
};

// The error box as a modal box meets it: it disables the shown popups, which
// waits for their thread. Records the thread it came on and whether the
// setup dialog's thread answered.
struct ShownBox {
  DWORD thread;
  bool answered;
};
std::vector<ShownBox>& shownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}
HWND modalOwner = nullptr;

void AnswerLikeAModalBox(const char*, const char*) {
  BlocksGoOnMeanwhile();
  DWORD_PTR result = 0;
  const bool answered = SendMessageTimeoutA(modalOwner, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result) != 0;
  shownBoxes().push_back({GetCurrentThreadId(), answered});
}

// The block thread fills and queues while the panel's thread stops and
// starts the stream again and again, as clicks do (errors shown), with the
// device refused now and then: the blocks are never held up by it.
TEST_F(BlockEngine, SecondaryOutputSurvivesRestartsUnderRunningBlocks) {
  StandInCard card;
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  SimSignal am{1000, 8000, kSimModAm, 50, 0, 1000, 0};
  SimDemodSignal(kPci, &am);
  {
    BlockStepper stepper;
    for (int i = 0; i < 40; ++i) {
      refuseOpens = i % 8 == 7;
      KQ_CheckBox* box = i % 2 ? panel->SetupWindow->secondaryAudioBox : panel->SetupWindow->secondaryIfBox;
      panel->SetupWindow->secondaryIfBox->SetChecked(box == panel->SetupWindow->secondaryIfBox);
      panel->SetupWindow->secondaryAudioBox->SetChecked(box == panel->SetupWindow->secondaryAudioBox);
      panel->SetupWindow->ApplySecondaryOutput(box);
      EXPECT_EQ(panel->Engine.SecondaryAudio->OutputRunning(), !refuseOpens) << i;
      EXPECT_EQ(box->checked != 0, !refuseOpens) << i;
      ovktest::PumpFor(0);
    }
    stepper.Stop();
    EXPECT_FALSE(stepper.failed());
    EXPECT_GT(stepper.steps(), 40);
    // A refused open takes its retries (about 800 ms): the blocks never
    // wait for them, nor for any open.
    EXPECT_EQ(stalledWaits.load(), 0) << "a block waited for the secondary output";
    EXPECT_GE(watchedWaits.load(), 40) << "every open was watched";
  }
  EXPECT_EQ(audioBoxes(), 5) << "one box for each refused open";
  refuseOpens = false;
  ChooseSecondary(panel, 0);
  EXPECT_TRUE(PciSteps(3)) << "the blocks went on";

  // A card that takes no buffer back: the ring's buffers go to it once
  // each, and the blocks after them are dropped, not written over a buffer
  // the card holds.
  ChooseSecondary(panel, 2);
  ASSERT_TRUE(panel->Engine.SecondaryAudio->OutputRunning());
  ASSERT_TRUE(ovktest::PumpUntil([&] { return panel->Engine.SecondaryAudio->queuedCount == 0; }, kPatienceMs));
  keptWrites = 0;
  keepWrites = true;
  for (int i = 0; i < 200; ++i) panel->Engine.QueueSecondaryOutput(panel->Engine.Snapshot, 256, 16000);
  EXPECT_EQ(keptWrites.load(), static_cast<int>(panel->Engine.SecondaryAudio->outputBufferCount));
  ChooseSecondary(panel, 0);
}

// A block waiting in the card to take its secondary buffer (IF, and the
// audio that comes from the probe buffers) holds nothing the panel's thread
// needs: the control word, which needs the panel's lock, goes out meanwhile.
TEST_F(BlockEngine, SecondaryOutputWaitsForItsCardWithoutThePanelsLock) {
  StandInCard card;
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  for (const int32_t choice : {1, 2}) {
    ChooseSecondary(panel, choice);
    ASSERT_TRUE(panel->Engine.SecondaryAudio->OutputRunning()) << choice;
    ResetEvent(writeHeld);
    ResetEvent(writeReleased);
    holdWrite = true;
    ASSERT_TRUE(SimDemodStep(kPci, kPatienceMs)) << choice;
    ASSERT_EQ(WaitForSingleObject(writeHeld, kPatienceMs), WAIT_OBJECT_0) << choice;
    std::atomic<bool> written{false};
    std::thread panelSide([&] {
      panel->Engine.SetDspControlWord(panel->Engine.ControlWord);
      written = true;
    });
    const bool wentOut = ovktest::PumpUntil([&] { return written.load(); }, kPatienceMs);
    SetEvent(writeReleased);
    panelSide.join();
    EXPECT_TRUE(wentOut) << choice << ": the panel's lock was held across the card's write";
    ASSERT_TRUE(PciSteps(2)) << choice;
  }
  ChooseSecondary(panel, 0);
}

// A device the user chooses from the shown setup dialog that refuses to
// open, through the IF box and through the device list: the call returns,
// the box comes once, on the dialog's own thread, which answers while it is
// up, and the box ends up unchecked with the choice kept. The blocks run on
// meanwhile.
TEST_F(BlockEngine, RefusedSecondaryDeviceFromTheShownDialogIsToldOnceAndUnchecks) {
  StandInCard card;
  AudioErrorHandler previous = SetAudioErrorHandler(&AnswerLikeAModalBox);
  DemodPanel* panel = StartOn(kPci, kStartPci);
  ASSERT_NE(panel, nullptr);
  SetupDialog* dialog = panel->SetupWindow;
  panel->ToggleSetup(nullptr);
  ASSERT_TRUE(dialog->IsVisibleInTree());
  modalOwner = dialog->handle;
  for (const bool throughList : {false, true}) {
    ChooseSecondary(panel, 1);
    ASSERT_TRUE(panel->Engine.SecondaryAudio->OutputRunning());
    shownBoxes().clear();
    refuseOpens = true;
    {
      BlockStepper stepper;
      if (throughList) {
        dialog->waveOutCombo->SetSelected(0);
        dialog->waveOutCombo->OnItemSelected(dialog->waveOutCombo);
      } else {
        dialog->ApplySecondaryOutput(dialog->secondaryIfBox);
      }
      stepper.Stop();
      EXPECT_FALSE(stepper.failed()) << throughList;
      EXPECT_EQ(stalledWaits.load(), 0) << throughList << ": a block waited for the open or the box";
      EXPECT_GE(watchedWaits.load(), 6) << throughList << ": five attempts and the box watched";
    }
    ASSERT_EQ(shownBoxes().size(), 1u) << throughList;
    EXPECT_EQ(shownBoxes()[0].thread, GetCurrentThreadId()) << "on the dialog's thread";
    EXPECT_TRUE(shownBoxes()[0].answered) << "the dialog's thread answers while the box is up";
    EXPECT_EQ(dialog->secondaryIfBox->checked, 0) << throughList;
    EXPECT_EQ(panel->Settings.SecondaryOutput, 1) << "the choice is kept";
    EXPECT_FALSE(panel->Engine.SecondaryAudio->OutputRunning());
    refuseOpens = false;
  }
  EXPECT_TRUE(PciSteps(3));
  SetAudioErrorHandler(previous);
}

// --- the secondary output ---

TEST(SecondaryConversion, FormatsAndByteCounts) {
  const int16_t in[2] = {0x1234, -0x1234};
  struct Case {
    uint32_t channels, bits, bytes;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {1, 16, 4, {0x34, 0x12, 0xCC, 0xED}},
      {1, 8, 2, {0x12 + 128, 0xED - 128}},
      {2, 8, 4, {0x92, 0x92, 0x6D, 0x6D}},
      {2, 16, 8, {0x34, 0x12, 0x34, 0x12, 0xCC, 0xED, 0xCC, 0xED}},
  };
  for (const Case& c : cases) {
    uint8_t out[16] = {};
    EXPECT_EQ(ConvertForStream(in, 2, c.channels, c.bits, out, sizeof out), c.bytes) << c.channels << c.bits;
    EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes), c.expected) << c.channels << "x" << c.bits;
  }
  uint8_t small[6] = {};
  EXPECT_EQ(ConvertForStream(in, 2, 2, 16, small, sizeof small), 4u) << "never past the buffer";
  EXPECT_EQ(SecondaryBufferBytes(48000, 2, 16), 3376u);
  EXPECT_EQ(SecondaryBufferBytes(11025, 1, 16), 384u);
}

}  // namespace
}  // namespace simpanel
