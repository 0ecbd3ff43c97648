// The USB receivers' byte stream on a simulated receiver: synchronisation,
// the scan hand-shake, the sound card and the host's stream status record,
// the probe stream and the watchdog.
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "AudioTestSupport.h"
#include "KQ_AudioWave.h"
#include "SimPanelFixture.h"
#include "TempDir.h"
#include "WaveBytes.h"
#include "WinmmApi.h"
#include "k7dspmap.h"
#include "k7ioctl.h"

namespace simpanel {
namespace {

using UsbStream = SimPanelTest;

// Waits until the panel's stream thread has read everything pushed so far.
bool Drained(int stream = 0) {
  return ovktest::PumpUntil(
      [stream] {
        SimRing* ring = SimStreamRing(kUsb, stream);
        return !ring || ring->read == ring->write;
      },
      kPatienceMs);
}

// Waits until the panel's stream callback has finished the data it read:
// the library holds its stream lock around the callback and around a read.
void Settle(DemodPanel* panel) {
  uint8_t none[1];
  panel->ApiClient.StreamingRead(none, 0);
}

// Steps the USB program n times; each block has been handled whole by the
// panel's stream thread (its messages are posted, not yet handled) before
// the next one comes. A ring read empty alone does not say so: the callback
// may still be on the block it read.
bool Step(DemodPanel* panel, int n = 1) {
  for (int i = 0; i < n; ++i) {
    if (!SimDemodStep(kUsb, 0) || !Drained()) return false;
    Settle(panel);
  }
  return true;
}

// Waits until the panel's thread has handled the message the blocks so far
// posted (none outstanding).
bool Handled(DemodPanel* panel) {
  return ovktest::PumpUntil([&] { return panel->Engine.PostState.load() == 0; }, kPatienceMs);
}

// A USB panel whose stream has synchronised, with the words that follow the
// synchronisation (RefreshControls on its message) written.
DemodPanel* SyncedPanel(DemodPanel* panel) {
  if (!panel) return nullptr;
  for (int i = 0; i < 8 && !panel->Engine.Synced; ++i)
    if (!Step(panel)) return nullptr;
  if (!panel->Engine.Synced) return nullptr;
  if (!ovktest::PumpUntil([&] { return panel->Engine.RefreshPending == 0; }, kPatienceMs)) return nullptr;
  return panel;
}

// The 16-bit samples the sound card wrote from byte from on.
std::vector<int16_t> PlayedSince(size_t from) {
  const std::string bytes = ovktest::ReadFileBytes(audiotest::WaveOutFile());
  if (bytes.size() <= from) return {};
  std::vector<int16_t> samples((bytes.size() - from) / 2);
  std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
  return samples;
}

size_t PlayedBytes() { return ovktest::ReadFileBytes(audiotest::WaveOutFile()).size(); }

// Waits until the card has handed back every queued buffer and the file the
// sound goes to holds at least bytes (the sink writes behind the card).
bool PlayedAll(DemodPanel* panel, size_t bytes = 0) {
  return ovktest::PumpUntil([&] { return panel->Engine.UsbAudio->queuedCount == 0 && PlayedBytes() >= bytes; },
                            kPatienceMs);
}

// Steps n blocks and returns what the sound card played meanwhile, without
// the first quarter (the change settling).
std::vector<int16_t> PlayBlocks(DemodPanel* panel, int n) {
  if (!PlayedAll(panel)) return {};
  const size_t from = PlayedBytes();
  if (!Step(panel, n)) return {};
  // The n blocks' 512 bytes each reached the file.
  if (!PlayedAll(panel, from + 512 * static_cast<size_t>(n))) return {};
  std::vector<int16_t> played = PlayedSince(from);
  played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(played.size() / 4));
  return played;
}

std::vector<int16_t> StatusSamples(const demodtest::FakeHost& host) {
  std::lock_guard lock(host.mutex);
  std::vector<int16_t> samples(256);
  if (host.lastStatus.size() == 531) std::memcpy(samples.data(), host.lastStatus.data() + 16, 512);
  return samples;
}

TEST_F(UsbStream, MisalignedStreamSynchronisesThenEveryBlockIsProcessed) {
  for (uint32_t misalign : {2047u, 1000u, 1u}) {
    SimDemodMisalign(kUsb, misalign);
    DemodPanel* panel = StartOn(kUsb, kStartUsb);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SimDspProgram(kUsb), kDspProgramDemodUsb);
    EXPECT_TRUE(Peek(kUsb, DspAddrControl) & 0x1000);
    int blocks = 0;
    while (!panel->Engine.Synced && blocks < 2048) {
      ASSERT_TRUE(Step(panel)) << misalign;
      ++blocks;
    }
    ASSERT_EQ(panel->Engine.Synced, 1) << misalign;
    Settle(panel);
    EXPECT_EQ(host_.statusCount, 1u) << "the sync block itself is processed";
    EXPECT_EQ(StatusSamples(host_), std::vector<int16_t>(256, 0)) << "silent";
    {
      std::lock_guard lock(panel->Engine.Lock);
      EXPECT_EQ(panel->Engine.Snapshot[kSnapshotSamples - 1], 0x55AA);
    }
    EXPECT_FALSE(Peek(kUsb, DspAddrControl) & 0x1000) << "the control word loses 0x1000";
    // The words follow the synchronisation (RefreshControls on the message).
    ASSERT_TRUE(ovktest::PumpUntil([] { return Peek(kUsb, DspAddrBlockSize) == 3072; }, kPatienceMs));
    EXPECT_EQ(Peek(kUsb, DspAddrDemodKind), panel->DemodKind);
    std::vector<int16_t> audio(512);
    for (int i = 0; i < 512; ++i) audio[i] = static_cast<int16_t>(i);
    SimDemodScript(kUsb, nullptr, audio.data(), nullptr);
    ASSERT_TRUE(Step(panel, 10));
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host_.statusCount == 11; }, kPatienceMs))
        << host_.statusCount << ": every block after the sync";
    // Synchronised on a record boundary: the audio words follow each other
    // (the program's 2 x record, modulo its block).
    const std::vector<int16_t> got = StatusSamples(host_);
    for (size_t i = 1; i < got.size(); ++i) ASSERT_EQ((got[i] - got[i - 1] + 512) % 512, 2) << i;
    Notify(panel, QLX_NOTIFY_CLOSE, 0);
    ASSERT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, kPatienceMs));
    host_.statusCount = 0;
  }
}

