// Prints what demodulating one receiver costs the panel: the block thread's
// time per block and the message handler's, on a simulated PCI and a
// simulated USB receiver (panel shown, display fed, spectrum sent), with a
// breakdown by stage; the share of recording and playback (an IF recording,
// a 48 kHz and a 64 kHz IF playback) on the PCI receiver; and, apart, the
// demo receiver's blocks and the secondary output's resampling. Not a test: run it by hand.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemodPanel.h"
#include "FakeHost.h"
#include "InstanceList.h"
#include "KQ_FatalBox.h"
#include "PluginExports.h"
#include "RegistrySearchPath.h"
#include "SignalDisplay.h"
#include "TempDir.h"
#include "Toolkit.h"
#include "WaveBytes.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency{};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// Time spent in the callbacks the receiver API calls on its own threads.
struct BlockClock {
  DemodPanel* panel = nullptr;
  volatile double spent = 0;
  volatile LONG calls = 0;
};

void TimedBlock(void* context, RadioDspClient*) {
  auto* clock = static_cast<BlockClock*>(context);
  const double start = Now();
  clock->panel->Engine.ProcessBlock(clock->panel);
  clock->spent = clock->spent + (Now() - start);
  InterlockedIncrement(&clock->calls);
}

void TimedStream(void* context, RadioDspClient*) {
  auto* clock = static_cast<BlockClock*>(context);
  const double start = Now();
  clock->panel->Engine.ProcessStreamBlock();
  clock->spent = clock->spent + (Now() - start);
  InterlockedIncrement(&clock->calls);
}

// Dispatches the thread's messages, timing the panel's WM_USER.
struct MessageClock {
  double spent = 0;
  int messages = 0;
  void Pump(HWND panel) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      const bool timed = msg.hwnd == panel && msg.message == WM_USER;
      const double start = timed ? Now() : 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (timed) {
        spent += Now() - start;
        ++messages;
      }
    }
  }
};

// Microseconds per call of work, the best of five rounds.
double Time(const std::function<void()>& work, int calls) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const double start = Now();
    for (int i = 0; i < calls; ++i) work();
    best = std::min(best, (Now() - start) / calls);
  }
  return best;
}

int AnswerFatal(const char*, const char*, int) { return 1; }

DemodPanel* Start(demodtest::CapsBlock& caps) {
  const int32_t before = InstanceCount;
  uint32_t mask = 0;
  if (qlxPluginStart(1, caps.caps(), &demodtest::FakeHost::Callback, &mask) == -1 || InstanceCount != before + 1)
    return nullptr;
  return InstanceList[before];
}

void Report(const char* name, const BlockClock& blocks, const MessageClock& messages, int n) {
  const double handler = messages.spent / n;
  std::printf(
      "%s: %d blocks; block thread %.1f us per block (%ld calls), message handler %.1f us per block "
      "(%d messages, %.1f us each); total %.1f us per 16 ms block = %.2f %% of one core\n",
      name, n, blocks.spent / n, static_cast<long>(blocks.calls), handler, messages.messages,
      messages.spent / std::max(messages.messages, 1), blocks.spent / n + handler,
      (blocks.spent / n + handler) / 160.0);
}

// The message handler's stages: a message with nothing due, with the IF
// display due, with the spectrum due; and the spectrum's transform alone.
void HandlerStages(DemodPanel* panel) {
  auto message = [&](bool display, bool spectrum) {
    return Time(
        [&] {
          panel->Engine.DisplayFill = display ? panel->Engine.DisplayBlock.load() : 0;
          panel->Engine.SpectrumFill = spectrum ? panel->Engine.SpectrumLength.load() : 0;
          panel->Engine.PostState.store(1);
          panel->HandleMessage(WM_USER, 0, 0);
        },
        100);
  };
  const double idle = message(false, false), display = message(true, false), spectrum = message(false, true);
  std::printf(
      "  handler stages: message with nothing due %.1f us, IF display due %.1f us, spectrum due %.1f us "
      "(its %u-point transform alone %.1f us)\n",
      idle, display, spectrum, panel->Engine.SpectrumLength.load(),
      Time([&] { KQFFT2Float_Process_16(&panel->SpectrumFft, panel->Engine.Snapshot, panel->Engine.SpectrumLength); },
           100));
}

