// The per-block engine: what happens with every 16 ms block of samples, on
// the block thread (the receiver API's DSP interrupt thread for PCI
// receivers, its stream thread for USB and serial receivers, the panel's
// timer for the demo receiver).
//
// The block thread does no window work. What it shares with the panel's
// thread in more than one step goes under the engine's Lock; the rest are single
// stores (button states, flags) or the one posted WM_USER (PostState).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "BlockEngine.h"
#include "K751Client.h"
#include "KQ_AudioWave.h"
#include "ModeTable.h"
#include "TransportState.h"
#include "qlx.h"

namespace {

constexpr uint32_t kProbeFrames = 256;   // frames of the DSP's two-channel buffer per block
constexpr uint32_t kAudioSamples = 256;  // 16,000 Hz audio samples per block
constexpr uint32_t kRecordBytes = 8;     // one USB record: three IF words and an audio word
constexpr uint32_t kProbeTestBit = 5;    // probe 0x20, the test window's
constexpr uint32_t kProbeAudioBit = 4;   // probe 0x10, the demodulated audio

}  // namespace

// --- steps 1 to 3 ---

// The buffer the DSP filled (1..5); 1 for a receiver without a mailbox.
uint32_t BlockEngine::ReadMailbox(void* block) {
  if (Host.StartMode != kStartPci || !block || Host.DemoReceiver) return 1;
  uint16_t b = 0;
  Api.DspRead(DspAddrMailbox, &b, 1);
  return b;
}

// The receiver came back after a power-on: its volume goes out once it is
// locked and idle. Enabling the panel's windows waits for the message
// handler: a window call from this thread would wait for the panel's
// thread, which may be waiting for this one in StopStreaming.
void BlockEngine::ApplyPowerOnVolume() {
  if (!PowerOnPending || Api.IsBusy() != 0 || Api.GetLock(0) != 3) return;
  WriteVolumeWord();
  PowerOnPending = 0;
  EnablePending.store(1);
}

// --- step 5 (USB and serial receivers) ---

// The three IF words of each record into the IF block, the audio word into
// audio.
void BlockEngine::SplitStreamBlock(int16_t* audio) {
  for (uint32_t r = 0; r < kAudioSamples; ++r) {
    int16_t words[4];
    std::memcpy(words, StreamBlock + r * kRecordBytes, sizeof words);
    BlockIf[3 * r] = words[0];
    BlockIf[3 * r + 1] = words[1];
    BlockIf[3 * r + 2] = words[2];
    audio[r] = words[3];
  }
}

// --- step 7 ---

void BlockEngine::ReadIfInput(void* block, uint32_t b) {
  // The DSP takes its input from the playback ring: the generator or the
  // playback fills the block later.
  if (ControlWord & 0xC000) {
    std::memset(BlockIf, 0, sizeof BlockIf);
    return;
  }
  if (Host.DemoReceiver) {
    DemoBlock(BlockIf);
    return;
  }
  if (Host.StartMode != kStartPci || !block) return;  // the stream's records were split in step 5
  const uint32_t got =
      Api.DspRead(DspAddrIfBuffer + kIfBlockSamples * b, reinterpret_cast<uint16_t*>(BlockIf), kIfBlockSamples);
  // A short read leaves no stale samples of an earlier block behind.
  if (got < kIfBlockSamples) std::memset(BlockIf + got, 0, (kIfBlockSamples - got) * sizeof *BlockIf);
}

// --- step 9 ---

// Six words, only when all six arrive: two unsigned AM levels, the 32-bit
// frequency estimate (Hz x 65536) and the two FM deviation extremes.
void BlockEngine::ReadMeasurements() {
  uint16_t w[6] = {};
  if (Api.DspRead(DspAddrMeasurements, w, 6) != 6) return;
  std::lock_guard lock(Lock);
  float f = FrequencyError;
  if (FreqErrorCountdown == 0) {
    const auto estimate = static_cast<int32_t>(static_cast<uint32_t>(w[2]) | static_cast<uint32_t>(w[3]) << 16);
    f = static_cast<float>(estimate) / 65536.0f;
    FrequencyError = f;
  } else {
    --FreqErrorCountdown;
  }
  const int32_t w0 = w[0], w1 = w[1];
  if (w0 + w1 != 0) AmDepth = 0.1f * static_cast<float>((w1 - w0) * 1000 / (w0 + w1));
  const auto w4 = static_cast<int16_t>(std::trunc(static_cast<int16_t>(w[4]) * 0.244140625));
  const auto w5 = static_cast<int16_t>(std::trunc(static_cast<int16_t>(w[5]) * 0.244140625));
  FmDeviation = f - w4 >= w5 - f ? static_cast<int32_t>(f - w4) : static_cast<int32_t>(w5 - f);
}