// The synchronisation asks for a refresh; when the handler of a message is
// under way (past its look at the refresh), the refresh's own post is
// refused, as one message at a time is outstanding. No further block need
// come: the refresh still does.
TEST_F(UsbStream, RefreshAskedForWhileAMessageIsHandledIsNotLost) {
  DemodPanel* panel = StartOn(kUsb, kStartUsb);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Engine.Synced, 0);
  // The stream synchronises while the handler sends the audio spectrum.
  bool stepped = false;
  host_.commandHook = [&](int32_t code) {
    if (code != QLX_CMD_AUDIO_SPECTRUM || stepped) return;
    stepped = true;
    for (int i = 0; i < 8 && !panel->Engine.Synced; ++i)
      if (!Step(panel)) return;
  };
  panel->Engine.SpectrumFill = panel->Engine.SpectrumLength.load();
  panel->Engine.PostState.store(1);  // the message the handler takes
  panel->HandleMessage(WM_USER, 0, 0);
  host_.commandHook = nullptr;
  ASSERT_TRUE(stepped);
  ASSERT_EQ(panel->Engine.Synced, 1);
  EXPECT_TRUE(ovktest::PumpUntil([&] { return panel->Engine.RefreshPending == 0; }, kPatienceMs))
      << "the refresh waits for a block that does not come";
}

TEST_F(UsbStream, DataThatNeverSyncsIsNeverProcessed) {
  DemodPanel* panel = StartOn(kUsb, kStartUsb);
  ASSERT_NE(panel, nullptr);
  // Bytes that never form a sync block.
  for (int i = 0; i < 300; ++i) {
    const uint8_t noise[2048] = {0x12, 0x34};
    SimStreamPush(kUsb, 0, noise, sizeof noise);
    ASSERT_TRUE(Drained());
  }
  EXPECT_EQ(panel->Engine.Synced, 0);
  EXPECT_EQ(host_.statusCount, 0u);
}

TEST_F(UsbStream, AmToneReachesTheSoundCardAndTheHostFollowingVolumeSquelchAndMute) {
  ASSERT_TRUE(ovktest::WriteFileBytes(audiotest::WaveOutFile(), ""));
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Engine.UsbAudio->OutputRunning());
  panel->ModeButtons[0]->SetDown(1);  // AM
  panel->SetDemodMode(nullptr);
  SimSignal am{500, 8000, kSimModAm, 50, 0, 1000, 0};
  SimDemodSignal(kUsb, &am);

  panel->VolumeEdit->SetValue(20);
  panel->ApplyVolume(nullptr);
  std::vector<int16_t> loud = PlayBlocks(panel, 60);
  ASSERT_GT(loud.size(), 4000u);
  EXPECT_NEAR(ToneFrequency(loud.data(), loud.size(), 16000), 1000, 20);
  const double loudLevel = Peak(loud.data(), loud.size());
  EXPECT_GT(loudLevel, 500);

  panel->VolumeEdit->SetValue(10);
  panel->ApplyVolume(nullptr);
  std::vector<int16_t> half = PlayBlocks(panel, 60);
  EXPECT_NEAR(Peak(half.data(), half.size()) / loudLevel, 0.5, 0.1) << "the level follows the volume";

  Notify(panel, QLX_NOTIFY_SQUELCHED, 1);
  std::vector<int16_t> squelched = PlayBlocks(panel, 40);
  EXPECT_EQ(Peak(squelched.data(), squelched.size()), 0) << "nothing while squelched";
  Notify(panel, QLX_NOTIFY_SQUELCHED, 0);

  panel->MuteButton->SetDown(1);
  panel->PublishTransport();  // as a click on the panel does
  panel->OnMuteButton(nullptr);
  std::vector<int16_t> muted = PlayBlocks(panel, 40);
  EXPECT_EQ(Peak(muted.data(), muted.size()), 0) << "zeros with Mute down";
  const std::vector<int16_t> status = StatusSamples(host_);
  EXPECT_GT(Rms(status.data(), status.size()), 100) << "the host still gets the audio";
  panel->MuteButton->SetDown(0);
  panel->PublishTransport();  // as a click on the panel does
  panel->OnMuteButton(nullptr);

  // A relaying host's plug-in changes the samples: the card plays its.
  host_.statusHook = [](int16_t* samples, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) samples[i] = 1000;
  };
  std::vector<int16_t> relayed = PlayBlocks(panel, 60);
  host_.statusHook = nullptr;
  ASSERT_GT(relayed.size(), 2000u);
  // Everything the card played is the relayed value (or the silence the
  // card pads with when it runs dry).
  EXPECT_EQ(std::count_if(relayed.begin(), relayed.end(), [](int16_t v) { return v != 0 && v != 1000; }), 0);
  EXPECT_GT(std::count(relayed.begin(), relayed.end(), int16_t{1000}), 1000) << "the card plays the relayed samples";
}

