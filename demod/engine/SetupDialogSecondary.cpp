// The setup dialog's secondary output: the device and the choice (IF at
// 48,000 Hz, or the demodulated audio) set up the stream while the block
// engine has let go of it, and hand it back once it runs.
#include <cstdio>

#include "DemodPanel.h"
#include "KQ_AudioWave.h"
#include "KQ_CheckBox.h"
#include "KQ_DeviceComboBoxes.h"
#include "SecondaryOutput.h"
#include "SetupDialog.h"

namespace {

// The resampler's rate ratios: within 16:1 either way.
bool ResamplerTakes(uint32_t from, uint32_t to) { return to != 0 && to <= 16 * from && from <= 16 * to; }

}  // namespace

void SetupDialog::ApplySecondaryOutput(KQ_Window* sender) {
  SettingsRecord& s = panel->Settings;
  KQ_AudioWave* wave = panel->Engine.SecondaryAudio;
  // A device chosen from the list restarted a running stream before this
  // call, and a refusal was shown then: it is not shown a second time.
  const bool told = sender == waveOutCombo && !wave->OutputRunning() && wave->showErrors;
  panel->Engine.WithdrawSecondaryOutput();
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
      KQResampler32_Setup(&panel->Engine.SecondaryResampler, 48000.0f, static_cast<float>(format.nSamplesPerSec),
                          0.0025f, 127);
      KQResampler32_BufferSize(&panel->Engine.SecondaryResampler, 768);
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
    KQResampler32_Setup(&panel->Engine.SecondaryResampler, 16000.0f, static_cast<float>(format.nSamplesPerSec), 0.0025f,
                        127);
    KQResampler32_BufferSize(&panel->Engine.SecondaryResampler, 256);
    // The audio comes from probe 0x10 of the DSP's buffer on PCI receivers.
    const uint32_t probes = panel->Engine.ControlWord & 0xFF;
    if (panel->StartMode == kStartPci && !(probes & 0x10) && probes)
      panel->Engine.SetDspControlWord((probes & (0u - probes)) | 0x10);
  } else {
    s.SecondaryOutput = 0;
    return;
  }
  wave->SetOutputBufferSize(SecondaryBufferBytes(format.nSamplesPerSec, format.nChannels, format.wBitsPerSample));
  if (!wave->Start(sender != nullptr && !told)) {
    box->SetChecked(0);  // SecondaryOutput keeps the choice
    return;
  }
  panel->Engine.HandBackSecondaryOutput(s.SecondaryOutput);
}
