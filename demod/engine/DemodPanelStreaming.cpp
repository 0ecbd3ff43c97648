// Opening and closing the receiver, and the blocks of samples.
//
// So far: the receiver's open and close, the DSP's open, the capability
// record, and the demo receiver's blocks of noise driven by the panel's
// timer. The DSP program boot, the PCI buffer transfers, the USB stream and
// its sound output, recording and the secondary output come later.
#include <cstdlib>
#include <cstring>

#include "DemodPanel.h"
#include "KQ_AudioWave.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"

int32_t DemodPanel::StartStreaming() {
  // A start while the streams run (another demodulator stopped) would open
  // the receiver again under the running DSP and stream threads: the
  // running streams end first.
  if (StreamsOpen) StopStreaming();
  // Without its copy of the host's record the panel does not know which
  // receiver is its own; an empty serial would open whichever comes first.
  if (!HostRecord) return -1;
  char serial[sizeof(RADIODEVCAPS::Serial) + 1];
  HostSerial(serial);
  if (!ApiClient.OpenBySerial(serial)) return -1;
  ApiClient.SetIF2Frequency(16000);
  const uint32_t mask = StartMode == kStartPci ? 1 : 3;
  if (!ApiClient.DspOpen(mask)) {
    ApiClient.Close();
    return 0;
  }
  StreamsOpen = 1;
  ApiClient.DspReset(mask);
  PublishCapabilities(true);
  SetupWindow->ApplySecondaryOutput(nullptr);
  return 1;
}

void DemodPanel::StopStreaming() {
  if (!StreamsOpen) return;
  StreamsOpen = 0;
  if (StartMode == kStartPci) {
    Settings.MuteOnExit = SetupWindow && SetupWindow->muteOnExitBox ? SetupWindow->muteOnExitBox->checked : 0;
    if (Settings.MuteOnExit) ApiClient.DspReset(1);
  } else {
    ApiClient.DspReset(3);
    ApiClient.Streaming2Stop();
    ApiClient.StreamingStop();
  }
  ApiClient.DspClose();
  ApiClient.Close();
  if (UsbAudio) UsbAudio->Stop();
  if (SecondaryAudio) SecondaryAudio->Stop();
  PublishCapabilities(false);
}

void DemodPanel::StreamTimerTick(void* context, KQ_Timer*) {
  auto* panel = static_cast<DemodPanel*>(context);
  if (panel->DemoReceiver) panel->ProcessBlock(nullptr);
}

void DemodPanel::ProcessStreamBlock() {}

// The demo receiver's IF: noise of -16 .. 16, or silence while the control
// word selects playback or the test generator.
void DemodPanel::DemoBlock(int16_t* ifBlock) {
  if (ControlWord & 0xC000) {
    std::memset(ifBlock, 0, kIfBlockSamples * sizeof *ifBlock);
    return;
  }
  for (uint32_t i = 0; i < kIfBlockSamples; ++i)
    ifBlock[i] = static_cast<int16_t>(static_cast<double>(std::rand()) * 32 / 32767 - 16);
}

void DemodPanel::ProcessBlock(void* block) {
  if (!Built || !PowerOn) return;  // dropped
  HandOverBanks();
  if (block) return;  // receiver blocks come with the DSP program
  int16_t ifBlock[kIfBlockSamples];
  DemoBlock(ifBlock);
  std::memmove(Snapshot, Snapshot + kIfBlockSamples, (kSnapshotSamples - kIfBlockSamples) * sizeof *Snapshot);
  std::memcpy(Snapshot + kSnapshotSamples - kIfBlockSamples, ifBlock, sizeof ifBlock);
  AnnounceBlock(0);
}

// At most one message is outstanding: the block side posts only while the
// message handler is idle, and stops counting what the handler is using.
void DemodPanel::AnnounceBlock(WPARAM value) {
  const int32_t stage = PostState.load();
  if (stage != 3 && DisplayFill < DisplayBlock) DisplayFill += kIfBlockSamples;
  if (stage != 4 && SpectrumFill < SpectrumLength) SpectrumFill += kIfBlockSamples;
  if (stage != 0) return;
  const bool display = !Scanning && DisplayFill >= DisplayBlock && !IfDisplay->needsRedraw.load();
  const bool spectrum = !PlayButton->down && SpectrumFill >= SpectrumLength;
  if (!display && !spectrum) return;
  PostState.store(1);
  // Nothing posted (the window is gone) means no handler will ever reset
  // the stage, and the power-off wait would run out every time.
  if (!handle || !PostMessageA(handle, WM_USER, value, 0)) PostState.store(0);
  ScanBlockValid = 0;
}