// The sound card's resets, counted on their way to winmm.
std::atomic<int> outputResets{0};

// A card that plays nothing once told to: it keeps every buffer it is given
// until it is reset, as a paused one would (Wine's paused device still
// hands buffers back now and then on a loaded machine).
std::atomic<bool> keepBuffers{false};
std::mutex keptLock;
std::vector<WAVEHDR*> kept;
KQ_AudioWave* keeper = nullptr;

MMRESULT WINAPI KeptWaveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size) {
  if (!keepBuffers) return RealWinmm().waveOutWrite(device, header, size);
  std::lock_guard lock(keptLock);
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  kept.push_back(header);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI CountedWaveOutReset(HWAVEOUT device) {
  ++outputResets;
  {
    // A reset hands every kept buffer back, done, as a driver does.
    std::lock_guard lock(keptLock);
    for (WAVEHDR* header : kept) header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    kept.clear();
  }
  if (keeper) keeper->SignalWorker();
  return RealWinmm().waveOutReset(device);
}

TEST_F(UsbStream, AllSoundBuffersQueuedResetsTheOutput) {
  static WinmmApi counting = RealWinmm();
  counting.waveOutWrite = &KeptWaveOutWrite;
  counting.waveOutReset = &CountedWaveOutReset;
  SetWinmm(&counting);
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  KQ_AudioWave* wave = panel->Engine.UsbAudio;
  ASSERT_TRUE(wave->OutputRunning());
  ovktest::PumpUntil([&] { return wave->queuedCount == 0; }, kPatienceMs);
  keeper = wave;
  keepBuffers = true;
  const int before = outputResets.load();
  const LONG ring = static_cast<LONG>(wave->outputBufferCount);
  ASSERT_EQ(ring, 32);
  for (int i = 0; i < 2 * ring && wave->queuedCount < ring; ++i) {
    ASSERT_TRUE(Step(panel));
    ASSERT_EQ(outputResets.load(), before) << "not before all are queued (" << wave->queuedCount << ")";
  }
  ASSERT_EQ(wave->queuedCount, ring);
  ASSERT_TRUE(Step(panel));
  EXPECT_EQ(outputResets.load(), before + 1) << "the next block resets the output";
  EXPECT_TRUE(ovktest::PumpUntil([&] { return wave->queuedCount < ring; }, kPatienceMs)) << "the buffers came back";
  keepBuffers = false;
  Notify(panel, QLX_NOTIFY_CLOSE, 0);
  ASSERT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, kPatienceMs));
  keeper = nullptr;
  SetWinmm(nullptr);
}

TEST_F(UsbStream, ScanWaitsForTheMarkerAndProcessesTheFreshBlock) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  std::vector<int16_t> ifs(768, 77), audio(512, 5);
  SimDemodScript(kUsb, ifs.data(), audio.data(), nullptr);
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 1);
  ASSERT_TRUE(Step(panel, 2));
  ASSERT_TRUE(Handled(panel));
  const size_t statusBefore = host_.statusCount;
  uint32_t frequency = 7000000;
  // N = 3072: each retune's marker starts a block; the blocks from it on are
  // processed, and the fourth is announced with the spectrum of the four.
  for (int retune = 0; retune < 3; ++retune) {
    const size_t spectra = host_.Count(QLX_CMD_AUDIO_SPECTRUM);
    frequency += 5000;
    Notify(panel, QLX_NOTIFY_FREQUENCY, PackFrequency(frequency));
    EXPECT_EQ(panel->Engine.ScanAwaitingMarker, 1);
    for (int block = 1; block <= 4; ++block) {
      ASSERT_TRUE(Step(panel, 1));
      ASSERT_TRUE(Handled(panel)) << block;
      if (block == 1) {
        EXPECT_EQ(panel->Engine.ScanAwaitingMarker, 0) << "the marker ends the wait";
      }
      EXPECT_EQ(host_.Count(QLX_CMD_AUDIO_SPECTRUM), spectra + (block == 4))
          << "retune " << retune << " block " << block;
    }
    {
      std::lock_guard lock(panel->Engine.Lock);
      const int16_t* spectrum = panel->Engine.Snapshot + kSnapshotSamples - 3072;
      EXPECT_EQ(spectrum[0], 0) << "the marker record starts the spectrum's samples";
      EXPECT_EQ(spectrum[3], 77);
    }
    EXPECT_EQ(panel->Engine.ScanBlockValid, 0) << "the announcement ends the fresh blocks";
  }
  EXPECT_EQ(host_.statusCount, statusBefore) << "no stream status while scanning";

  // N = 512: the search starts at word 340, the first 680 bytes are kept.
  Notify(panel, QLX_NOTIFY_AUDIO_SPECTRUM, 94);
  ASSERT_EQ(panel->Engine.SpectrumLength, 512u);
  ASSERT_TRUE(Step(panel, 2));  // from now on 680 bytes are kept after each block
  frequency += 5000;
  Notify(panel, QLX_NOTIFY_FREQUENCY, PackFrequency(frequency));
  ASSERT_TRUE(Step(panel, 1));
  Settle(panel);
  EXPECT_EQ(panel->Engine.ScanAwaitingMarker, 0);
  std::lock_guard lock(panel->Engine.Lock);
  // The marker record went to word 340, behind the 680 bytes kept: IF
  // sample 255 of the block.
  const int16_t* block = panel->Engine.Snapshot + kSnapshotSamples - 768;
  EXPECT_EQ(block[254], 77);
  EXPECT_EQ(block[255], 0);
  EXPECT_EQ(block[258], 77);
}

