#include "ScannerRules.h"

#include <algorithm>
#include <cmath>

namespace scanner {

namespace {

constexpr int kLSB = 4;
constexpr int kUSB = 5;
constexpr double kPeakFloor = 1e-11;

const TRangeRecord& RangeAt(const TList& Ranges, int Index) { return *static_cast<TRangeRecord*>(Ranges[Index]); }

bool Excluded(const TList& Exclusions, int64_t P, int Dir) {
  for (int i = 0; i < Exclusions.Count(); ++i) {
    const auto& e = *static_cast<TExclusionRecord*>(Exclusions[i]);
    if (Dir > 0 ? (e.From <= P && P < e.To) : (e.From < P && P <= e.To)) return true;
  }
  return false;
}

int UsableRanges(const TList& Ranges) {
  int n = 0;
  for (int i = 0; i < Ranges.Count(); ++i) n += RangeSkipped(RangeAt(Ranges, i)) ? 0 : 1;
  return n;
}

// The steps of the current range from its position: the next frequency, or
// 0 when the range is done.
int64_t StepInRange(TRangeWalk& Walk, const TRangeRecord& R, int Dir, const TList* Exclusions, int64_t Fmin,
                    int64_t Fmax) {
  for (;;) {
    Walk.Position += Dir * R.Step;
    if (Dir > 0 ? Walk.Position > R.Upper : Walk.Position < R.Lower) return 0;
    // The receiver would clamp such a position and the scan would sit at
    // its edge: ahead it ends the range, behind it the walk catches up.
    const int64_t ahead = Dir > 0 ? Walk.Position - Fmax : Fmin - Walk.Position;
    const int64_t behind = Dir > 0 ? Fmin - Walk.Position : Walk.Position - Fmax;
    if (ahead > 0) return 0;
    if (behind > 0) {
      Walk.Position += Dir * ((behind + R.Step - 1) / R.Step) * R.Step;
      Walk.Position -= Dir * R.Step;  // the loop's step lands on it
      continue;
    }
    if (Exclusions && Excluded(*Exclusions, Walk.Position, Dir)) continue;
    return Walk.Position;
  }
}

}  // namespace

int DetectSignal(const float* Values, int Count, uint32_t Bw, int32_t Offset, const TChannel& Channel,
                 const std::function<double(double)>& Correct, double& Level) {
  // A channel outside reads as the floor, so that a listening scan that the
  // user tuned away from hears nothing there.
  Level = Correct(10.0 * std::log10(kPeakFloor) - Channel.Gain);
  if (!Values || Count <= 0 || Bw == 0) return kOutside;
  const int64_t bw = Bw;
  const int64_t bandwidth = Channel.Bandwidth;
  int64_t start = Channel.Mode == kLSB ? bw / 2 - bandwidth : Channel.Mode == kUSB ? bw / 2 : (bw - bandwidth) / 2;
  start += Channel.IFShift + static_cast<int64_t>(Offset);
  const int64_t end = start + bandwidth;
  // Truncated toward zero: a channel less than a bin below the edge is in.
  int64_t last = end * (Count - 1) / bw;
  int64_t first = start * (Count - 1) / bw;
  if (last < 0 || first >= Count) return kOutside;
  int r = kNothing;
  if (first < 0) {
    first = 0;
    if (Channel.Direction == -1) r = kCutLow;
  }
  if (last >= Count) {
    last = Count - 1;
    if (Channel.Direction == 1) r = kCutHigh;
  }
  double peak = kPeakFloor;
  for (int64_t i = first; i <= last; ++i) peak = std::max(peak, static_cast<double>(Values[i]));
  Level = Correct(10.0 * std::log10(peak) - Channel.Gain);
  return Level >= Channel.Squelch ? kSignal : r;
}

bool RangeSkipped(const TRangeRecord& Range) { return (Range.Flags & RANGE_OFF) != 0 || Range.Step <= 0; }

int64_t NextRangeFrequency(TRangeWalk& Walk, const TList* Ranges, int Dir, const TList* Exclusions, int64_t Fmin,
                           int64_t Fmax, const std::function<void(const TRangeRecord&)>& Enter) {
  const int count = Ranges ? Ranges->Count() : 0;
  for (;;) {
    if (count == 0) return 0;
    if (Walk.Index >= count || Walk.Index < 0) {
      Walk.Index = Walk.Index < 0 ? count - 1 : 0;
      Walk.Current = nullptr;
      continue;
    }
    const TRangeRecord& r = RangeAt(*Ranges, Walk.Index);
    if (&r != Walk.Current) {
      Walk.Current = &r;
      if (UsableRanges(*Ranges) == 0) return 0;
      if (RangeSkipped(r)) {
        Walk.Index += Dir;
        continue;
      }
      Walk.Position = Dir > 0 ? r.Lower - r.Step : r.Upper + r.Step;
      Enter(r);
    }
    // Every usable range was tried without a free frequency.
    if (Walk.Switches >= UsableRanges(*Ranges)) {
      Walk.Switches = 0;
      return 0;
    }
    if (const int64_t f = StepInRange(Walk, r, Dir, Exclusions, Fmin, Fmax)) {
      // The end of this range, which gave a frequency, counts as none.
      Walk.Switches = -1;
      return f;
    }
    Walk.Index += Dir;
    ++Walk.Switches;
  }
}

}  // namespace scanner