// --- step 10 ---

bool BlockEngine::SecondaryCarries(int32_t choice) const {
  KQ_AudioWave* out = SecondaryLive.load();
  return SecondaryChoice.load() == choice && out && out->OutputRunning();
}

// Whether this block's two probe channels are fetched: for the study window
// with the play button up on every receiver; on PCI and demo receivers also
// for whatever reads probe 0x10 or 0x20 (the study window during playback,
// the audio secondary output, the test window, an audio recording).
bool BlockEngine::ProbesWanted() {
  const uint32_t t = Host.Transport();
  if (Host.StudyWindowOpen() && !(t & transport::kPlay)) return true;
  if (Host.StartMode != kStartPci) return false;
  return Host.StudyWindowOpen() || SecondaryCarries(2) || Host.TestWindowOpen() ||
         ((t & transport::kRecord) && !(t & transport::kIf));
}

void BlockEngine::FetchProbes(uint32_t b) {
  uint32_t frames = 0;
  if (Host.DemoReceiver) {
    DemoNoise(BlockProbes, 512);
    frames = kProbeFrames;
  } else if (Host.StartMode == kStartPci) {
    const uint32_t got = Api.DspRead(DspAddrAudioBuffer + 512 * (b - 1), reinterpret_cast<uint16_t*>(BlockProbes), 512);
    frames = got / 2;
  } else {
    frames = Api.Streaming2Read(BlockProbes, sizeof BlockProbes) / 4;
  }
  if (frames == 0) return;
  SortProbes(BlockProbes, frames);
  if (Host.StartMode == kStartPci && SecondaryCarries(2)) {
    // A copy, so the card is never waited for under the lock.
    int16_t audio[kAudioSamples];
    {
      std::lock_guard lock(Lock);
      const std::vector<int16_t>& probe = ProbeBuffers[kProbeAudioBit];
      std::memcpy(audio, probe.data() + probe.size() - kAudioSamples, sizeof audio);
    }
    QueueSecondaryOutput(audio, kAudioSamples, 16000);
  }
}

// Scrolls probe buffer bit by count samples and appends every stride-th
// sample of samples. Caller holds Lock.
void BlockEngine::ScrollProbe(uint32_t bit, const int16_t* samples, uint32_t count, uint32_t stride) {
  std::vector<int16_t>& buffer = ProbeBuffers[bit];
  const size_t size = buffer.size();
  if (count > size) {
    samples += (count - size) * stride;
    count = static_cast<uint32_t>(size);
  }
  std::memmove(buffer.data(), buffer.data() + count, (size - count) * sizeof(int16_t));
  int16_t* end = buffer.data() + size - count;
  for (uint32_t i = 0; i < count; ++i) end[i] = samples[i * stride];
}

// The first channel goes to the lower selected probe bit, the second to the
// next one; a channel without a selected bit is dropped.
void BlockEngine::SortProbes(const int16_t* frames, uint32_t count) {
  std::lock_guard lock(Lock);
  uint32_t bit = 0;
  for (uint32_t channel = 0; channel < 2; ++channel, ++bit) {
    while (bit < 8 && !(ControlWord & (1u << bit))) ++bit;
    if (bit >= 8) return;
    ScrollProbe(bit, frames + channel, count, 2);
  }
}

// --- steps 14 and 16 ---

void BlockEngine::KeepSnapshot() {
  std::lock_guard lock(Lock);
  std::memmove(Snapshot, Snapshot + kIfBlockSamples, (kSnapshotSamples - kIfBlockSamples) * sizeof *Snapshot);
  std::memcpy(Snapshot + kSnapshotSamples - kIfBlockSamples, BlockIf, sizeof BlockIf);
}

// The block's audio to the host (a relaying plug-in may change it during the
// call: the record's samples come back into the block).
void BlockEngine::SendStreamStatus(int16_t* audio) {
  const int32_t header[4] = {16000, 16, 1, static_cast<int32_t>(kAudioSamples)};
  std::memcpy(StatusRecord, header, sizeof header);
  std::memcpy(StatusRecord + sizeof header, audio, kAudioSamples * sizeof *audio);
  std::memset(StatusRecord + sizeof header + kAudioSamples * sizeof *audio, 0, 3);
  Host.SendToHost(QLX_CMD_STREAM_STATUS, 3, sizeof StatusRecord, StatusRecord);
  std::memcpy(audio, StatusRecord + sizeof header, kAudioSamples * sizeof *audio);
}

// --- the whole block ---