TEST_F(UsbStream, ScanWaitEndsAfterOneSecondAndKeepAliveMessagesRunTheHandler) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  panel->ModeButtons[7]->SetDown(1);  // FM: every message reads the noise word
  panel->SetDemodMode(nullptr);
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 1);
  ASSERT_TRUE(Handled(panel));
  // A retune whose marker never comes. The panel measures the wait on the
  // processor's timer, which a loaded machine does not stop: what it may do
  // is judged by the time that had passed when each block was handled.
  panel->Engine.ScanBlockValid = 0;
  panel->Engine.RetuneTime = KQCPUInfo_GetTimer();
  panel->Engine.ScanAwaitingMarker = 1;
  const uint64_t second = _CPU()->ticksPerSecond;
  const auto waited = [&] { return KQCPUInfo_GetTimer() - panel->Engine.RetuneTime; };
  while (waited() < second / 2) ASSERT_TRUE(Step(panel));
  const uint64_t afterHalf = waited();
  EXPECT_TRUE(panel->Engine.ScanAwaitingMarker == 1 || afterHalf > second) << "not given up before one second";
  // Blocks until the panel gives up, each handled whole before the next.
  const DWORD start = GetTickCount();
  while (panel->Engine.ScanAwaitingMarker && GetTickCount() - start < kPatienceMs) ASSERT_TRUE(Step(panel));
  EXPECT_EQ(panel->Engine.ScanAwaitingMarker, 0) << "given up";
  EXPECT_GT(waited(), second) << "after one second";

  // Waiting for the host's next retune: part blocks keep messages coming,
  // one for every part, each handled and the state back at 0.
  ASSERT_TRUE(Step(panel, 6));
  ASSERT_TRUE(Handled(panel));
  ASSERT_EQ(panel->Engine.ScanBlockValid, 0);
  const uint8_t part[600] = {};
  for (int i = 1; i <= 5; ++i) {
    const uint16_t noise = static_cast<uint16_t>(810 * i);
    SimDspPoke(kUsb, 0, DspAddrNoiseLevel, &noise, 1);
    SimStreamPush(kUsb, 0, part, sizeof part);
    ASSERT_TRUE(Drained());
    Settle(panel);  // its message is posted
    EXPECT_TRUE(ovktest::PumpUntil([&] { return panel->NoiseEdit->value == 10 * i; }, kPatienceMs))
        << "part " << i << ": its message ran the handler";
    ASSERT_TRUE(Handled(panel)) << "part " << i;
  }
}

// The keep-alive message of a scan that waits for the host's retune, posted
// while the panel's thread pumps: the state is never left raised with
// nothing queued, and after the scan every announced block is handled.
TEST_F(UsbStream, KeepAliveMessagesNeverStallTheScan) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 1);
  ASSERT_TRUE(Handled(panel));
  panel->Engine.ScanAwaitingMarker = 0;  // as after an announced block
  panel->Engine.ScanBlockValid = 0;
  const uint8_t part[600] = {};
  for (int i = 0; i < 200; ++i) {
    SimStreamPush(kUsb, 0, part, sizeof part);
    // Pumped while the stream thread reads and posts: the handler may run
    // between the post and whatever the stream thread does after it.
    ASSERT_TRUE(ovktest::PumpUntil(
        [] {
          SimRing* ring = SimStreamRing(kUsb, 0);
          return ring->read == ring->write;
        },
        kPatienceMs));
    Settle(panel);
    ASSERT_TRUE(Handled(panel)) << "push " << i << ": the state stays raised with no message queued";
  }
  Notify(panel, QLX_NOTIFY_SCAN_MODE, 0);
  ASSERT_TRUE(Handled(panel));
  const size_t spectra = host_.Count(QLX_CMD_AUDIO_SPECTRUM);
  for (int block = 1; block <= 20; ++block) {
    ASSERT_TRUE(Step(panel));
    ASSERT_TRUE(Handled(panel)) << block;
  }
  // N = 3072: a spectrum every fourth block.
  EXPECT_GE(host_.Count(QLX_CMD_AUDIO_SPECTRUM), spectra + 4);
}

