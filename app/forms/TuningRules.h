#pragma once
// The main window's tuning rules, free of controls so that they can be
// checked on their own: the knob's step by mode and modifier, the walk over
// the step-size table, the jump out of exclusions, the auto-step choice, the
// label and memory number of a frequency, and the walk over the memories.
#include <cstdint>

#include "ListRecords.h"
#include "vcl/ControlTypes.h"
#include "vcl/List.h"
#include "vcl/System.h"

namespace tuning {

// The step sizes the step spinner moves over, in Hz.
constexpr int kStepSizes[] = {1,    5,    10,   50,    100,   250,   500,   1000,  2500,  3125,
                              5000, 6250, 9000, 10000, 12500, 20000, 25000, 30000, 50000, 100000};
constexpr int kStepSizeCount = sizeof kStepSizes / sizeof kStepSizes[0];

// The frequency one knob detent gives: coarse steps for the AM and FM
// modes, fine ones for the others; Shift, then Ctrl, then Alt decide.
int64_t KnobStep(int Mode, int64_t Frequency, bool Up, TShiftState State);

// The step size after Count clicks of the step spinner (up for Count > 0).
// A step between two sizes counts as the lower one.
int StepSizeMove(int Step, int Count);

// F moved out of the exclusions (TExclusionRecord) in the direction of the
// step: up to a range's upper limit, down to its lower one, until no range
// holds it. The list is not sorted, so the passes repeat until none moves.
int64_t SkipExclusions(int64_t F, bool Up, const TList& Exclusions);

struct TAutoStep {
  int64_t Step;
  int Mode;
  int Squelch;  // dBm
};
// The last auto-step entry (TAutoStepRecord) with lower <= F < upper sets
// the step, mode and squelch (a squelch below -130 keeps Current's);
// Current when none holds F.
TAutoStep AutoStepAt(const TList& AutoSteps, int64_t F, const TAutoStep& Current);

struct TTunedLabel {
  AnsiString Text;
  int Number = 0;  // memory number, 0 when none
};
// The band (TBandRecord) holding F names it; a memory (TMemoryRecord) on F
// exactly overrides with its callsign, else its comment, and gives its
// number; the last such memory in list order wins.
TTunedLabel LabelAt(const TList& Bands, const TList& Memories, int64_t F);

// Index of the last memory whose hotkey is Hotkey, -1 when none.
int HotkeyMemory(const TList& Memories, int Hotkey);

// Whether a memory scan may stop on the channel: not locked out and, while
// groups are enabled, in one of the selected groups.
bool MemoryScannable(const TMemoryRecord& Memory, bool GroupsEnabled, unsigned Groups);

struct TMemoryStep {
  int Index;      // the entry to show, -1 to leave the shown number
  bool StopScan;  // the scan has gone round without a usable entry
};
// One step from Start (-1 when the shown number is no memory) in direction
// Dir over a list of Count entries, wrapping at the ends. While Skipping,
// entries that Usable refuses are passed over; coming back to Start stops
// the scan on it, and a whole circle from -1 stops it on nothing.
template <class F>
TMemoryStep StepMemory(int Count, int Start, int Dir, bool Skipping, F Usable) {
  if (Count <= 0) return {-1, false};
  auto wrap = [Count](int i) { return ((i % Count) + Count) % Count; };
  int pos = Start < 0 ? (Dir < 0 ? Count - 1 : 0) : wrap(Start + Dir);
  if (!Skipping) return {pos, false};
  for (int visited = 0; visited < Count; ++visited, pos = wrap(pos + Dir)) {
    if (pos == Start) return {pos, true};
    if (Usable(pos)) return {pos, false};
  }
  return {-1, true};
}

// The left edge of the digit button for the given power of ten (0..8) under
// the main frequency field, in the MHz or the kHz display: the decimal point
// takes half a digit's room and lies left of the 100 kHz digit in MHz.
int DigitButtonLeft(int Power, bool MHz);

}  // namespace tuning
