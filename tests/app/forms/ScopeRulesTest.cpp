// The spectrum scope's arithmetic on its own.
#include "ScopeRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using scope::RangeField;
using scope::ScopeRange;
using scope::SweepRefusal;

TEST(ScopeRules, SweepPlans) {
  const struct {
    int64_t Start, End, PlanEnd, Points;
    SweepRefusal Refusal;
  } cases[] = {
      {100000000, 100000020, 100000015, 2, SweepRefusal::None},  // a two-point sweep
      {1000000, 1010500, 1010500, 701, SweepRefusal::None},
      {1000000, 1000014, 1000000, 0, SweepRefusal::EmptyRange},  // less than one step
      {1000000, 900000, 0, 0, SweepRefusal::EmptyRange},
      {0, 15 * scope::kMaxPoints - 15, 15 * scope::kMaxPoints - 15, scope::kMaxPoints, SweepRefusal::None},
      {0, 15 * scope::kMaxPoints, 15 * scope::kMaxPoints, scope::kMaxPoints + 1, SweepRefusal::TooManyPoints},
  };
  for (const auto& c : cases) {
    const scope::SweepPlan p = scope::PlanSweep(c.Start, c.End);
    EXPECT_EQ(p.Refusal, c.Refusal) << c.Start << ".." << c.End;
    if (c.Refusal == SweepRefusal::EmptyRange) continue;
    EXPECT_EQ(p.End, c.PlanEnd);
    EXPECT_EQ(p.Points, c.Points);
  }
}

