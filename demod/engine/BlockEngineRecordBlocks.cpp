// The block side of recording and playback: each block's samples go to the
// open file, or the file's samples take their place and go to the DSP's
// playback ring. Runs on the block thread (the panel's thread for the demo
// receiver) and does no window work: an end it finds is left to the panel's
// thread.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "BlockEngine.h"
#include "K751Client.h"
#include "KQ_OwfFile.h"
#include "KQ_RiffWaveFile.h"
#include "ModeTable.h"
#include "TransportState.h"
#include "UtcClock.h"

namespace {

constexpr uint32_t kIfRate = 48000;
constexpr uint32_t kWideSamples = 1024;  // one block of a 64 kHz IF file
constexpr uint32_t kAudioFrames = 256;
constexpr uint32_t kProbeAudio = 4;  // probe buffer of selection bit 0x10

enum class Played { kBlock, kNothing, kEnded };

}  // namespace

WPARAM BlockEngine::RecordPlayBlock(int16_t* ifBlock, int16_t* usbAudio) {
  if (FileEnded.load()) return 0;
  bool ended = false;
  uint32_t count = 0;
  {
    std::lock_guard lock(Lock);
    // The mode is read with the file, under the lock the panel's thread
    // holds while it hands over a file together with its mode: read before,
    // a stop and a new start in between would pair the new file with the
    // old mode (a block written into a file being played).
    const uint32_t t = Host.Transport();
    const auto on = [t](uint32_t bit) { return (t & bit) != 0; };
    KQ_RiffWaveFile* wav = WaveFile;
    KQ_OwfFile* owf = wav ? nullptr : OwfFile;
    if (!wav && !owf) return 0;
    const uint32_t rate = wav ? wav->SampleRate : owf->Header.SampleRate;
    int16_t wide[3 * kWideSamples];
    int16_t* samples;
    if (on(transport::kIf)) {
      samples = rate == kIfRate ? ifBlock : wide;
      count = rate == kIfRate ? kIfBlockSamples : kWideSamples;
    } else if (HandsMonoAudio()) {
      if (!usbAudio) return 0;  // no audio came with this block
      samples = usbAudio, count = kAudioFrames;
    } else if (Host.DemodKind == kDemodKindIsb) {
      samples = BlockProbes, count = 2 * kAudioFrames;  // the DSP's two channels
    } else {
      std::vector<int16_t>& probe = ProbeBuffers[kProbeAudio];
      samples = probe.data() + probe.size() - kAudioFrames, count = kAudioFrames;
    }
    const uint32_t bytes = count * 2;
    if (on(transport::kRecord)) {
      if (!on(transport::kPause) && !(on(transport::kPauseBelowSquelch) && Host.Squelched)) {
        if (wav) {
          ended = !wav->Write(samples, bytes);
          if (ended && wav->WriteFailedSoFar()) RecordWriteFailed.store(1);
        } else {
          const UtcDayTime now = DayTimeOf(UtcFileTimeNow());
          if (!owf->AppendSamples(samples, bytes, now.day, now.msOfDay)) {
            const bool written = owf->WriteBlock() != 0;
            ended = !written || !owf->AppendSamples(samples, bytes, now.day, now.msOfDay);
            if (!written) RecordWriteFailed.store(1);
          }
        }
      }
    } else if (on(transport::kPlay)) {
      Played played = Played::kBlock;
      if (!on(transport::kIf) || samples == wide) std::fill(samples, samples + count, int16_t{0});
      if (!on(transport::kPause)) {
        const uint32_t got = wav ? wav->Read(samples, bytes) : owf->ReadBytes(samples, bytes);
        if (got == 0) {
          if (on(transport::kSkipForwardPressed) || on(transport::kStopPressed)) {
            played = Played::kNothing;  // the user is about to move or stop
          } else if (on(transport::kLoop)) {
            if (wav) wav->SeekBy(-static_cast<int64_t>(wav->DataPosition));
            else owf->SeekBlock(static_cast<uint32_t>(std::max(owf->Header.FirstBlock, 0)));
            played = Played::kNothing;
          } else {
            played = Played::kEnded;
          }
        } else if (got < bytes) {
          std::fill(samples + got / 2, samples + count, int16_t{0});
        }
      }
      if (played == Played::kEnded) ended = true;
      if (played == Played::kBlock) {
        const int16_t* ring = samples;
        uint32_t ringCount = count;
        if (samples == wide) {
          ConvertWideIf(wide, ifBlock);
          ring = ifBlock, ringCount = kIfBlockSamples;
        }
        WritePlaybackRing(ring, ringCount);
      }
    }
  }
  if (ended) {
    FileEnded.store(1);
    // The demo receiver's blocks run on the panel's thread already.
    if (Host.DemoReceiver) Host.StopEndedFile();
  }
  return 2 * (count * kIfRate / kIfBlockSamples);
}

// A 64 kHz IF file's block of 1,024 samples (in wide, which holds 3,072)
// becomes 768 samples at 48 kHz with its 16 kHz centre moved to 12 kHz.
void BlockEngine::ConvertWideIf(int16_t* wide, int16_t* ifBlock) {
  KQFIR1616_Process_16_16(&PlaybackHighPass, wide, wide, kWideSamples, 1, 1);
  KQPitchShift1616_Process_16_16(&PlaybackPitchShift, wide, wide, kWideSamples, 1);
  for (uint32_t i = kWideSamples; i-- > 0;) wide[3 * i] = wide[3 * i + 1] = wide[3 * i + 2] = wide[i];
  KQFIR1616_Process_16_16(&PlaybackLowPass, ifBlock, wide, 3 * kWideSamples, 1, 4);
}

// The ring holds five blocks. After the DSP's input changed, the first
// block goes in twice, so the DSP starts with one in hand, and the control
// word tells it to restart.
void BlockEngine::WritePlaybackRing(const int16_t* block, uint32_t count) {
  // After blocks were dropped the DSP's read position has moved on alone:
  // a restart, as after any change of its input, puts both at the first
  // slot again.
  if (PlaybackRingBehind.exchange(0)) {
    PlaybackRingPos = 0;
    FilterUpdatePending = 1;
  }
  const int writes = FilterUpdatePending ? 2 : 1;
  for (int i = 0; i < writes; ++i) {
    const uint32_t pos = PlaybackRingPos.load();
    Api.DspWrite(DspAddrPlaybackRing + pos, reinterpret_cast<const uint16_t*>(block), count);
    AdvancePlaybackRing(pos, count);
  }
  if (FilterUpdatePending) SetDspControlWord(ControlWord);
}