TEST_F(UsbStream, WatchdogStopsAnUnpluggedReceiverAndStartsItAgain) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  SimUnplug(kUsb);
  for (int tick = 0; tick < 2 && panel->StreamsOpen; ++tick) DemodPanel::StreamTimerTick(panel, nullptr);
  EXPECT_EQ(panel->StreamsOpen, 0);
  EXPECT_FALSE(SimStreamActive(kUsb, 0));
  SimPlug(kUsb);
  DemodPanel::StreamTimerTick(panel, nullptr);
  EXPECT_EQ(panel->StreamsOpen, 1);
  EXPECT_TRUE(SyncedPanel(panel)) << "the stream synchronises again";
}

// The reads of the USB program's block-size word the driver saw since the
// log was cleared; -1 when the log overflowed and cannot tell.
int BlockSizeReads() {
  if (SimLogCount() > kSimLogSize) return -1;
  int reads = 0;
  for (int i = 0; i < SimLogCount(); ++i) {
    SimCall call{};
    SimLogEntry(i, &call);
    DSP_TRANSFER_REQUEST request{};
    std::memcpy(&request, call.in, sizeof request);
    reads += call.device == kUsb && call.code == IOCTL_K7_DSP_READ && request.address == DspAddrBlockSize;
  }
  return reads;
}

// A program that never reports its block size holds the host's thread on no
// tick: the start and every watchdog tick return at once, the program is
// given up two seconds after its boot (its modes withdrawn) and booted again
// later, and the host's mode list does not come and go with the retries.
TEST_F(UsbStream, DeadProgramNeverHoldsTheHostsThreadAndIsRetried) {
  // Far below the two seconds a tick waited for the program: a tick that
  // looks once, or boots the program again, takes a small part of it even
  // on a loaded machine (the block-size reads below say the same without
  // the clock).
  constexpr DWORD kTickBoundMs = 1000;
  SimDemodDead(kUsb, TRUE);
  SimClearLog();
  DemodPanel* panel = StartOn(kUsb, kStartUsb);
  ASSERT_NE(panel, nullptr) << "the panel stays built";
  // The process's first start (windows, settings, sound card, boot) takes
  // its time on a loaded machine: what shows that it did not wait for the
  // program is that it looked for the block size once and returned with
  // the boot still under way, not given up.
  EXPECT_EQ(BlockSizeReads(), 1) << "the start looked once, without waiting";
  EXPECT_EQ(panel->StreamsOpen, 1);
  EXPECT_EQ(panel->ProgramBooting, 1) << "booting, not given up";
  EXPECT_FALSE(SimStreamActive(kUsb, 0));
  size_t published = 0;
  bool gaveUp = false, bootedAgain = false;
  // The ticks go on until the program was given up and booted again twice
  // (the second time quietly; two seconds of the panel's clock each), or
  // the patience runs out.
  int reboots = 0;
  bool wasOpen = true;
  const DWORD first = GetTickCount();
  while (reboots < 2 && GetTickCount() - first < kPatienceMs) {
    // The pause stands for the timer's period between ticks.
    ovktest::PumpFor(100);
    SimClearLog();
    const DWORD start = GetTickCount();
    DemodPanel::StreamTimerTick(panel, nullptr);
    EXPECT_LT(GetTickCount() - start, kTickBoundMs) << "a tick held the host's thread";
    const int reads = BlockSizeReads();
    if (reads >= 0) {
      EXPECT_LE(reads, 1) << "a tick looks once";
    }
    if (!panel->StreamsOpen) {
      if (!gaveUp) published = host_.Count(QLX_CMD_SET_CAPABILITIES);  // the withdrawal
      gaveUp = true;
      EXPECT_FALSE(panel->Engine.UsbAudio->OutputRunning());
      EXPECT_FALSE(panel->ApiClient.dspMask) << "the DSP is closed";
    } else if (gaveUp) {
      bootedAgain = true;
      if (!wasOpen) ++reboots;
    }
    wasOpen = panel->StreamsOpen != 0;
    EXPECT_FALSE(SimStreamActive(kUsb, 0));
  }
  EXPECT_TRUE(gaveUp);
  EXPECT_TRUE(bootedAgain);
  EXPECT_EQ(reboots, 2) << "booted again after each give-up";
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), published) << "the retries neither publish nor withdraw the modes";

  SimDemodDead(kUsb, FALSE);
  EXPECT_TRUE(ovktest::PumpUntil(
      [&] {
        DemodPanel::StreamTimerTick(panel, nullptr);
        return SimStreamActive(kUsb, 0) != FALSE;
      },
      kPatienceMs))
      << "a program that comes up is picked up";
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), published + 1);
  EXPECT_TRUE(SyncedPanel(panel));
}

// A stream start the device refuses leaves nothing open, and the watchdog's
// next tick starts it again.
TEST_F(UsbStream, RefusedStreamStartIsRetriedByTheWatchdog) {
  SimFailCode(IOCTL_K7_STREAM_START, 1);
  DemodPanel* panel = StartOn(kUsb, kStartUsb);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->StreamsOpen, 0) << "what was started is stopped";
  EXPECT_FALSE(panel->ApiClient.dspMask);
  DemodPanel::StreamTimerTick(panel, nullptr);
  EXPECT_EQ(panel->StreamsOpen, 1);
  EXPECT_TRUE(SimStreamActive(kUsb, 0));
  EXPECT_TRUE(SyncedPanel(panel)) << "the stream synchronises";
}

