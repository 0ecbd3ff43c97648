// Part of the views_gallery program, run by hand, not a test: shows the
// display's plot kinds in one window for a look at them on a display
// (--gtest_filter=SignalDisplayGallery.*). The window is titled "Signal
// display gallery".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SignalDisplay.h"
#include "WindowHarness.h"

using namespace kqtest;

namespace {

// A tone over weak noise, its frequency a fraction of the sample rate.
std::vector<int16_t> Tone(double cyclesPerSample, double amplitude, unsigned seed) {
  std::vector<int16_t> s(2048);
  // Seeding for each call makes the noise repeatable for a given seed, yet different from frame to
  // frame.
  std::srand(seed);
  for (size_t i = 0; i < s.size(); ++i) {
    // Noise lies between -200 and 200, so the amplitude must leave that much room in 16 bits; the
    // largest used below, 24000, reaches 24200.
    const double noise = (std::rand() % 201 - 100) * 2.0;
    s[i] = static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * cyclesPerSample * i) + noise);
  }
  return s;
}

// Shows the display, selects the Hann window to limit leakage around the tone, and returns the
// display so that creation and setup fit in one expression.
SignalDisplay* Shown(SignalDisplay* d) {
  d->Show(SW_SHOW);
  KQFFT_WindowType(d->GetFft(), KQFFT_WINDOW_HANN);
  return d;
}

}  // namespace

TEST(SignalDisplayGallery, ShowPlotKinds) {
  RootWindow root(840, 430);
  KQ_Window* w = root.get();
  w->SetText("Signal display gallery");
  MoveWindow(w->handle, 0, 0, 840, 430, TRUE);

  // The IF display's setup: a band, three markers, a threshold.
  auto* spectrum = Shown(new SignalDisplay(w, 10, 10, 400, 200));
  spectrum->SetPlotKind(PlotSpectrum);
  // Keeps the default styles, adds four and takes away the read-out, which also stops the markers'
  // labels.
  spectrum->SetStyle((spectrum->style | SDS_LEFTLABELS | SDS_SIGNEDFREQ | SDS_THRESHOLD) & ~SDS_READOUT);
  spectrum->SetSampleRate(48000);
  spectrum->SetMinFrequency(2000);
  spectrum->SetMaxFrequency(22000);
  // Moves the labels, not the data: 2000 to 22000 Hz reads as -10 to +10 kHz, with the band
  // centred on 0.
  spectrum->SetFrequencyOffset(-12000);
  spectrum->SetGridDivisions(20);
  // One grid division is 20000 / 20 = 1000 Hz, so each fifth line gets a label.
  spectrum->labelStep = 5000;
  spectrum->SetFftSize(2048);
  spectrum->SetBandCount(1);
  spectrum->SetBand(0, 10500, 13500, 1);
  spectrum->SetMarkerCount(3);
  spectrum->SetMarker(0, 12000, 0x0000FF, 1, 0, 0, 0);
  spectrum->SetMarker(1, 10500, 0x000080, 0, 0, 0, 0);
  spectrum->SetMarker(2, 13500, 0x000080, 0, 0, 0, 0);
  spectrum->SetThreshold(0.2f);

  auto* waterfall = Shown(new SignalDisplay(w, 420, 10, 400, 200));
  waterfall->SetPlotKind(PlotWaterfall);
  waterfall->SetSampleRate(48000);
  waterfall->SetMinFrequency(2000);
  waterfall->SetMaxFrequency(22000);
  waterfall->SetFrequencyOffset(-12000);
  waterfall->SetGridDivisions(20);
  waterfall->labelStep = 5000;
  waterfall->SetFftSize(2048);
  waterfall->SetRowCursorCount(2);
  waterfall->SetRowCursor(0, 30);
  waterfall->SetRowCursor(1, 90);

  auto* stack = Shown(new SignalDisplay(w, 10, 220, 400, 200));
  stack->SetPlotKind(PlotWaterfall);
  stack->AddStyle(SDS_WFSTACK | SDS_WFFADE);
  stack->SetSampleRate(48000);
  stack->SetMaxFrequency(24000);
  stack->SetFftSize(2048);

  auto* scope = Shown(new SignalDisplay(w, 420, 220, 400, 200));
  scope->SetSampleRate(48000);
  scope->SetFftSize(2048);
  scope->AddStyle(SDS_TRIGRISE | SDS_HGRID | SDS_XTICKS | SDS_YTICKS);
  // The 500 Hz tone has a period of 2 ms, ten of these divisions; the rising trigger holds it
  // still.
  scope->SetTimePerDivision(0.0002f);
  scope->SetTimeCursorCount(2);
  scope->SetTimeCursor(0, 0.0006f);
  scope->SetTimeCursor(1, 0.0021f);
  scope->SetLevelMarkCount(1);
  scope->SetLevelMark(0, 20000);

  for (unsigned i = 0; i < 120; ++i) {
    // The tone swings between 0.1 and 0.3 of the sample rate, 4800 to 14400 Hz, and so passes
    // through the marked band.
    const double sweep = 0.2 + 0.1 * std::sin(i / 15.0);
    const auto a = Tone(sweep, 8000, i);
    for (SignalDisplay* d : {spectrum, waterfall, stack}) d->SetSamples16(a.data(), 2048, 1);
    const auto b = Tone(1.0 / 96, 24000, i);
    scope->SetSamples16(b.data(), 2048, 1);
    Pump(40);
  }
  // Leaves the final picture up for a while before the windows are destroyed.
  Pump(4000);
}
