// Opening and closing the receiver, and the blocks of samples.
//
// The receiver's open, the DSP program's boot and the start of its stream,
// the close, and the panel's timer: the demo receiver's blocks and the USB
// receivers' watchdog. The blocks themselves are the engine's
// (BlockEngineBlocks.cpp, BlockEngineUsbStream.cpp).
#include <cstdlib>
#include <cstring>

#include "DemodPanel.h"
#include "DspImages.h"
#include "HandlerScope.h"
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
  if (Engine.UsbAudio) Engine.UsbAudio->StartOnce();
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
  Engine.StreamFill = 0;
  Engine.Synced = 0;
  Engine.SetDspControlWord(Engine.ControlWord);
  // A fresh program's playback ring starts at its first slot: a playback
  // that goes on starts it again there, with its first block twice.
  Engine.PlaybackRingPos = 0;
  Engine.FilterUpdatePending = 1;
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
  if (Engine.UsbAudio) Engine.UsbAudio->Stop();
  if (Engine.SecondaryAudio) {
    Engine.WithdrawSecondaryOutput();
    Engine.SecondaryAudio->Stop();  // no lock held: the stop waits for the worker
  }
  if (announced) PublishCapabilities(false);
}

// A monotonic clock in microseconds, for the demo receiver's block pace.
static uint64_t DemoClockNow() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const uint64_t f = static_cast<uint64_t>(frequency.QuadPart), c = static_cast<uint64_t>(count.QuadPart);
  return c / f * 1000000 + c % f * 1000000 / f;
}

// The panel timer: the demo receiver's blocks, as many as block times have
// passed (the timer fires at the system's granularity, not every block);
// on USB receivers a watchdog that stops a receiver that went away, starts one that came back, and
// reopens only the sound card when that alone is closed (a missing or busy
// sound device never restarts a streaming receiver and never shows a box).
void DemodPanel::StreamTimerTick(void* context, KQ_Timer*) {
  auto* panel = static_cast<DemodPanel*>(context);
  // A thread timer's call is no window message: marked here, so a close
  // dispatched by a pump inside a block waits until the tick has returned.
  KQ_HandlerScope scope(panel);
  if (panel->DemoReceiver) {
    const uint32_t due = panel->DemoPacer.Due(DemoClockNow());
    for (uint32_t n = 0; n < due; ++n) panel->Engine.ProcessBlock(nullptr);
  } else if (panel->StartMode == kStartUsb) panel->UsbWatchdog();
}

bool DemodPanel::UsbWatchdog() {
  if (!StreamsOpen) return StartStreaming() == 1;
  if (!ApiClient.IsDeviceConnected()) {
    StopStreaming();
    return false;
  }
  if (ProgramBooting == 1 || ProgramBooting == 3) return BootedProgramStreams() == 1;  // booting
  // One open a tick: a missing card must not hold the host's thread for the
  // retries on every tick; the next tick tries again.
  if (Engine.UsbAudio && !Engine.UsbAudio->OutputRunning()) return Engine.UsbAudio->StartOnce() != 0;
  return true;
}

// PCI receivers read their probes from DSP memory; the demo receiver makes
// its own.
bool DemodPanel::ProbeStreamWanted() const {
  return ActiveStudyWindow.load() && StreamsOpen && StartMode != kStartPci && !DemoReceiver;
}
