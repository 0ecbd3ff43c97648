#pragma once
// The scanner's rules, free of the window so that each can be checked on its
// own: whether a frequency's channel holds a signal in one audio-spectrum
// block, and the walk over the scan ranges.
#include <cstdint>
#include <functional>

#include "ListRecords.h"
#include "vcl/List.h"

namespace scanner {

// What DetectSignal finds for a channel.
enum TDetect : int {
  kNothing = 0,  // inside the spectrum, below the squelch
  kCutLow = 1,   // cut by the spectrum's lower edge while scanning down
  kCutHigh = 2,  // cut by the upper edge while scanning up
  kOutside = 3,  // not in the spectrum at all
  kSignal = 4,   // at or above the squelch
};

// The receiver's channel as the spectrum shows it, and the scan's direction.
struct TChannel {
  int Mode = 0;
  int Bandwidth = 0;
  int IFShift = 0;
  int Direction = 0;  // +1 up, -1 down
  double Gain = 0;    // the receiver's gain, taken off the spectrum's dB
  int Squelch = 0;    // dBm
};

// The channel Offset Hz away from the tuned one in a block of Count values
// over Bw Hz: LSB ends at the middle, USB starts there, every other mode is
// centred; the IF shift moves it. Level receives the corrected peak, the
// floor's level for a channel outside.
int DetectSignal(const float* Values, int Count, uint32_t Bw, int32_t Offset, const TChannel& Channel,
                 const std::function<double(double)>& Correct, double& Level);

// Where a range scan stands: the range index, the range last entered (none
// at first), the frequency within it and the ranges that ended in a row
// without giving a frequency (-1 while the current range has given one).
struct TRangeWalk {
  int Index = 0;
  const TRangeRecord* Current = nullptr;
  int64_t Position = 0;
  int Switches = 0;
};

// A range that a scan passes over: switched off, or with a step that never
// leaves it (only a damaged file holds one).
bool RangeSkipped(const TRangeRecord& Range);

// The next frequency of a range scan in direction Dir (+1, -1), 0 when there
// is none: no ranges, every range passed over, or each of the others tried
// once without a free frequency. Enter is called with each range the walk
// enters (the receiver takes its squelch and mode). Exclusions, when given,
// are stepped over. Positions outside Fmin..Fmax are never the result: beyond
// the limit ahead they end the range, behind it the walk moves to the first
// step inside.
int64_t NextRangeFrequency(TRangeWalk& Walk, const TList* Ranges, int Dir, const TList* Exclusions, int64_t Fmin,
                           int64_t Fmax, const std::function<void(const TRangeRecord&)>& Enter);

}  // namespace scanner