// A playback goes on across an unplugged receiver: the fresh program's
// playback ring starts at its first slot, with the first block twice.
TEST_F(UsbStream, PlaybackGoesOnInTheFreshProgramsRingAfterAnUnplug) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  ovktest::TempDir files;
  std::vector<int16_t> ifs(768);
  for (int i = 0; i < 768; ++i) ifs[i] = static_cast<int16_t>(i);
  SimDemodScript(kUsb, ifs.data(), nullptr, nullptr);
  std::strcpy(panel->Settings.RecordFileName, files.file("usb.if.wav").c_str());
  panel->Settings.WriteMode = 0;
  panel->RecordButton->SetDown(1);
  panel->StartRecording(panel->RecordButton);
  ASSERT_TRUE(panel->IfButton->down);
  ASSERT_TRUE(Step(panel, 12));
  panel->StopRecording(panel->StopButton);
  panel->PlayButton->SetDown(1);
  panel->OpenPlayback(panel->PlayButton);
  ASSERT_TRUE(panel->PlayButton->down);
  ASSERT_TRUE(Step(panel, 3));
  ASSERT_TRUE(Handled(panel));  // the next message is the synchronisation's

  SimUnplug(kUsb);
  for (int tick = 0; tick < 2 && panel->StreamsOpen; ++tick) DemodPanel::StreamTimerTick(panel, nullptr);
  ASSERT_EQ(panel->StreamsOpen, 0);
  SimPlug(kUsb);
  DemodPanel::StreamTimerTick(panel, nullptr);
  // The message of the synchronisation refreshes the controls, whose control
  // word would take back the playback's restart: when it can first be
  // handled, the first block must be in the ring already. Nothing is handled
  // here until it is queued; each block is watched for it while the stream
  // thread works on it.
  MSG queued{};
  bool posted = false;
  uint32_t ringPosWhenPosted = 0;
  for (int i = 0; i < 8 && !posted; ++i) {
    ASSERT_TRUE(SimDemodStep(kUsb, 0));
    const DWORD start = GetTickCount();
    bool drained = false;
    DWORD drainedAt = 0;
    // After the block was read, a bounded look for its message: most blocks
    // before the synchronisation post none.
    while (!posted && (!drained || GetTickCount() - drainedAt < 50) && GetTickCount() - start < kPatienceMs) {
      posted = PeekMessageA(&queued, panel->handle, WM_USER, WM_USER, PM_NOREMOVE) != 0;
      if (posted) ringPosWhenPosted = panel->Engine.PlaybackRingPos.load();
      if (!drained) {
        SimRing* ring = SimStreamRing(kUsb, 0);
        drained = !ring || ring->read == ring->write;
        drainedAt = GetTickCount();
      }
    }
    Settle(panel);
  }
  ASSERT_TRUE(posted) << "the synchronisation posts a message";
  EXPECT_EQ(ringPosWhenPosted, 1536u) << "the first block is in the ring, twice, before the message can run";
  ASSERT_TRUE(SyncedPanel(panel));
  EXPECT_TRUE(panel->PlayButton->down) << "the playback goes on";
  EXPECT_EQ(panel->Engine.PlaybackRingPos, 1536u) << "the first block twice, from the first slot";
  std::vector<int16_t> ring(2 * 768);
  SimDspPeek(kUsb, 0, DspAddrPlaybackRing, reinterpret_cast<uint16_t*>(ring.data()), 2 * 768);
  EXPECT_TRUE(std::equal(ring.begin(), ring.begin() + 768, ring.begin() + 768));
  EXPECT_EQ(ring[1], ring[0] + 1) << "a recorded block";
}

// The block of the ramp file a block the program played from its ring
// holds; -1 for anything else.
int RampBlock(const std::vector<int16_t>& played) {
  for (size_t i = 1; i < played.size(); ++i)
    if (played[i] != played[0] + static_cast<int>(i)) return -1;
  return played.empty() || played[0] % 768 ? -1 : played[0] / 768;
}

// A playback goes on through the host's power off and on: the program reads
// its ring on while the blocks are dropped. Once the panel writes again, the
// program plays the file on from where it was, one block after the other:
// nothing it played before the gap comes again, and only the restart's
// first block comes twice.
TEST_F(UsbStream, PlaybackStaysInStepWithTheProgramsRingAcrossAPowerOff) {
  ovktest::TempDir files;
  std::string ramp;  // 40 blocks, each sample one more than the one before
  for (uint32_t i = 0; i < 40 * 768; ++i) ramp += wavebytes::U16(i);
  const std::string path = files.file("ramp.if.wav");
  ASSERT_TRUE(ovktest::WriteFileBytes(path, wavebytes::Riff(wavebytes::Pcm16(1, 48000, ramp))));
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  SimSignal carrier{1000, 8000, kSimModNone, 0, 0, 0, 0};
  SimDemodSignal(kUsb, &carrier);  // the program plays from its ring
  std::strcpy(panel->Settings.RecordFileName, path.c_str());
  panel->PlayButton->SetDown(1);
  panel->OpenPlayback(panel->PlayButton);
  ASSERT_TRUE(panel->PlayButton->down && panel->IfButton->down);
  ASSERT_TRUE(Step(panel, 5));
  std::vector<int16_t> block(768);
  ASSERT_EQ(SimDemodPlayed(kUsb, block.data(), 768), 768u);
  const int before = RampBlock(block);
  ASSERT_GE(before, 1) << "the playback reached the program";

  Notify(panel, QLX_NOTIFY_POWER, 0);
  ASSERT_TRUE(Step(panel, 3));  // dropped, while the program reads on
  Notify(panel, QLX_NOTIFY_POWER, 1);
  // The program made the first block after the gap before the panel's first
  // write since.
  ASSERT_TRUE(Step(panel, 1));
  EXPECT_EQ(panel->Engine.PlaybackRingPos, 2u * 768) << "the first block twice, from the first slot";
  std::vector<int> played;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Step(panel, 1));
    ASSERT_EQ(SimDemodPlayed(kUsb, block.data(), 768), 768u);
    played.push_back(RampBlock(block));
  }
  EXPECT_GT(played[0], before) << "played before the gap, or not from the file";
  int repeats = 0;
  for (size_t i = 1; i < played.size(); ++i) {
    repeats += played[i] == played[i - 1];
    EXPECT_TRUE(played[i] == played[i - 1] || played[i] == played[i - 1] + 1)
        << "block " << played[i] << " after " << played[i - 1];
  }
  EXPECT_LE(repeats, 1);
  EXPECT_TRUE(panel->PlayButton->down) << "the playback goes on";
  panel->StopRecording(panel->StopButton);
}

