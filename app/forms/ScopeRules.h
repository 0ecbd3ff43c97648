#pragma once
// The spectrum scope's arithmetic, free of controls so that each rule can be
// checked on its own: the sweep's span and points, the resampling of one
// audio spectrum into the sweep's 15 Hz points and their video smoothing,
// the range fields' rules, the peak walks over the level trace and the
// heights of the window's layouts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace scope {

// One point of a sweep.
constexpr int64_t kPointHz = 15;
// The receiver moves this far per hop; one block gives this many points.
constexpr int64_t kHopHz = 10500;
constexpr int kHopPoints = 700;
// More points than this are not swept.
constexpr int64_t kMaxPoints = 500000000;
// The video bandwidth field's maximum: the smoothing's time constant scale.
constexpr double kVbwScale = 10000;

enum class SweepRefusal { None, EmptyRange, TooManyPoints };

struct SweepPlan {
  int64_t End = 0;     // the last point's frequency: Start + Span
  int64_t Span = 0;    // whole 15 Hz steps
  int64_t Points = 0;  // Span / 15 + 1
  SweepRefusal Refusal = SweepRefusal::None;
};

// The sweep over Start..End in whole 15 Hz steps.
SweepPlan PlanSweep(int64_t Start, int64_t End);

// The plot's zoom at a sweep's start for a range of Steps 15 Hz steps:
// at least Steps / 2000 + 1 (checked first), at most Steps / 2.
int StartZoom(int Zoom, int64_t Steps);

// A block can be swept only when it is at least a hop wide and the hop
// holds two bins or more; otherwise its bins would be read outside the block.
bool HopUsable(uint32_t Bw, size_t Count);

// The level of a bin in dB (the bin clamped into the block).
double SpectrumLevelAt(const float* Values, size_t Count, int64_t Bin);
// Linear between A (at 0) and B (at 1).
double Interpolate(double A, double B, double Fraction);

using HopPoints = std::array<double, kHopPoints>;

// The hop's 700 points from a block centred on the frequency the receiver
// was tuned to: point k lies at Centre + Offset - 5250 + 15 k Hz,
// interpolated between the two bins around it (bin positions in floating
// point: the spacing is below one bin for ordinary blocks). A point outside
// the block has no measurement: NaN. The block must be usable (HopUsable).
HopPoints Resample(uint32_t Bw, const float* Values, size_t Count, int64_t OffsetHz = 0);

// The video bandwidth's smoothing over the points, carried over from the
// previous block by Last (0: none, the first point starts it); Last takes
// the last smoothed point. A point without a measurement stays NaN, and
// the next measured one starts the smoothing again.
void Smooth(HopPoints& Points, double Vbw, double& Last);

// The resolution that the plug-ins are told of: the table's value rounded down.
int ResolutionNoticeHz(int Index);
// The VBW spinner's step at a VBW value.
int VbwStep(int64_t Vbw);

// ---- the range fields ----------------------------------------------------------------------

struct ScopeRange {
  int64_t Start = 0, End = 0, Centre = 0, Span = 0;
};
enum class RangeField { Start, End, Centre, Span };

// The range after Changed took its new value, within Fmin..Fmax: the
// changed side's rule, then the derived pair (centre and span from start and
// end, or start and end from centre and span).
ScopeRange ApplyRangeRule(ScopeRange R, RangeField Changed, int64_t Fmin, int64_t Fmax);

// ---- peaks on the level trace ---------------------------------------------------------------

// The point that the plot takes as the visible local maximum around Index.
using VisibleLocalMax = std::function<int(int Index)>;

// The first point with the highest level (above -100000); -1 when none.
int MaximumPeak(const float* Levels, int Count);
// The next lower peak from the marker's point C; -1 when none.
int NextPeak(const float* Levels, int Count, int C, const VisibleLocalMax& LocalMax);
// The next peak from C in direction Dir (-1 left, +1 right): the middle of
// its flat top; -1 when the walk reaches the list's end first.
int PeakWalk(const float* Levels, int Count, int C, int Dir, const VisibleLocalMax& LocalMax);

// ---- layouts --------------------------------------------------------------------------------

// The pixels one animation tick moves with Remaining pixels to go: 15, and
// 1 for the last 15.
int ScrollStep(int Remaining);

// The window's bottom-edge drag keeps the height within these.
constexpr int kEdgeDragMin = 650;
constexpr int kEdgeDragMax = 1200;
int EdgeDragHeight(int StartHeight, int Travel);

}  // namespace scope
