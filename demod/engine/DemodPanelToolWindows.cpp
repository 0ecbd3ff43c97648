// The panel's side of its tool windows: opening and closing the structure
// and signal-parameter windows, the probe stream they need, keeping their
// captions and read-outs in step with the controls, feeding them from the
// message handler, and the demo receiver's probe samples and test
// generator.
#include <cstdlib>
#include <cstring>

#include "DemodPanel.h"
#include "KQ_MessagePump.h"
#include "StudyWindow.h"
#include "TestWindow.h"

namespace {

// Closes a tool window and pumps until its destructor has run.
template <class Window>
void CloseAndWait(Window*& slot) {
  Window* open = slot;
  if (!open) return;
  open->Close();
  for (int i = 0; i < 1000 && slot == open; ++i) ProcessPendingMessages(nullptr);
}

}  // namespace

void DemodPanel::StartProbeStream() {
  ApiClient.Streaming2Start(DspAddrProbeStream, DspAddrAudioBuffer, DspAddrAudioBufferEnd);
}

void DemodPanel::StopProbeStream() { ApiClient.Streaming2Stop(); }

void DemodPanel::ToggleStudyWindow(KQ_Window*) {
  if (ActiveStudyWindow) {
    ActiveStudyWindow->Close();
    return;
  }
  if (Settings.ModeId == 9) return;
  CloseAndWait(ActiveTestWindow);
  if (!PlayButton->down) StartProbeStream();
  ActiveStudyWindow = new StudyWindow(this);
  ActiveStudyWindow->Show(SW_SHOW);
}

void DemodPanel::ToggleTestWindow(KQ_Window*) {
  if (ActiveTestWindow) {
    ActiveTestWindow->Close();
    return;
  }
  if (ActiveStudyWindow) {
    ToggleStudyWindow(nullptr);
    CloseAndWait(ActiveStudyWindow);
  }
  ProcessPendingMessages(nullptr);
  ActiveTestWindow = new TestWindow(this);
  ActiveTestWindow->Show(SW_SHOW);
}

// A dying panel closes its tool windows while its streams, client and
// buffers are still there for their destructors.
void DemodPanel::CloseToolWindows() {
  CloseAndWait(ActiveStudyWindow);
  CloseAndWait(ActiveTestWindow);
  // A window that did not go while pumping is let go of: its destructor then
  // no longer reaches the panel.
  ActiveStudyWindow = nullptr;
  ActiveTestWindow = nullptr;
  Generator.Write(GeneratorSettings{});
}

void DemodPanel::ToolWindowsAfterControl(bool modeChanged) {
  if (ActiveStudyWindow) ActiveStudyWindow->UpdateTitle();
  if (modeChanged && ActiveTestWindow) ActiveTestWindow->UpdateForMode();
}

void DemodPanel::MinimizeToolWindows(bool minimized) {
  for (KQ_Window* w : {static_cast<KQ_Window*>(ActiveStudyWindow), static_cast<KQ_Window*>(ActiveTestWindow)})
    if (w) w->Show(minimized ? SW_MINIMIZE : SW_SHOW);
}

void DemodPanel::FeedToolWindows(const int16_t* copy, uint32_t count) {
  // The structure window's IF display reads 2,048 samples from the pointer.
  const uint32_t n = count < 2048 ? 2048 : count;
  if (ActiveStudyWindow) ActiveStudyWindow->FeedSamples(copy + kSnapshotSamples - n);
  if (ActiveTestWindow) ActiveTestWindow->MeasureTestSignal();
}

bool DemodPanel::ProbeSamplesWanted() const {
  const bool play = PlayButton->down != 0;
  if (ActiveStudyWindow && !play) return true;
  if (StartMode != kStartPci) return false;
  const bool audioRecording = RecordButton->down && !IfButton->down;
  const bool secondaryAudio = Settings.SecondaryOutput == 2 && SecondaryAudio;
  return ActiveStudyWindow || secondaryAudio || ActiveTestWindow || audioRecording;
}

// Frames of two channels: the first goes to the buffer of the lower selected
// bit of the control word, the second to the next selected bit; a channel
// with no selected bit left is dropped.
void DemodPanel::AppendProbeFrames(const int16_t* frames, uint32_t count) {
  int bits[2] = {-1, -1};
  int found = 0;
  for (int b = 0; b < 8 && found < 2; ++b)
    if (ControlWord >> b & 1u) bits[found++] = b;
  std::lock_guard<std::mutex> hold(ProbeLock);
  for (int channel = 0; channel < 2; ++channel) {
    if (bits[channel] < 0) continue;
    std::vector<int16_t>& buffer = ProbeBuffers[bits[channel]];
    const size_t size = buffer.size();
    const size_t n = count < size ? count : size;
    std::memmove(buffer.data(), buffer.data() + n, (size - n) * sizeof(int16_t));
    for (size_t i = 0; i < n; ++i) buffer[size - n + i] = frames[2 * (count - n + i) + channel];
  }
}

void DemodPanel::DemoProbeBlock() {
  if (!ProbeSamplesWanted()) return;
  int16_t words[512];
  for (int16_t& w : words) w = static_cast<int16_t>(static_cast<double>(std::rand()) * 32 / 32767 - 16);
  AppendProbeFrames(words, 256);
}

// The generator takes over the IF input through the playback ring: the
// control word carries 0x8000 (and 0x2000 once) while it runs, and loses
// 0x8000 again when it stops and nothing is played back.
void DemodPanel::GeneratorControlWord(const GeneratorSettings& g) {
  if (g.on && !(ControlWord & 0x8000)) {
    FilterUpdatePending = 1;
    SetDspControlWord(ControlWord);
    PlaybackRingPos = 0;
  } else if (!PlayButton->down && (ControlWord & 0x8000)) {
    SetDspControlWord(ControlWord);
  }
}

bool DemodPanel::GeneratorBlock(const GeneratorSettings& g, int16_t* ifBlock) {
  if (!g.on) return false;
  FillGeneratorBlock(ifBlock, kIfBlockSamples, g, GeneratorPhase);
  if (StreamsOpen) {
    ApiClient.DspWrite(DspAddrPlaybackRing + PlaybackRingPos, reinterpret_cast<const uint16_t*>(ifBlock),
                       kIfBlockSamples);
    PlaybackRingPos = (PlaybackRingPos + kIfBlockSamples) % (5 * kIfBlockSamples);
  }
  return true;
}
