// The secondary sound output: the blocks the engine hands it, and its
// withdrawal and hand-back around the set-up from the setup dialog's choice
// (SetupDialogSecondary.cpp). The block thread takes the stream from
// SecondaryLive under the engine's lock and marks it in use, then fills and queues its buffer with no
// lock held (the card may keep it waiting). The panel's thread takes the
// stream out of reach under that lock, waits with no lock held until the
// block in progress has let go of it, then stops, configures and starts it
// (a start may wait for the device and show a box), and hands it back.
#include "SecondaryOutput.h"

#include <mutex>

#include "BlockEngine.h"
#include "KQ_AudioWave.h"

uint32_t ConvertForStream(const int16_t* samples, uint32_t count, uint32_t channels, uint32_t bits, void* out,
                          uint32_t capacity) {
  const uint32_t frameBytes = channels * bits / 8;
  if (frameBytes == 0) return 0;
  if (count > capacity / frameBytes) count = capacity / frameBytes;
  if (bits == 8) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < count; ++i) {
      const auto v = static_cast<uint8_t>((static_cast<uint16_t>(samples[i]) >> 8) + 128);
      for (uint32_t c = 0; c < channels; ++c) *bytes++ = v;
    }
  } else {
    auto* words = static_cast<int16_t*>(out);
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t c = 0; c < channels; ++c) *words++ = samples[i];
  }
  return count * frameBytes;
}

uint32_t SecondaryBufferBytes(uint32_t rate, uint32_t channels, uint32_t bits) {
  const uint32_t blockBytes = rate * 768 / 48000 * channels * bits / 8;
  return static_cast<uint32_t>(1.1 * blockBytes) / 4 * 4;
}

void BlockEngine::QueueSecondaryOutput(const int16_t* samples, uint32_t count, uint32_t rate) {
  KQ_AudioWave* out;
  {
    std::lock_guard lock(Lock);
    out = SecondaryLive.load();
    if (!out) return;
    SecondaryInUse.store(1);
  }
  FillSecondaryOutput(out, samples, count, rate);
  SecondaryInUse.store(0);
}

// Block thread, with the stream marked in use and no lock held.
void BlockEngine::FillSecondaryOutput(KQ_AudioWave* out, const int16_t* samples, uint32_t count, uint32_t rate) {
  if (!out->OutputRunning()) return;
  const WAVEFORMATEX& format = out->format.header;
  if (format.nSamplesPerSec != rate) {
    count = KQResampler32_ProcessIn_16_16(&SecondaryResampler, samples, count);
    samples = SecondaryResampler.output;
  }
  void* buffer = out->GetFreeOutputBuffer();
  if (!buffer) return;  // the card is behind: this block is dropped
  const uint32_t bytes =
      ConvertForStream(samples, count, format.nChannels, format.wBitsPerSample, buffer, out->outputBufferSize);
  out->QueueOutputBytes(buffer, bytes);
}

void BlockEngine::WithdrawSecondaryOutput() {
  {
    std::lock_guard lock(Lock);
    SecondaryLive.store(nullptr);
    SecondaryChoice.store(0);
  }
  // A block that took the stream before is still filling or queueing its
  // buffer; the lock above orders its mark before this look.
  while (SecondaryInUse.load()) Sleep(0);
}

void BlockEngine::HandBackSecondaryOutput(int32_t choice) {
  std::lock_guard lock(Lock);
  SecondaryChoice.store(choice);
  SecondaryLive.store(SecondaryAudio);
}