// The reopen runs inside the host's message handling (the watchdog's tick):
// it dispatches nothing that is queued for the host's thread, such as the
// next tick, which would reopen the card from inside this reopen, or the
// panel's own close.
TEST_F(UsbStream, ClosedSoundCardIsReopenedAloneWithoutABox) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  // Only the ticks below: the timer's own ticks would come on top while
  // blocks run.
  panel->StreamTimer.Stop();
  panel->Engine.UsbAudio->Stop();
  panel->Engine.UsbAudio->SetOutputDevice(static_cast<int>(waveOutGetNumDevs()) + 5);  // fails to open
  SimClearLog();
  constexpr UINT kQueued = WM_APP + 64;
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kQueued, 0, 0));
  for (int tick = 0; tick < 3; ++tick) DemodPanel::StreamTimerTick(panel, nullptr);
  MSG message;
  EXPECT_TRUE(PeekMessageA(&message, nullptr, kQueued, kQueued, PM_REMOVE)) << "a queued message ran inside a tick";
  EXPECT_FALSE(panel->Engine.UsbAudio->OutputRunning());
  EXPECT_EQ(panel->StreamsOpen, 1);
  EXPECT_EQ(SimCalls(IOCTL_K7_DSP_RESET), 0) << "the receiver is not reopened";
  EXPECT_EQ(SimCalls(IOCTL_K7_DSP_OPEN), 0);
  EXPECT_EQ(audioBoxes(), 0);
  EXPECT_TRUE(Step(panel, 3)) << "the stream runs on";
}

// A missing sound card (its opens refused) is tried once a tick: the host's
// thread waits for no retries on any tick, and a card that comes back is
// picked up by the next one.
std::atomic<bool> cardMissing{false};
std::atomic<int> cardOpens{0};

MMRESULT WINAPI CardOpen(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                         DWORD flags) {
  if (!(flags & WAVE_FORMAT_QUERY)) {
    ++cardOpens;
    if (cardMissing) return MMSYSERR_BADDEVICEID;
  }
  return RealWinmm().waveOutOpen(device, id, format, callback, instance, flags);
}

TEST_F(UsbStream, MissingSoundCardIsTriedOnceATickAndPickedUpWhenItIsBack) {
  static WinmmApi counting = RealWinmm();
  counting.waveOutOpen = &CardOpen;
  SetWinmm(&counting);
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  panel->StreamTimer.Stop();  // only the ticks below
  cardMissing = true;
  panel->Engine.UsbAudio->Stop();
  cardOpens = 0;
  for (int tick = 1; tick <= 3; ++tick) {
    DemodPanel::StreamTimerTick(panel, nullptr);
    EXPECT_EQ(cardOpens.load(), tick) << "one open a tick, no retries on the host's thread";
    EXPECT_FALSE(panel->Engine.UsbAudio->OutputRunning());
  }
  EXPECT_EQ(audioBoxes(), 0);
  EXPECT_EQ(panel->StreamsOpen, 1) << "the receiver streams on";
  cardMissing = false;
  DemodPanel::StreamTimerTick(panel, nullptr);
  EXPECT_TRUE(panel->Engine.UsbAudio->OutputRunning()) << "the card that came back is picked up";
  EXPECT_TRUE(Step(panel, 3));
  Notify(panel, QLX_NOTIFY_CLOSE, 0);
  EXPECT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, kPatienceMs));
  SetWinmm(nullptr);
}

