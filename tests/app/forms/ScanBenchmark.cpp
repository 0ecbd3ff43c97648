// Prints how fast the scanner goes on the demo receiver with the real
// demodulator docked, whose demo blocks are the heartbeat: the spectrum
// blocks per second, the channels per second stepped when nothing is found
// (squelch -20 dBm) for a Memory scan over 200 channels and a Range scan
// with a 5 kHz step, and, with the squelch asked at -140 dBm (the squelch
// field holds it at its lowest, -130 dBm, where the demo's noise peaks are
// found now and then), resume rule 1 and a delay of 1 s, the time spent on
// each found channel against the 1000 ms the settings ask.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ExeDir.h"
#include "MessagePump.h"
#include "RangesForm.h"
#include "StartupChild.h"
#include "TempDir.h"
#include "TmyIntEdit.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcltest/SeamFakes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 5;
constexpr int kChannels = 200;
constexpr int kDelayMs = 1000;

double SecondsSince(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

void Press(TqdSpeedButton* B) {
  B->SetDown(true);
  B->OnClick(B);
}

struct Figures {
  int Blocks = 0;
  int Steps = 0;        // new frequencies under test
  int Listens = 0;      // found channels listened to until the scan went on
  double Listened = 0;  // seconds spent on them
  int Squelch = 0;      // the receiver's squelch while scanning
};

// Runs a scan to the right for kSeconds and counts what the heartbeat did.
Figures Measure(TK7formParts& W) {
  Figures f;
  const TAudioSSEvent heartbeat = W.K7->OnAudioSS;
  const Clock::time_point start = Clock::now();
  double found = -1;
  W.K7->OnAudioSS = TAudioSSEvent([&](TObject* Sender, DWORD Bw, const float* Values, DWORD Count) {
    const int64_t before = W.Scanner.ScanFrequency();
    const int64_t position = W.Scanner.RangePosition();
    const ScanState state = W.Scanner.State();
    heartbeat(Sender, Bw, Values, Count);
    ++f.Blocks;
    // A range scan may test several frequencies in one block.
    if (W.qdSpeedButton21->Down() && W.Scanner.RangeCurrent() && W.Scanner.RangePosition() > position)
      f.Steps += static_cast<int>((W.Scanner.RangePosition() - position) / W.Scanner.RangeCurrent()->Step);
    else if (W.Scanner.ScanFrequency() != before) ++f.Steps;
    if (state == ScanState::Scanning && W.Scanner.State() == ScanState::Listening) found = SecondsSince(start);
    if (state == ScanState::Listening && W.Scanner.State() == ScanState::Scanning && found >= 0) {
      f.Listened += SecondsSince(start) - found;
      ++f.Listens;
      found = -1;
    }
  });
  Press(W.qdSpeedButton20);
  ovktest::PumpFor(kSeconds * 1000);
  f.Squelch = W.K7->GetSquelch();
  W.qdSpeedButton7->OnClick(W.qdSpeedButton7);
  W.K7->OnAudioSS = heartbeat;
  return f;
}

void Report(const char* What, const Figures& F) {
  std::printf("%-30s squelch %4d dBm %6.1f blocks/s %7.1f channels/s", What, F.Squelch, F.Blocks / double(kSeconds),
              F.Steps / double(kSeconds));
  if (F.Listens > 0)
    std::printf("   %2d found, %5.0f ms on each (asked: %d ms)", F.Listens, F.Listened * 1000.0 / F.Listens, kDelayMs);
  std::printf("\n");
}

}  // namespace

int main() {
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);
  ovktest::TempDir plugins;
  CopyFileA((rxtest::ExeDir() + "\\K751Demod.qlx").c_str(), plugins.file("K751Demod.qlx").c_str(), FALSE);
  SetEnvironmentVariableA("QLX_PLUGIN_PATH", plugins.path().c_str());
  formtest::StartResult r = formtest::CreateMainWindow();
  if (!r.Form || r.Form->OpenFailed) {
    std::printf("the main window did not start on the demo receiver\n");
    return 1;
  }
  TK7formParts& w = *r.Form;
  ovktest::PumpUntil([&] { return w.DockedWindow != nullptr; }, 10000);
  if (!w.DockedWindow) {
    std::printf("the demodulator was not docked\n");
    return 1;
  }
  ovktest::PumpFor(1000);

  for (int i = 0; i < kChannels; ++i) {
    auto* m = new TMemoryRecord;
    InitMemoryRecord(*m);
    m->Number = i + 1;
    m->Frequency = 1000000 + int64_t(i) * 100000;
    m->Mode = 5;
    m->Squelch = -20;
    m->Bandwidth = 3000;
    w.Memories.Add(m);
  }
  if (!RangesForm) {
    RangesForm = new TRangesForm(Application, w.ListNames());
    RangesForm->AfterConstruction();
  }
  auto* range = new TRangeRecord;
  InitRangeRecord(*range);
  range->Lower = 1000000;
  range->Upper = 29000000;
  range->Step = 5000;
  range->Mode = 5;
  range->Squelch = -20;
  RangesForm->Ranges()->Add(range);
  w.ScanSettings = {kDelayMs, 1, false, 0, false};

  Press(w.qdSpeedButton3);
  Report("Memory, 200 channels", Measure(w));
  Press(w.qdSpeedButton21);
  Report("Range, 5 kHz step", Measure(w));
  for (int i = 0; i < w.Memories.Count(); ++i) static_cast<TMemoryRecord*>(w.Memories[i])->Squelch = -140;
  range->Squelch = -140;
  Press(w.qdSpeedButton3);
  Report("Memory, rule 1, 1 s", Measure(w));
  Press(w.qdSpeedButton21);
  Report("Range, rule 1, 1 s", Measure(w));
  // The demo's noise lies about at -140 dBm: below it every channel is found.
  for (int i = 0; i < w.Memories.Count(); ++i) static_cast<TMemoryRecord*>(w.Memories[i])->Squelch = -160;
  Press(w.qdSpeedButton3);
  Report("Memory, rule 1, 1 s", Measure(w));

  // The benchmark's channels and range are not kept.
  RangesForm->Ranges()->Remove(range);
  delete range;
  w.Find<TMenuItem>("Clear1")->OnClick(&w);
  formtest::RunUntilClosed(&w, true);
  return 0;
}