// The whole PCI block on this thread, without the interrupt thread's
// wake-up and without posting (a message stands out meanwhile).
double DirectBlock(DemodPanel* panel) {
  panel->Engine.PostState.store(1);
  const double direct = Time(
      [&] {
        const uint16_t b = 1;
        SimDspPoke(0, 0, DspAddrMailbox, &b, 1);
        panel->Engine.ProcessBlock(panel);
      },
      500);
  panel->Engine.PostState.store(0);
  return direct;
}

void RunPci(DemodPanel* panel, int n) {
  BlockClock blocks{panel};
  panel->ApiClient.dspCallback.Set(&TimedBlock, &blocks);
  MessageClock messages;
  for (int i = 0; i < n; ++i) {
    SimDemodStep(0, 2000);
    messages.Pump(panel->handle);
  }
  Sleep(20);
  messages.Pump(panel->handle);
  Report("PCI receiver", blocks, messages, n);

  // The block thread's stages, each alone.
  int16_t words[768];
  std::printf(
      "  stages: IF read (768 words) %.1f us, measurements (6) %.1f us, probe buffer (512) %.1f us, "
      "mailbox read + acknowledgement %.1f us, snapshot scroll %.1f us\n",
      Time([&] { panel->ApiClient.DspRead(DspAddrIfBuffer + 768, reinterpret_cast<uint16_t*>(words), 768); }, 200),
      Time([&] { panel->ApiClient.DspRead(DspAddrMeasurements, reinterpret_cast<uint16_t*>(words), 6); }, 200),
      Time([&] { panel->ApiClient.DspRead(DspAddrAudioBuffer, reinterpret_cast<uint16_t*>(words), 512); }, 200),
      Time(
          [&] {
            uint16_t b = 0;
            panel->ApiClient.DspRead(DspAddrMailbox, &b, 1);
            panel->WriteDspWord(DspAddrMailbox, 0);
          },
          200),
      Time(
          [&] {
            std::lock_guard lock(panel->Engine.Lock);
            std::memmove(panel->Engine.Snapshot, panel->Engine.Snapshot + 768, (4096 - 768) * 2);
          },
          2000));
  std::printf("  one block called on this thread, without its message: %.1f us\n", DirectBlock(panel));
  HandlerStages(panel);
}

// The block side of recording and playback alone, and the whole block on
// this thread around it (without its message), for each kind of file.
void RecordingShare(DemodPanel* panel, const char* name) {
  const double alone = Time([&] { panel->Engine.RecordPlayBlock(panel->Engine.BlockIf, nullptr); }, 500);
  const double block = DirectBlock(panel);
  std::printf("  %s: recording/playback %.1f us per block (%.2f %% of one core), whole block %.1f us\n", name, alone,
              alone / 160.0, block);
  if (!panel->PlayButton->down) return;
  // The ring write goes through the simulated device's host port, word by
  // word: a figure of the simulation more than of the panel.
  const double ring = Time([&] { panel->Engine.WritePlaybackRing(panel->Engine.BlockIf, 768); }, 500);
  std::printf("    of which the ring write of 768 words %.1f us\n", ring);
}

void RunRecording(DemodPanel* panel) {
  ovktest::TempDir files;
  auto open = [&](const char* file, KQ_Button* button, void (DemodPanel::*start)(KQ_Window*)) {
    std::strcpy(panel->Settings.RecordFileName, files.file(file).c_str());
    panel->Settings.WriteMode = 0;
    button->SetDown(1);
    (panel->*start)(nullptr);
    return button->down != 0;
  };
  std::printf("PCI receiver, recording and playback:\n");
  if (open("bench.if.wav", panel->RecordButton, &DemodPanel::StartRecording)) RecordingShare(panel, "IF recording");
  panel->StopRecording(nullptr);
  panel->LoopButton->SetDown(1);  // the playbacks never end
  if (open("bench.if.wav", panel->PlayButton, &DemodPanel::OpenPlayback)) RecordingShare(panel, "48 kHz IF playback");
  panel->StopRecording(nullptr);
  std::string tone(2 * 64000, '\0');
  for (size_t i = 0; i < tone.size() / 2; ++i) {
    const auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.141592653589793 * 16000.0 * i / 64000.0));
    std::memcpy(tone.data() + 2 * i, &v, 2);
  }
  ovktest::WriteFileBytes(files.file("wide.if.wav"), wavebytes::Riff(wavebytes::Pcm16(1, 64000, tone)));
  if (open("wide.if.wav", panel->PlayButton, &DemodPanel::OpenPlayback)) {
    RecordingShare(panel, "64 kHz IF playback");
    int16_t wide[3072];
    std::memcpy(wide, tone.data(), 2048);
    std::printf("    its conversion alone (high-pass, pitch shift, low-pass by 4): %.1f us per block\n",
                Time([&] { panel->Engine.ConvertWideIf(wide, panel->Engine.BlockIf); }, 500));
  }
  panel->StopRecording(nullptr);
  panel->LoopButton->SetDown(0);
}