void BlockEngine::ProcessBlock(void* block) {
  const bool pci = Host.StartMode == kStartPci && block && !Host.DemoReceiver;
  const uint32_t b = ReadMailbox(block);                 // step 1
  if (b < 1 || b > 5 || !Host.PowerOn || !Host.Built) {  // step 2
    // The DSP reads its playback ring on, one slot per block, while the
    // dropped blocks write nothing: the next ring write starts it over.
    if (!Host.PowerOn) PlaybackRingBehind.store(1);
    if (pci) WriteDspWord(DspAddrMailbox, 0);
    return;
  }
  ApplyPowerOnVolume();  // step 3
  HandOverBanks();       // step 4

  // Step 5: the USB record stream. Audio goes to a free sound buffer, or to
  // the scratch buffer (never played) when all are in use.
  const bool stream = block && Host.StartMode != kStartPci;
  int16_t* output = nullptr;
  int16_t* audio = nullptr;
  if (stream) {
    if (UsbAudio && UsbAudio->queuedCount >= static_cast<LONG>(UsbAudio->outputBufferCount)) UsbAudio->ResetOutput();
    if (UsbAudio) output = static_cast<int16_t*>(UsbAudio->GetFreeOutputBuffer());
    audio = output ? output : ScratchAudio;
    SplitStreamBlock(audio);
    if (SecondaryCarries(2)) QueueSecondaryOutput(audio, kAudioSamples, 16000);
    const bool playing = TransportHas(transport::kPlay);
    if (Host.Scanning && !playing) std::memset(audio, 0, kAudioSamples * sizeof *audio);
    if (Host.TestWindowOpen() || (Host.StudyWindowOpen() && playing)) {
      std::lock_guard lock(Lock);
      ScrollProbe(kProbeTestBit, audio, kAudioSamples, 1);
    }
  }

  const GeneratorSettings generator = Generator.Read();
  GeneratorControlWord(generator);  // step 6
  ReadIfInput(block, b);            // step 7
  WPARAM messageValue = 0;
  if (!Host.Scanning) {                                   // step 8
    if (block && !Host.DemoReceiver) ReadMeasurements();  // step 9
    if (ProbesWanted()) FetchProbes(b);                   // step 10
    // Step 11; while the generator feeds the playback ring, step 12 is
    // skipped: a second ring write per block, or the file read on.
    if (!GeneratorBlock(generator, BlockIf)) messageValue = RecordPlayBlock(BlockIf, audio);  // step 12
    if (SecondaryCarries(1)) QueueSecondaryOutput(BlockIf, kIfBlockSamples, 48000);           // step 13
  }
  KeepSnapshot();               // step 14
  AnnounceBlock(messageValue);  // step 15

  if (stream) {  // step 16
    if (Host.StartMode == kStartUsb && !Host.Scanning) SendStreamStatus(audio);
    if (output) {
      if (TransportHas(transport::kMute)) std::memset(output, 0, kAudioSamples * sizeof *output);
      UsbAudio->QueueOutputBuffer(output);
    }
  }
  if (pci) WriteDspWord(DspAddrMailbox, 0);  // step 17
}

// At most one message is outstanding: the block side posts only while the
// message handler is idle, and stops counting what the handler is using.
void BlockEngine::AnnounceBlock(WPARAM value) {
  const int32_t stage = PostState.load();
  if (stage != 3 && DisplayFill < DisplayBlock) DisplayFill += kIfBlockSamples;
  if (stage != 4 && SpectrumFill < SpectrumLength) SpectrumFill += kIfBlockSamples;
  if (stage != 0) return;
  const bool display = !Host.Scanning && DisplayFill >= DisplayBlock && !Host.IfDisplayBehind();
  const bool spectrum = !TransportHas(transport::kPlay) && SpectrumFill >= SpectrumLength;
  // The end of a recording or playback waits for the handler.
  if (!display && !spectrum && !FileEnded.load()) return;
  int32_t idle = 0;
  if (!PostState.compare_exchange_strong(idle, 1)) return;
  if (Host.DemoReceiver) {
    // The demo receiver's blocks come on the panel's own thread: the handler
    // runs at once instead of a round trip through the message queue. The
    // block is done by now, and a nested block (the host pumping messages
    // inside the handler) finds the state busy and leaves it alone.
    ScanBlockValid = 0;
    Host.RunBlockMessage(value);
    return;
  }
  // A post that fails (a full queue) must not leave the state at 1: no
  // message would ever come to set it back, and the displays and the
  // host's heartbeat would stop for good. The fresh scan block is used up
  // before the post, as the handler may run at once; a failed post gives it
  // back.
  const int32_t valid = ScanBlockValid;
  ScanBlockValid = 0;
  if (!Host.PostBlockMessage(value)) {
    ScanBlockValid = valid;
    PostState.store(0);
  }
}