TEST(ScopeRules, StartZoomTakesTheLowerBoundFirst) {
  const struct {
    int Zoom;
    int64_t Steps;
    int Expected;
  } cases[] = {{1, 100000, 51}, {80, 100000, 80}, {100, 100, 50}, {1, 2, 1}, {1, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(scope::StartZoom(c.Zoom, c.Steps), c.Expected) << c.Zoom << " " << c.Steps;
}

TEST(ScopeRules, UsableBlocksHoldTwoBinsPerHop) {
  EXPECT_TRUE(scope::HopUsable(10500, 700));
  EXPECT_TRUE(scope::HopUsable(15000, 3));   // 2.1 bins
  EXPECT_FALSE(scope::HopUsable(15000, 2));  // 1.4 bins
  EXPECT_FALSE(scope::HopUsable(10499, 1000));
  EXPECT_FALSE(scope::HopUsable(10500, 1));
}

// A block of 700 bins over 10500 Hz with a carrier in one bin: the spacing
// is below one bin, so the points around the carrier all differ.
TEST(ScopeRules, ResamplingInterpolatesBetweenFractionalBins) {
  std::vector<float> v(700, 1e-7f);
  v[400] = 1e-1f;
  const scope::HopPoints x = scope::Resample(10500, v.data(), v.size());
  EXPECT_NEAR(x[0], -70, 1e-6);
  // Point 400 lies at bin 399.43, point 401 at 400.43.
  const double d = 699.0 / 700;
  const double f400 = 400 * d - 399, f401 = 401 * d - 400;
  EXPECT_NEAR(x[400], -70 + 60 * f400, 1e-4);
  EXPECT_NEAR(x[401], -10 - 60 * f401, 1e-4);
  EXPECT_NE(x[400], x[401]);
  EXPECT_NEAR(x[699], -70, 1e-6);  // the last bin's neighbour stays inside the block
  // A wider block: the hop's 10500 Hz lie around its centre.
  std::vector<float> w(1500, 1e-7f);
  w[750] = 1e-1f;
  const scope::HopPoints y = scope::Resample(15000, w.data(), w.size());
  int top = 0;
  for (int k = 0; k < scope::kHopPoints; ++k)
    if (y[k] > y[top]) top = k;
  EXPECT_EQ(top, 350);
}

TEST(ScopeRules, SmoothingCarriesOverBlocks) {
  scope::HopPoints x{};
  x.fill(-50);
  double last = 0;
  scope::Smooth(x, 10000, last);  // the first point starts it
  EXPECT_DOUBLE_EQ(x[0], -50);
  EXPECT_DOUBLE_EQ(last, -50);
  x.fill(-10);
  last = -50;
  scope::Smooth(x, 100, last);  // slow: a = exp(-2 pi / 100)
  const double a = std::exp(-2 * std::numbers::pi * 100 / 10000);
  EXPECT_NEAR(x[0], -50 * a - 10 * (1 - a), 1e-9);
  EXPECT_LT(x[0], x[699]);
  EXPECT_DOUBLE_EQ(last, x[699]);
  // Above 10500 Hz the VBW counts as 10500.
  double l1 = -50, l2 = -50;
  scope::HopPoints p{}, q{};
  p.fill(-10);
  q.fill(-10);
  scope::Smooth(p, 10500, l1);
  scope::Smooth(q, 50000, l2);
  EXPECT_DOUBLE_EQ(p[0], q[0]);
}

TEST(ScopeRules, ResolutionNoticesAndVbwSteps) {
  const int notices[] = {15, 31, 62, 125, 250, 500, 1000, 2000, 4000, 8000};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scope::ResolutionNoticeHz(i), notices[i]);
  EXPECT_EQ(scope::VbwStep(0), 10);
  EXPECT_EQ(scope::VbwStep(90), 10);
  EXPECT_EQ(scope::VbwStep(100), 100);
  EXPECT_EQ(scope::VbwStep(10000), 100);
}

TEST(ScopeRules, RangeFields) {
  constexpr int64_t kMin = 9000, kMax = 30000000;
  const struct {
    const char* What;
    ScopeRange In;
    RangeField Changed;
    ScopeRange Out;
  } cases[] = {
      {"start", {1000000, 2000000, 0, 0}, RangeField::Start, {1000000, 2000000, 1500000, 1000000}},
      {"start past the end", {2000000, 2000000, 0, 0}, RangeField::Start, {2000000, 2000015, 2000007, 15}},
      {"start at Fmax - 15", {kMax - 15, 1000000, 0, 0}, RangeField::Start, {kMax - 15, kMax, kMax - 8, 15}},
      {"end below the start", {1000000, 999000, 0, 0}, RangeField::End, {998985, 999000, 998992, 15}},
      {"end at Fmin + 15", {1000000, kMin + 15, 0, 0}, RangeField::End, {kMin, kMin + 15, kMin + 7, 15}},
      {"centre", {0, 0, 1000000, 100000}, RangeField::Centre, {950000, 1050000, 1000000, 100000}},
      {"centre near Fmin", {0, 0, 20000, 100000}, RangeField::Centre, {kMin, 31000, 20000, 22000}},
      {"centre near Fmax", {0, 0, kMax - 1000, 100000}, RangeField::Centre, {kMax - 2000, kMax, kMax - 1000, 2000}},
      {"span over Fmin", {0, 0, 20000, 100000}, RangeField::Span, {kMin, kMin + 100000, kMin + 50000, 100000}},
      {"span over Fmax", {0, 0, kMax - 1000, 100000}, RangeField::Span, {kMax - 100000, kMax, kMax - 50000, 100000}},
  };
  for (const auto& c : cases) {
    const ScopeRange r = scope::ApplyRangeRule(c.In, c.Changed, kMin, kMax);
    EXPECT_EQ(r.Start, c.Out.Start) << c.What;
    EXPECT_EQ(r.End, c.Out.End) << c.What;
    EXPECT_EQ(r.Centre, c.Out.Centre) << c.What;
    EXPECT_EQ(r.Span, c.Out.Span) << c.What;
  }
}

// The plot's visible local maximum over the point and its two neighbours.
int NarrowLocalMax(const std::vector<float>& L, int I) {
  int best = std::max(0, I - 1);
  for (int i = best; i <= std::min<int>(L.size() - 1, I + 1); ++i)
    if (L[i] >= L[best]) best = i;
  return best;
}

TEST(ScopeRules, Peaks) {
  //                        0    1    2    3    4    5    6    7    8    9   10   11
  const std::vector<float> L{-90, -50, -90, -70, -70, -70, -90, -40, -90, -60, -90, -95};
  auto local = [&](int i) { return NarrowLocalMax(L, i); };
  const int n = static_cast<int>(L.size());
  EXPECT_EQ(scope::MaximumPeak(L.data(), n), 7);
  EXPECT_EQ(scope::MaximumPeak(L.data(), 0), -1);
  // Next peaks from the highest down: 7, 1, 9, then the flat top 3..5
  // (entered at its left end, left at its right end).
  const struct { int From, Next; } next[] = {{7, 1}, {1, 9}, {9, 3}, {3, 5}, {5, -1}, {11, -1}};
  for (const auto& c : next) EXPECT_EQ(scope::NextPeak(L.data(), n, c.From, local), c.Next) << c.From;
  // An equal level right of the marker: the run of that level is passed.
  const std::vector<float> flat{-90, -60, -60, -60, -90, -60, -90};
  auto flatLocal = [&](int i) { return NarrowLocalMax(flat, i); };
  EXPECT_EQ(scope::NextPeak(flat.data(), 7, 1, flatLocal), 3);
  EXPECT_EQ(scope::NextPeak(flat.data(), 7, 3, flatLocal), 5);
  // Walks: the middle of a flat top; nothing at the list's end.
  const struct {
    int From, Dir, Peak;
  } walks[] = {{0, 1, 1},  {1, 1, 4},  {4, 1, 7},   {7, 1, 9},  {9, 1, -1},
               {9, -1, 7}, {7, -1, 4}, {1, -1, -1}, {0, -1, -1}};
  for (const auto& c : walks)
    EXPECT_EQ(scope::PeakWalk(L.data(), n, c.From, c.Dir, local), c.Peak) << c.From << " " << c.Dir;
  // A top that the plot does not see as its local maximum is walked past.
  auto wide = [&](int i) { return i == 1 ? 7 : NarrowLocalMax(L, i); };
  EXPECT_EQ(scope::PeakWalk(L.data(), n, 0, 1, wide), 4);
}

TEST(ScopeRules, LayoutSteps) {
  EXPECT_EQ(scope::ScrollStep(200), 15);
  EXPECT_EQ(scope::ScrollStep(16), 15);
  EXPECT_EQ(scope::ScrollStep(15), 1);
  EXPECT_EQ(scope::ScrollStep(1), 1);
  EXPECT_EQ(scope::EdgeDragHeight(700, -100), 650);
  EXPECT_EQ(scope::EdgeDragHeight(700, 100), 800);
  EXPECT_EQ(scope::EdgeDragHeight(1100, 200), 1200);
}

}  // namespace
