// The panel's window messages: WM_USER carries the block side's news to the
// displays and sends the audio spectrum to the host; the rest is the base
// window's.
#include <cstring>

#include "DemodPanel.h"
#include "HandlerScope.h"
#include "SignalDisplay.h"

uint32_t DemodPanel::PublishTransport() {
  using namespace transport;
  auto bit = [](const KQ_Button* b, uint32_t value) { return b && b->down ? value : 0u; };
  const uint32_t bits = bit(RecordButton, kRecord) | bit(PlayButton, kPlay) | bit(PauseButton, kPause) |
                        bit(LoopButton, kLoop) | bit(IfButton, kIf) | bit(MuteButton, kMute) |
                        (SkipForwardButton && SkipForwardButton->pressed ? kSkipForwardPressed : 0u) |
                        (StopButton && StopButton->pressed ? kStopPressed : 0u) |
                        (Settings.PauseBelowSquelch ? kPauseBelowSquelch : 0u);
  TransportBits.store(bits);
  return bits;
}

uint32_t DemodPanel::Transport() {
  return GetCurrentThreadId() == PanelThread ? PublishTransport() : TransportBits.load();
}

LRESULT DemodPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY && !destroying) {
    // The host destroyed its window with the docked panel inside (or before
    // the posted close came): no close will ever reach this window, so the
    // panel ends here, as a close would end it: timer stopped, settings
    // saved, goodbye sent, unlisted. The panel is not touched afterwards.
    const LRESULT result = KQ_Window::HandleMessage(message, wParam, lParam);
    delete this;
    return result;
  }
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST)) {
    // The controls are windowless: their clicks and keys come here. A press
    // of Skip forward or Stop tells the blocks that the user is about to
    // move or stop before the click lands.
    const LRESULT result = KQ_Window::HandleMessage(message, wParam, lParam);
    if (!destroying) PublishTransport();
    return result;
  }
  if (message != WM_USER) return KQ_Window::HandleMessage(message, wParam, lParam);
  if (destroying) return 0;
  // Taken before the refresh: one asked for meanwhile stays for the end.
  if (Engine.RefreshPending.exchange(0)) RefreshControls();
  // The power-on volume went out on the block thread; the windows follow here.
  if (Engine.EnablePending.exchange(0)) Enable(PowerOn != 0);
  Engine.PostState.store(2);
  int16_t copy[kSnapshotSamples];
  float error = 0;
  {
    std::lock_guard lock(Engine.Lock);
    std::memcpy(copy, Engine.Snapshot, sizeof copy);
    if (!Scanning && AfcOn && Engine.FrequencyError != 0) {
      error = Engine.FrequencyError;
      Engine.FrequencyError = 0;
      Engine.FreqErrorCountdown = 125;
    }
  }
  if (error != 0) {
    const auto corrected = static_cast<int64_t>(static_cast<double>(TunedFrequency) - error);
    SendToHost(QLX_CMD_POST_FREQUENCY, static_cast<uint32_t>(corrected), 0, nullptr);
  }
  UpdateRecordingReadouts(wParam);
  if (PowerOn && Settings.ModeId == kModeFm) {
    uint16_t noise = 0;  // no DSP: taken as 0
    ApiClient.DspRead(DspAddrNoiseLevel, &noise, 1);
    NoiseEdit->SetValue(static_cast<int16_t>(noise) / 81);
  }
  Engine.PostState.store(3);
  FeedDisplays(copy);
  if (Engine.SpectrumFill >= Engine.SpectrumLength) {
    Engine.PostState.store(4);
    SendAudioSpectrum(copy);
    Engine.SpectrumFill = 0;
  }
  Engine.PostState.store(0);
  // A refresh asked for after the look above found the state busy and
  // posted nothing, and no further block may come to post: it is posted
  // now. Its asker raises the flag before it tries the state, and this
  // looks at the flag after the state is free, so one of the two posts.
  if (Engine.RefreshPending.load()) Engine.PostKeepAlive();
  return 0;
}

void DemodPanel::FeedDisplays(const int16_t* copy) {
  const uint32_t block = Engine.DisplayBlock;
  if (Scanning || (PauseButton->down && !RecordButton->down) || Engine.DisplayFill < block) return;
  const uint32_t n = block < kSnapshotSamples ? block : kSnapshotSamples;
  const int16_t* newest = copy + kSnapshotSamples - n;
  if (IsVisibleInTree() && !IfDisplay->needsRedraw.load() && !(IfDisplay->state & KQSTATE_PAINTING)) {
    if (!NotchButton->down) {
      IfDisplay->SetSamples16(newest, n, 1);
    } else {
      int16_t notched[kSnapshotSamples];
      std::memcpy(notched, newest, n * sizeof *newest);
      KQNotchFilter2_Process16(&IfNotch, notched, n);
      IfDisplay->SetSamples16Stereo(newest, notched, n, 1);
    }
  }
  FeedToolWindows(copy, n);
  Engine.DisplayFill = 0;
}

// Power per bin of the IF from 4,500 to 19,500 Hz (the 12 kHz IF centre
// plus and minus 7.5 kHz), scaled to full-scale samples.
void DemodPanel::SendAudioSpectrum(const int16_t* copy) {
  const uint32_t length = Engine.SpectrumLength;
  const uint32_t n = length <= kSnapshotSamples ? length : kSnapshotSamples;
  KQFFT2Float_Process_16(&SpectrumFft, copy + kSnapshotSamples - n, n);
  const uint32_t lo = n * 4500 / 48000, hi = n * 19500 / 48000;
  const float scale = 4.0f / (static_cast<float>(n) * 65535.0f);
  float levels[kSnapshotSamples / 2];
  for (uint32_t k = lo; k < hi; ++k) levels[k - lo] = SpectrumFft.power[k] * scale * scale;
  SendToHost(QLX_CMD_AUDIO_SPECTRUM, 15000, static_cast<int32_t>((hi - lo) * sizeof(float)), levels);
}

bool DemodPanel::PostBlockMessage(WPARAM value) { return handle && PostMessageA(handle, WM_USER, value, 0); }

void DemodPanel::RunBlockMessage(WPARAM value) {
  // Called directly, not dispatched: a close the host asks for while it
  // pumps inside the handler's calls still waits for the handler.
  KQ_HandlerScope scope(this);
  HandleMessage(WM_USER, value, 0);
}

bool DemodPanel::IfDisplayBehind() { return IfDisplay->needsRedraw.load(); }

void DemodPanel::StopEndedFile() { StopRecording(nullptr); }