void RunUsb(DemodPanel* panel, int n) {
  BlockClock blocks{panel};
  panel->ApiClient.streamCallback.Set(&TimedStream, &blocks);
  MessageClock messages;
  for (int i = 0; i < n; ++i) {
    SimDemodStep(1, 0);
    // The stream thread reads what was pushed before the next block.
    for (int wait = 0; wait < 200; ++wait) {
      SimRing* ring = SimStreamRing(1, 0);
      if (!ring || ring->read == ring->write) break;
      Sleep(0);
    }
    messages.Pump(panel->handle);
  }
  Sleep(20);
  messages.Pump(panel->handle);
  Report("USB receiver", blocks, messages, n);
}

// Runs work on a panel of the given receiver, then closes it; false when
// the panel did not start.
bool WithPanel(const char* product, const char* serial, const std::function<void(DemodPanel*)>& work) {
  demodtest::CapsBlock caps("Orvantis Communications", product, serial);
  DemodPanel* panel = Start(caps);
  if (!panel) {
    std::printf("the panel on %s did not start\n", product);
    return false;
  }
  work(panel);
  qlxPluginNotify(1, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
  MessageClock().Pump(nullptr);
  return true;
}

void RunDemo(DemodPanel* panel, int n) {
  panel->StreamTimer.Stop();
  MessageClock messages;
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    panel->Engine.ProcessBlock(nullptr);
    messages.Pump(panel->handle);
  }
  std::printf("demo receiver: %.1f us per block with all its messages and painting (handler %.1f us per block)\n",
              (Now() - start) / n, messages.spent / n);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
  ToolkitStartup(GetModuleHandleA(nullptr));
  SetFatalHandler(&AnswerFatal);
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry(folder.path());
  demodtest::FakeHost host(&qlxPluginNotify);
  SimReset();
  SimAddDevice("SIM00001", FALSE);
  SimAddDevice("SIM00002", TRUE);
  const SimSignal am{1000, 8000, kSimModAm, 50, 0, 1000, 100};
  SimDemodSignal(0, &am);
  SimDemodSignal(1, &am);
  const bool ran = WithPanel("K7PCIv13", "SIM00001",
                             [&](DemodPanel* panel) {
                               RunPci(panel, n);
                               RunRecording(panel);
                             }) &&
                   WithPanel("K7USBv13", "SIM00002", [&](DemodPanel* panel) { RunUsb(panel, n); }) &&
                   WithPanel("K7PCIv13-demo", "**DEMO**", [&](DemodPanel* panel) { RunDemo(panel, n); });
  if (!ran) return 1;
  {
    KQResampler32 r{};
    KQResampler32_Construct(&r);
    std::vector<int16_t> in(768);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    KQResampler32_Setup(&r, 16000, 11025, 0.0025f, 127);
    KQResampler32_BufferSize(&r, 256);
    const double audio = Time([&] { KQResampler32_ProcessIn_16_16(&r, in.data(), 256); }, 500);
    KQResampler32_Setup(&r, 48000, 44100, 0.0025f, 127);
    KQResampler32_BufferSize(&r, 768);
    const double ifs = Time([&] { KQResampler32_ProcessIn_16_16(&r, in.data(), 768); }, 200);
    std::printf(
        "secondary output resampling: audio 16,000 -> 11,025 Hz %.1f us per block, "
        "IF 48,000 -> 44,100 Hz %.1f us per block\n",
        audio, ifs);
    KQResampler32_Destruct(&r, 0);
  }
  SimReset();
  ToolkitShutdown();
  return 0;
}
