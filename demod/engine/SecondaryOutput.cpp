// The secondary sound output: its set-up from the setup dialog's choice
// (IF at 48,000 Hz, or the demodulated audio) and the blocks the engine
// hands it. The block thread takes the stream from SecondaryLive under the
// panel's lock and marks it in use, then fills and queues its buffer with no
// lock held (the card may keep it waiting). The panel's thread takes the
// stream out of reach under that lock, waits with no lock held until the
// block in progress has let go of it, then stops, configures and starts it
// (a start may wait for the device and show a box), and hands it back.
#include "SecondaryOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "DemodPanel.h"
#include "KQ_AudioWave.h"
#include "KQ_CheckBox.h"
#include "KQ_DeviceComboBoxes.h"
#include "SetupDialog.h"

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

void DemodPanel::QueueSecondaryOutput(const int16_t* samples, uint32_t count, uint32_t rate) {
  KQ_AudioWave* out;
  {
    std::lock_guard lock(PanelLock);
    out = SecondaryLive.load();
    if (!out) return;
    SecondaryInUse.store(1);
  }
  FillSecondaryOutput(out, samples, count, rate);
  SecondaryInUse.store(0);
}

// Block thread, with the stream marked in use and no lock held.
void DemodPanel::FillSecondaryOutput(KQ_AudioWave* out, const int16_t* samples, uint32_t count, uint32_t rate) {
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

namespace {

// The resampler's rate ratios: within 16:1 either way.
bool ResamplerTakes(uint32_t from, uint32_t to) { return to != 0 && to <= 16 * from && from <= 16 * to; }

}  // namespace

void DemodPanel::WithdrawSecondaryOutput() {
  {
    std::lock_guard lock(PanelLock);
    SecondaryLive.store(nullptr);
    SecondaryChoice.store(0);
  }
  // A block that took the stream before is still filling or queueing its
  // buffer; the lock above orders its mark before this look.
  while (SecondaryInUse.load()) Sleep(0);
}

void DemodPanel::HandBackSecondaryOutput(int32_t choice) {
  std::lock_guard lock(PanelLock);
  SecondaryChoice.store(choice);
  SecondaryLive.store(SecondaryAudio);
}

void SetupDialog::ApplySecondaryOutput(KQ_Window* sender) {
  SettingsRecord& s = panel->Settings;
  KQ_AudioWave* wave = panel->SecondaryAudio;
  // A device chosen from the list restarted a running stream before this
  // call, and a refusal was shown then: it is not shown a second time.
  const bool told = sender == waveOutCombo && !wave->OutputRunning() && wave->showErrors;
  panel->WithdrawSecondaryOutput();
  wave->Stop();
  const char* device = waveOutCombo->name.text ? waveOutCombo->name.text : "";
  std::snprintf(s.WaveOutDeviceName, sizeof s.WaveOutDeviceName, "%s", device);  // longer names are cut
  if (waveOutCombo->selected >= 0) wave->SetOutputDevice(waveOutCombo->selected);
  const bool virtualCard = wave->QueryVirtualCardFormat(2) != 0;
  const WAVEFORMATEX& format = wave->format.header;
  KQ_CheckBox* box = nullptr;
  if (secondaryIfBox->checked) {
    s.SecondaryOutput = 1;
    box = secondaryIfBox;
    if (virtualCard) {
      if (!ResamplerTakes(48000, format.nSamplesPerSec)) {
        box->SetChecked(0);  // a rate the resampler cannot reach: no stream
        return;
      }
      KQResampler32_Setup(&panel->SecondaryResampler, 48000.0f, static_cast<float>(format.nSamplesPerSec), 0.0025f,
                          127);
      KQResampler32_BufferSize(&panel->SecondaryResampler, 768);
    } else {
      wave->SetBits(16);
      wave->SetChannels(2);
      wave->SetSampleRate(48000);
    }
  } else if (secondaryAudioBox->checked) {
    s.SecondaryOutput = 2;
    box = secondaryAudioBox;
    if (!virtualCard) {
      wave->SetBits(16);
      wave->SetChannels(1);
      wave->SetSampleRate(11025);
    } else if (!ResamplerTakes(16000, format.nSamplesPerSec)) {
      box->SetChecked(0);
      return;
    }
    KQResampler32_Setup(&panel->SecondaryResampler, 16000.0f, static_cast<float>(format.nSamplesPerSec), 0.0025f,
                        127);
    KQResampler32_BufferSize(&panel->SecondaryResampler, 256);
    // The audio comes from probe 0x10 of the DSP's buffer on PCI receivers.
    const uint32_t probes = panel->ControlWord & 0xFF;
    if (panel->StartMode == kStartPci && !(probes & 0x10) && probes)
      panel->SetDspControlWord((probes & (0u - probes)) | 0x10);
  } else {
    s.SecondaryOutput = 0;
    return;
  }
  wave->SetOutputBufferSize(SecondaryBufferBytes(format.nSamplesPerSec, format.nChannels, format.wBitsPerSample));
  if (!wave->Start(sender != nullptr && !told)) {
    box->SetChecked(0);  // SecondaryOutput keeps the choice
    return;
  }
  panel->HandBackSecondaryOutput(s.SecondaryOutput);
}
