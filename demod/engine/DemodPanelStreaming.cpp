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

namespace {

// DemodPanel::ProgramBooting: the USB program's boot.
constexpr int32_t kBootNone = 0;       // none under way (or the stream runs)
constexpr int32_t kBootAnnounced = 1;  // booting, the modes published
constexpr int32_t kBootGivenUp = 2;    // did not come up; the modes withdrawn
constexpr int32_t kBootQuiet = 3;      // booting again, the modes still withdrawn

}  // namespace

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
  if (StartMode == kStartPci) {
    PublishCapabilities(true);
    const std::span<const uint16_t> program = DemodPciProgram();
    ApiClient.DspBoot(program.data(), static_cast<uint32_t>(program.size()));
    RefreshControls();
    SetupWindow->ApplySecondaryOutput(nullptr);
    return 1;
  }
  // A retry after a program that did not come up keeps the modes withdrawn
  // until one does: the host's mode list does not come and go each time.
  const bool retry = ProgramBooting == kBootGivenUp;
  if (!retry) PublishCapabilities(true);
  const std::span<const uint16_t> program = DemodUsbProgram();
  ApiClient.DspBoot(program.data(), static_cast<uint32_t>(program.size()));
  // The new program knows none of the cached words: all go out again
  // after the stream synchronises.
  AgcAttackWord = AgcDecayWord = -1;
  AgcMaxGainWord = 0xFFFFFFFF;
  // A sound card that does not open now is retried by the watchdog.
  if (UsbAudio) UsbAudio->Start(0);
  BootStartTick = GetTickCount();
  ProgramBooting = retry ? kBootQuiet : kBootAnnounced;
  if (StartMode == kStartUsb) {
    // The program is not waited for here, on the host's thread: the
    // watchdog's ticks look again until the bound has passed.
    return BootedProgramStreams();
  }
  // A serial receiver has no watchdog to look again: its one start waits.
  int32_t started = 0;
  while ((ProgramBooting == kBootAnnounced || ProgramBooting == kBootQuiet) && (started = BootedProgramStreams()) == 0)
    Sleep(5);
  return started;
}

// The USB program reports its block size once it runs. A program that never
// does (no DSP, a dead one) is given up two seconds after its boot, the
// bound the receiver API's own demodulator start keeps, and the watchdog
// boots it again on a later tick. 1 once the stream started, 0 while the
// program boots or after the start was given up.
int32_t DemodPanel::BootedProgramStreams() {
  constexpr DWORD kBoundMs = 2000;
  uint16_t size = 0;
  if (ApiClient.DspRead(DspAddrBlockSize, &size, 1) != 1 || size == 0) {
    if (GetTickCount() - BootStartTick >= kBoundMs) {
      StopStreaming();
      ProgramBooting = kBootGivenUp;
    }
    return 0;
  }
  const bool quiet = ProgramBooting == kBootQuiet;
  ProgramBooting = kBootNone;
  StreamFill = 0;
  Synced = 0;
  SetDspControlWord(ControlWord);
  // A fresh program's playback ring starts at its first slot: a playback
  // that goes on starts it again there, with its first block twice.
  PlaybackRingPos = 0;
  FilterUpdatePending = 1;
  // A refused stream start leaves nothing half open: the watchdog tries
  // the whole start again.
  if (!ApiClient.StreamingStart()) {
    ProgramBooting = quiet ? kBootQuiet : kBootAnnounced;  // what the stop withdraws
    StopStreaming();
    return 0;
  }
  if (quiet) PublishCapabilities(true);
  SetupWindow->ApplySecondaryOutput(nullptr);
  return 1;
}

void DemodPanel::StopStreaming() {
  if (!StreamsOpen) return;
  StreamsOpen = 0;
  const bool announced = ProgramBooting != kBootQuiet;
  ProgramBooting = kBootNone;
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
    WithdrawSecondaryOutput();
    SecondaryAudio->Stop();  // no lock held: the stop waits for the worker
  }
  if (announced) PublishCapabilities(false);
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
