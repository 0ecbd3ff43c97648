// Opening and closing the receiver, and the blocks of samples.
//
// The receiver's open, the DSP program's boot and the start of its stream,
// the close, and the demo receiver's blocks of noise. The blocks themselves:
// DemodPanelBlocks.cpp; the USB byte stream: DemodPanelUsbStream.cpp.
#include <cstdlib>
#include <cstring>

#include "DemodPanel.h"
#include "DspImages.h"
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
  if (StartMode == kStartPci) {
    const std::span<const uint16_t> program = DemodPciProgram();
    ApiClient.DspBoot(program.data(), static_cast<uint32_t>(program.size()));
    RefreshControls();
  } else {
    const std::span<const uint16_t> program = DemodUsbProgram();
    ApiClient.DspBoot(program.data(), static_cast<uint32_t>(program.size()));
    // The new program knows none of the cached words: all go out again
    // after the stream synchronises.
    AgcAttackWord = AgcDecayWord = -1;
    AgcMaxGainWord = 0xFFFFFFFF;
    // A sound card that does not open now is retried by the watchdog.
    if (UsbAudio) UsbAudio->Start(0);
    if (!WaitForBlockSize()) {
      StopStreaming();
      return 0;
    }
    StreamFill = 0;
    Synced = 0;
    SetDspControlWord(ControlWord);
    ApiClient.StreamingStart();
  }
  SetupWindow->ApplySecondaryOutput(nullptr);
  return 1;
}

// The USB program reports its block size once it runs. A program that never
// does (no DSP, a dead one) is given up after two seconds, the bound the
// receiver API's own demodulator start keeps.
bool DemodPanel::WaitForBlockSize() {
  constexpr DWORD kBoundMs = 2000;
  const DWORD start = GetTickCount();
  for (;;) {
    uint16_t size = 0;
    if (ApiClient.DspRead(DspAddrBlockSize, &size, 1) == 1 && size != 0) return true;
    if (GetTickCount() - start >= kBoundMs) return false;
    Sleep(5);
  }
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
  if (SecondaryAudio) {
    std::lock_guard lock(PanelLock);
    SecondaryAudio->Stop();
  }
  PublishCapabilities(false);
}

// The demo receiver's IF: noise of -16 .. 16, or silence while the control
// word selects playback or the test generator.
void DemodPanel::DemoBlock(int16_t* ifBlock) {
  if (ControlWord & 0xC000) {
    std::memset(ifBlock, 0, kIfBlockSamples * sizeof *ifBlock);
    return;
  }
  DemoNoise(ifBlock, kIfBlockSamples);
}

void DemodPanel::DemoNoise(int16_t* samples, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(static_cast<double>(std::rand()) * 32 / 32767 - 16);
}
