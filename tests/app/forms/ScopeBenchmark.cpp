// How fast the spectrum scope sweeps: a program to run by hand on the demo
// receiver with the real demodulator docked (build/win64/bin, argument
// "/#demo", under a virtual display), not a test. It prints the points per
// second with the demodulator's own blocks, the sweep code's ceiling with
// blocks fed back to back, and the cost of one follow repaint of the plot.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "K7Settings.h"
#include "MainWindowParts.h"
#include "StartupChild.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdSpeedButton.h"
#include "vcl/Application.h"
#include "vcl/Seams.h"

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

void Pump(double Seconds, TK7formParts& W, bool UntilStopped) {
  const double end = Now() + Seconds;
  while (Now() < end && !(UntilStopped && W.Sweep.State() == SweepState::Off)) {
    Application->ProcessMessages();
    Sleep(1);
  }
}

struct Range {
  const char* Name;
  int64_t Start, End;
};

void SetUp(TK7formParts& W, const Range& R, int Rbw) {
  W.qdAlignEdit2->SetTag(0);
  W.myUpDown15->OnDirection(W.qdAlignEdit2, Rbw);
  W.myFrequencyEdit3->SetValue(R.Start);
  W.myFrequencyEdit4->SetValue(R.End);
  W.myFrequencyEdit3->SetValue(R.Start);
}

void Start(TK7formParts& W) {
  W.qdSpeedButton30->SetDown(true);
  W.qdSpeedButton30->OnClick(W.qdSpeedButton30);
}

void Stop(TK7formParts& W) { W.qdSpeedButton31->OnClick(W.qdSpeedButton31); }

// Points per second while the demodulator's blocks drive the sweep.
double RealBlocks(TK7formParts& W, const Range& R, int Rbw) {
  SetUp(W, R, Rbw);
  const double t0 = Now();
  Start(W);
  Pump(8, W, true);
  const int points = W.Sweep.State() == SweepState::Off ? W.Sweep.Points() : W.myFreqGraph1->GetLinePos(0);
  const double rate = points / (Now() - t0);
  Stop(W);
  return rate;
}

// Points per second with blocks of 1024 bins over 15000 Hz fed at once.
double BackToBack(TK7formParts& W, const Range& R) {
  SetUp(W, R, 0);
  Start(W);
  std::vector<float> block(1024);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(1e-8 * (1 + (i * 7919) % 97));
  const int from = W.myFreqGraph1->GetLinePos(0);
  const double t0 = Now();
  int blocks = 0;
  while (Now() - t0 < 3 && W.Sweep.State() == SweepState::Running) {
    W.K7->OnAudioSS(nullptr, 15000, block.data(), static_cast<DWORD>(block.size()));
    ++blocks;
  }
  const int to = W.Sweep.State() == SweepState::Running ? W.myFreqGraph1->GetLinePos(0) : W.Sweep.Points();
  const double rate = (to - from) / (Now() - t0);
  Stop(W);
  return rate;
}

// Milliseconds of one follow repaint: the plot scrolls to the point and redraws.
double Repaint(TK7formParts& W) {
  TmyFreqGraph* g = W.myFreqGraph1;
  const int n = g->GetLineLen(2);
  if (n < 2) return -1;
  const int rounds = 40;
  const double t0 = Now();
  for (int i = 0; i < rounds; ++i) g->ChangeSample(2, (i * 7919) % n, 10, true);
  return (Now() - t0) * 1000 / rounds;
}

}  // namespace

int main() {
  vcl::SetMessageBoxHook([](const AnsiString& Text, const AnsiString&, UINT Flags) {
    std::printf("(box: %s)\n", Text.c_str());
    return vcl::DefaultButton(Flags);
  });
  Application->SetShowMainForm(false);
  Application->Initialize();
  Application->SetTitle("Orvantis K751");
  TK7formParts* form = formtest::CreateMainWindow().Form;
  if (!form || form->OpenFailed) {
    std::printf("the main window did not start (run with /#demo)\n");
    return 1;
  }
  TK7formParts& w = *form;
  w.Show();
  w.ApplyScopeLayout(1);
  Pump(8, w, false);  // the demodulator docks and starts sending
  if (!w.DockedWindow) std::printf("no demodulator docked: the real-block figures stay 0\n");
  const int64_t fmin = w.K7->K7Facilities().MinFrequency, fmax = w.K7->K7Facilities().MaxFrequency;
  const Range ranges[] = {{"narrow 7.0-7.5 MHz", 7000000, 7500000}, {"whole range", fmin, fmax}};
  std::printf("plot %d x %d px\n", w.myFreqGraph1->Width(), w.myFreqGraph1->Height());
  for (const Range& r : ranges) {
    for (int rbw : {0, 6})
      std::printf("%-20s RBW %-10s real blocks: %9.0f points/s\n", r.Name, ResolutionText(rbw).c_str(),
                  RealBlocks(w, r, rbw));
    std::printf("%-20s back to back:             %9.0f points/s\n", r.Name, BackToBack(w, r));
    // The traces now hold the range's first points: one repaint at that range.
    SetUp(w, r, 0);
    Start(w);
    std::vector<float> block(1024, 1e-8f);
    for (int i = 0; i < 20 && w.Sweep.State() == SweepState::Running; ++i)
      w.K7->OnAudioSS(nullptr, 15000, block.data(), static_cast<DWORD>(block.size()));
    std::printf("%-20s one follow repaint:       %9.2f ms\n", r.Name, Repaint(w));
    Stop(w);
  }
  w.Close();
  return 0;
}