TEST_F(UsbStream, ProbeStreamCarriesTheSelectedProbes) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  SimSignal am{500, 8000, kSimModAm, 50, 0, 1000, 0};
  SimDemodSignal(kUsb, &am);
  ASSERT_TRUE(panel->Engine.StartProbeStream());
  EXPECT_TRUE(SimStreamActive(kUsb, 1));
  // The study window's opener: only its pointer matters to the blocks. No
  // message is handled while it stands in.
  panel->ActiveStudyWindow = reinterpret_cast<StudyWindow*>(panel);
  struct Case {
    uint32_t selection;
    int first, second;
  };
  for (const Case& c : {Case{0x0C, 2, 3}, Case{0x30, 4, 5}, Case{0x50, 4, 6}}) {
    {
      std::lock_guard lock(panel->Engine.Lock);
      for (auto& buffer : panel->Engine.ProbeBuffers) std::fill(buffer.begin(), buffer.end(), int16_t{-1});
    }
    panel->Engine.SetDspControlWord(c.selection);
    const size_t blocks = host_.statusCount;
    for (int i = 0; i < 3; ++i) SimDemodStep(kUsb, 0);
    // Waited for without handling messages (see above).
    const DWORD start = GetTickCount();
    while (host_.statusCount < blocks + 3 && GetTickCount() - start < kPatienceMs) Sleep(1);
    Settle(panel);
    std::lock_guard lock(panel->Engine.Lock);
    for (int bit = 0; bit < 8; ++bit) {
      const std::vector<int16_t>& buffer = panel->Engine.ProbeBuffers[bit];
      if (bit == c.first || bit == c.second) {
        if (bit == 4) EXPECT_GT(Rms(buffer.data() + buffer.size() - 256, 256), 100) << c.selection;
        else EXPECT_EQ(buffer.back(), 100 * (bit + 1)) << c.selection;
      } else {
        EXPECT_EQ(buffer.back(), -1) << "bit " << bit << " selection " << c.selection;
      }
    }
  }
  panel->ActiveStudyWindow = nullptr;
  panel->Engine.StopProbeStream();
  EXPECT_FALSE(SimStreamActive(kUsb, 1));
}

// An audio recording holds the stream's audio words; with the study window
// open, playback stops the probe stream and its end starts it again.
TEST_F(UsbStream, AudioRecordingHoldsTheStreamsAudioAndPlaybackPausesTheProbeStream) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  std::vector<int16_t> audio(512);
  for (int i = 0; i < 512; ++i) audio[i] = static_cast<int16_t>(i);
  SimDemodScript(kUsb, nullptr, audio.data(), nullptr);
  ovktest::TempDir files;
  std::strcpy(panel->Settings.RecordFileName, files.file("usb.wav").c_str());
  panel->Settings.WriteMode = 0;
  panel->RecordButton->SetDown(1);
  panel->StartRecording(panel->RecordButton);
  ASSERT_TRUE(panel->RecordButton->down);
  ASSERT_TRUE(Step(panel, 4));
  Settle(panel);
  panel->StopRecording(panel->StopButton);
  const std::string bytes = ovktest::ReadFileBytes(files.file("usb.wav"));
  ASSERT_EQ(bytes.size(), 46u + 4 * 512);
  std::vector<int16_t> got(4 * 256);
  std::memcpy(got.data(), bytes.data() + 46, bytes.size() - 46);
  for (size_t i = 1; i < got.size(); ++i) ASSERT_EQ((got[i] - got[i - 1] + 512) % 512, 2) << i;

  // The study window's opener, as above.
  panel->ActiveStudyWindow = reinterpret_cast<StudyWindow*>(panel);
  ASSERT_TRUE(panel->Engine.StartProbeStream());
  panel->PlayButton->SetDown(1);
  panel->OpenPlayback(panel->PlayButton);
  ASSERT_TRUE(panel->PlayButton->down);
  EXPECT_FALSE(SimStreamActive(kUsb, 1)) << "playback stops the probe stream";
  panel->StopRecording(panel->StopButton);
  EXPECT_TRUE(SimStreamActive(kUsb, 1)) << "its end starts it again";
  panel->ActiveStudyWindow = nullptr;
  panel->Engine.StopProbeStream();
}

TEST_F(UsbStream, ModeNotificationTellsTheHostTheSagcSpeed) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartUsb));
  ASSERT_NE(panel, nullptr);
  const size_t before = host_.Count(QLX_CMD_SET_SAGC);
  Notify(panel, QLX_NOTIFY_MODE, static_cast<uint32_t>(ModeTable[7].hostMode));
  EXPECT_EQ(panel->Settings.ModeId, ModeTable[7].modeId);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_SAGC), before + 1);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_SAGC)->value, static_cast<uint32_t>(panel->Settings.SagcSpeed));
}

// A serial receiver streams like a USB one: its IF comes from the records;
// it has no sound output and sends no stream status record.
TEST_F(UsbStream, SerialReceiverTakesItsIfFromTheRecords) {
  DemodPanel* panel = SyncedPanel(StartOn(kUsb, kStartSerial));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Engine.UsbAudio, nullptr);
  std::vector<int16_t> ifs(768);
  for (int i = 0; i < 768; ++i) ifs[i] = static_cast<int16_t>(i - 384);
  SimDemodScript(kUsb, ifs.data(), nullptr, nullptr);
  ASSERT_TRUE(Step(panel, 3));
  ASSERT_TRUE(ovktest::PumpUntil(
      [&] {
        std::lock_guard lock(panel->Engine.Lock);
        const int16_t* block = panel->Engine.Snapshot + kSnapshotSamples - 768;
        for (int i = 1; i < 768; ++i)
          if ((block[i] - block[i - 1] + 768) % 768 != 1) return false;
        return true;
      },
      kPatienceMs))
      << "the records' IF words, in order";
  EXPECT_EQ(host_.statusCount, 0u);
}

}  // namespace
}  // namespace simpanel
