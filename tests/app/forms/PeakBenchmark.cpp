// How long the scope's peak keys take on the largest plot the zoom allows
// (four lines of 2,000,001 samples, as a 32 MB scope file holds): a program
// to run by hand (build/win64/winerun build/win64/bin/forms_peak_bench.exe),
// not a test. It prints "Find next peak" and a walk to the right, each with
// the plot asked at every point (the reference: how the keys searched
// before) beside the one sliding pass the keys use, measured in one run.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ScopeRules.h"
#include "TmyFreqGraph.h"

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

constexpr int kLevel = 3;
constexpr int64_t kSteps = 2000000;

template <class F>
double Seconds(F Run, int& Result) {
  const double t0 = Now();
  Result = Run();
  return Now() - t0;
}

}  // namespace

int main() {
  TmyFreqGraph graph(nullptr);
  graph.SetBounds(0, 0, 1000, 300);
  if (!graph.SetRange(1000000, 1000000 + kSteps * 15, 15)) return 1;
  for (int l = 0; l < 4; ++l) graph.AddGraphLine("line", "dB", clRed, false);
  // A noise floor in tenths of a dB with a few carriers, as a sweep draws it.
  uint32_t seed = 1;
  for (int64_t i = 0; i <= kSteps; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double v = -100 + static_cast<double>(seed >> 24) / 25.6;
    if (i % 250000 == 0) v = -40 - static_cast<double>(i / 250000);
    for (int l = 0; l < 4; ++l) graph.AddSample(l, static_cast<int>(v * 10) / 10.0, false);
  }
  const TmyGraphLine* level = graph.GetLine(kLevel);
  // The marker on the noise in the middle, as after a click there: the
  // next lower peak is searched among the noise's many small peaks.
  int marker = static_cast<int>(kSteps / 2);
  while (level->Samples[marker] > -95 || level->Samples[marker] < -97) ++marker;
  const scope::VisibleLocalMax perPoint = [&](int i) { return graph.GetVisibleLocalMax(kLevel, i); };
  auto onePass = [&] {
    auto maxima = std::make_shared<const std::vector<int>>(graph.VisibleLocalMaxima(kLevel));
    return scope::VisibleLocalMax([maxima](int i) { return (*maxima)[i]; });
  };
  std::printf("plot: 4 lines of %lld samples, view of %d pixels at zoom %d\n", static_cast<long long>(kSteps + 1),
              graph.PlotWidth(), graph.Zoom());
  int before = 0, after = 0;
  const double nextRef =
      Seconds([&] { return scope::NextPeak(level->Samples, level->Length, marker, perPoint); }, before);
  const double next = Seconds([&] { return scope::NextPeak(level->Samples, level->Length, marker, onePass()); }, after);
  std::printf("Find next peak:  %8.3f s asked at every point (reference), %8.3f s one pass; same peak: %s\n", nextRef,
              next, before == after ? "yes" : "NO");
  const double walkRef =
      Seconds([&] { return scope::PeakWalk(level->Samples, level->Length, marker, 1, perPoint); }, before);
  const double walk =
      Seconds([&] { return scope::PeakWalk(level->Samples, level->Length, marker, 1, onePass()); }, after);
  std::printf("Peak right:      %8.3f s asked at every point (reference), %8.3f s one pass; same peak: %s\n", walkRef,
              walk, before == after ? "yes" : "NO");
  return 0;
}
