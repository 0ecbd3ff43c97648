/*
 * Pure functions that hold no state: callers pass in controls' values and samples and apply the
 * results. A sweep is planned once with PlanSweep; then each spectrum block passes HopUsable,
 * Resample and Smooth in that order, and the caller keeps Last between blocks. The peak searches
 * read the level samples and ask the LocalMax callback which tops count as visible.
 */
#include "ScopeRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "K7Settings.h"

namespace scope {

SweepPlan PlanSweep(int64_t Start, int64_t End) {
  SweepPlan p;
  // Integer division drops the remainder: 0..100 gives Span 90 and 7 points, and a range under 15
  // Hz becomes 0 and is refused.
  p.Span = (End - Start) / kPointHz * kPointHz;
  p.End = Start + p.Span;
  if (p.Span <= 0) {
    p.Refusal = SweepRefusal::EmptyRange;
    return p;
  }
  p.Points = p.Span / kPointHz + 1;
  if (p.Points > kMaxPoints) p.Refusal = SweepRefusal::TooManyPoints;
  return p;
}

int StartZoom(int Zoom, int64_t Steps) {
  int64_t z = std::max<int64_t>(Zoom, Steps / 2000 + 1);
  // The upper limit comes last, so it wins on short ranges: 1 step gives zoom 0.
  z = std::min<int64_t>(z, Steps / 2);
  return static_cast<int>(std::clamp<int64_t>(z, 0, INT32_MAX));
}

// The width test runs first, so a Bw of 0 never reaches the division.
bool HopUsable(uint32_t Bw, size_t Count) { return Bw >= kHopHz && static_cast<double>(Count) * kHopHz / Bw >= 2; }

double SpectrumLevelAt(const float* Values, size_t Count, int64_t Bin) {
  const int64_t b = std::clamp<int64_t>(Bin, 0, static_cast<int64_t>(Count) - 1);
  return 10 * std::log10(static_cast<double>(Values[b]));
}

double Interpolate(double A, double B, double Fraction) { return A + (B - A) * Fraction; }

HopPoints Resample(uint32_t Bw, const float* Values, size_t Count, int64_t OffsetHz) {
  const double bins = static_cast<double>(Count);
  // Bin position of point 0: with 4096 bins over 48000 Hz and no offset, (24000 - 5250) * 4096 /
  // 48000 = 1600.
  const double p0 = (Bw / 2.0 - kHopHz / 2.0 + static_cast<double>(OffsetHz)) * bins / Bw;
  const double d = (bins * kHopHz / Bw - 1) / kHopPoints;
  HopPoints x{};
  for (int k = 0; k < kHopPoints; ++k) {
    const double pos = p0 + k * d;
    if (pos < 0 || pos > bins - 1) {
      x[k] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    const double bin = std::floor(pos);
    const auto b = static_cast<int64_t>(bin);
    x[k] = Interpolate(SpectrumLevelAt(Values, Count, b), SpectrumLevelAt(Values, Count, b + 1), pos - bin);
  }
  return x;
}

void Smooth(HopPoints& Points, double Vbw, double& Last) {
  const double v = std::min<double>(Vbw, kHopHz);
  // The weight of the previous value: a Vbw of 100 gives about 0.94, heavy smoothing, while 10000
  // gives about 0.002, nearly none.
  const double a = std::exp(-2 * std::numbers::pi * v / kVbwScale);
  bool running = Last != 0;
  double y = Last;
  for (double& x : Points) {
    if (std::isnan(x)) {
      running = false;
      continue;
    }
    y = running ? y * a + x * (1 - a) : x;
    running = true;
    x = y;
  }
  // A block that ends in a gap stores 0, so the next block starts afresh.
  Last = running ? y : 0;
}

int ResolutionNoticeHz(int Index) { return static_cast<int>(std::floor(ResolutionHz(Index))); }

int VbwStep(int64_t Vbw) { return Vbw < 100 ? 10 : 100; }

// ---- the range fields ----------------------------------------------------------------------

ScopeRange ApplyRangeRule(ScopeRange R, RangeField Changed, int64_t Fmin, int64_t Fmax) {
  switch (Changed) {
    case RangeField::Start:
      if (R.Start + kPointHz >= R.End) R.End = R.Start + kPointHz;
      break;
    case RangeField::End:
      if (R.Start + kPointHz >= R.End) R.Start = R.End - kPointHz;
      break;
    case RangeField::Centre:
      // The centre stays and the span shrinks around it: Fmin 0, centre 100 and span 300 give span
      // 200, so 0..200.
      if (R.Centre - R.Span / 2 < Fmin) R.Span = 2 * (R.Centre - Fmin);
      if (R.Centre + R.Span / 2 > Fmax) R.Span = 2 * (Fmax - R.Centre);
      break;
    case RangeField::Span:
      // Here the span stays and the centre moves.
      if (R.Centre - R.Span / 2 < Fmin) R.Centre = Fmin + R.Span / 2;
      if (R.Centre + R.Span / 2 > Fmax) R.Centre = Fmax - R.Span / 2;
      break;
  }
  if (Changed == RangeField::Start || Changed == RangeField::End) {
    R.Centre = (R.Start + R.End) / 2;
    R.Span = R.End - R.Start;
  } else {
    R.Start = R.Centre - R.Span / 2;
    R.End = R.Centre + R.Span / 2;
  }
  return R;
}

// ---- peaks on the level trace ---------------------------------------------------------------

namespace {

// The plot's judgement by level: on a flat top any of its points is the top.
bool IsVisibleTop(const float* Levels, int Index, const VisibleLocalMax& LocalMax) {
  // A higher visible maximum nearby means that Index is only a minor bump.
  const int m = LocalMax(Index);
  return m >= 0 && Levels[m] <= Levels[Index];
}

bool NoHigherNeighbour(const float* Levels, int Count, int Index) {
  return (Index == 0 || Levels[Index - 1] <= Levels[Index]) &&
         (Index + 1 >= Count || Levels[Index + 1] <= Levels[Index]);
}

}  // namespace

int MaximumPeak(const float* Levels, int Count) {
  int best = -1;
  float level = -100000;
  for (int i = 0; i < Count; ++i)
    if (Levels[i] > level) {
      level = Levels[i];
      best = i;
    }
  return best;
}

int NextPeak(const float* Levels, int Count, int C, const VisibleLocalMax& LocalMax) {
  if (C < 0 || C >= Count) return -1;
  const float d = Levels[C];
  int best = -1;
  for (int e = Count - 1; e >= 0; --e) {
    const float l = Levels[e];
    if (best >= 0 && l < Levels[best]) continue;
    if (!NoHigherNeighbour(Levels, Count, e) || !IsVisibleTop(Levels, e, LocalMax)) continue;
    // Equal peaks are taken left to right: those right of C still count, those left of it are
    // passed. Scanning downwards with ties replacing best leaves the leftmost of equals.
    if ((e > C && l <= d) || (e < C && l < d)) best = e;
  }
  // A flat top right beside the marker is passed in one step.
  if (best == C + 1)
    while (best + 1 < Count && Levels[best] == d && Levels[best + 1] == d) ++best;
  return best;
}

int PeakWalk(const float* Levels, int Count, int C, int Dir, const VisibleLocalMax& LocalMax) {
  if (C < 0 || C >= Count) return -1;
  // While this is -1 a fall is ignored, so a walk starting on a peak leaves it first.
  int risen = -1;  // where the last rise arrived: the near end of a top
  for (int i = C;; i += Dir) {
    const int next = i + Dir;
    if (next < 0 || next >= Count) return -1;
    if (Levels[next] > Levels[i]) {
      risen = next;
    } else if (Levels[next] < Levels[i] && risen >= 0) {
      // Levels 1 3 3 3 2 walked right from 0: the rise arrives at 1, the fall follows 3, and the
      // result is 2.
      if (IsVisibleTop(Levels, i, LocalMax)) return (risen + i) / 2;
      risen = -1;
    }
  }
}

// ---- layouts --------------------------------------------------------------------------------

int ScrollStep(int Remaining) { return std::min(Remaining, Remaining > 15 ? 15 : 1); }

// Travel counts from the drag's start, so 900 + 400 stops at 1200.
int EdgeDragHeight(int StartHeight, int Travel) { return std::clamp(StartHeight + Travel, kEdgeDragMin, kEdgeDragMax); }

}  // namespace scope
