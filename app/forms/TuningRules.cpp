/*
 * Works out tuning results from plain values and record lists, without reading or changing a
 * control. The caller passes in the present state and applies the answer itself; nothing is kept
 * between calls. List entries are untyped pointers, cast to whatever record the code names, so a
 * list of another record type would go unnoticed.
 */
#include "TuningRules.h"

#include <algorithm>

#include "BandList.h"
#include "vcl/SysUtils.h"

namespace tuning {

namespace {

bool CoarseMode(int Mode) {
  switch (Mode) {
    case 1:
    case 2:
    case 8:
    case 10:
    case 11:
    case 12: return true;  // AM FM AMS FM3 FM6 AMN
    default: return false;
  }
}

template <class T>
const T& At(const TList& List, int I) {
  return *static_cast<const T*>(List[I]);
}

// A fixed-size field may be full with no terminator, so the search for its end stops at its size.
AnsiString Trimmed(const char* Text, size_t Size) { return Trim(AnsiString(Text, strnlen(Text, Size))); }

}  // namespace

int64_t KnobStep(int Mode, int64_t Frequency, bool Up, TShiftState State) {
  struct Steps {
    int Shift, Ctrl, Alt, None;
  };
  static constexpr Steps kCoarse{5000, 50000, 50, 500}, kFine{100, 1000, 1, 10};
  const Steps& s = CoarseMode(Mode) ? kCoarse : kFine;
  const int step = (State & ssShift) ? s.Shift : (State & ssCtrl) ? s.Ctrl : (State & ssAlt) ? s.Alt : s.None;
  return Up ? Frequency + step : Frequency - step;
}

int StepSizeMove(int Step, int Count) {
  int i =
      static_cast<int>(std::lower_bound(std::begin(kStepSizes), std::end(kStepSizes), Step) - std::begin(kStepSizes));
  if (Count > 0) {
    if (i == kStepSizeCount) return Step;
    // Step 60 finds 100 as the next size. Going up, it first falls back to 50, so one click gives
    // 100 and not 250; going down, one click from 100 gives 50 directly.
    if (kStepSizes[i] > Step) --i;
    i = std::min(i + Count, kStepSizeCount - 1);
  } else {
    i = std::max(i + Count, 0);
  }
  return kStepSizes[i];
}

int64_t SkipExclusions(int64_t F, bool Up, const TList& Exclusions) {
  // Every move goes the same way to a range limit, so the passes end.
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 0; i < Exclusions.Count(); ++i) {
      const auto& e = At<TExclusionRecord>(Exclusions, i);
      // The limit moved to no longer counts as inside for that direction, yet it may lie in an
      // adjoining range: with 100-200 and 200-300, 150 goes up to 200 and then 300.
      if (Up && e.From <= F && F < e.To) {
        F = e.To;
        moved = true;
      } else if (!Up && e.From < F && F <= e.To) {
        F = e.From;
        moved = true;
      }
    }
  }
  return F;
}

TAutoStep AutoStepAt(const TList& AutoSteps, int64_t F, const TAutoStep& Current) {
  TAutoStep chosen = Current;
  for (int i = 0; i < AutoSteps.Count(); ++i) {
    const auto& a = At<TAutoStepRecord>(AutoSteps, i);
    if (a.Lower > F || F >= a.Upper) continue;
    const bool keepSquelch = a.Squelch < -130 || a.Squelch == AUTOSTEP_SQUELCH_NONE;
    chosen = {a.Step, a.Mode, keepSquelch ? Current.Squelch : a.Squelch};
  }
  return chosen;
}

TTunedLabel LabelAt(const TList& Bands, const TList& Memories, int64_t F) {
  TTunedLabel label;
  const int band = FindBand(Bands, F, 0, Bands.Count() - 1);
  if (band >= 0) label.Text = At<TBandRecord>(Bands, band).Name;
  for (int i = 0; i < Memories.Count(); ++i) {
    const auto& m = At<TMemoryRecord>(Memories, i);
    if (m.Frequency != F) continue;
    const AnsiString callsign = Trimmed(m.Callsign, sizeof m.Callsign);
    const AnsiString comment = Trimmed(m.Comment, sizeof m.Comment);
    // A match with neither text keeps the label found so far but still gives its number.
    if (!callsign.empty()) label.Text = callsign;
    else if (!comment.empty()) label.Text = comment;
    label.Number = m.Number;
  }
  return label;
}

int HotkeyMemory(const TList& Memories, int Hotkey) {
  for (int i = Memories.Count() - 1; i >= 0; --i)
    if (At<TMemoryRecord>(Memories, i).Hotkey == Hotkey) return i;
  return -1;
}

bool MemoryScannable(const TMemoryRecord& Memory, bool GroupsEnabled, unsigned Groups) {
  // A lockout holds whether or not groups are enabled.
  if (Memory.Flags & MEMORY_LOCKOUT) return false;
  return !GroupsEnabled || (Memory.Groups & Groups) != 0;
}

int DigitButtonLeft(int Power, bool MHz) {
  constexpr int kFirst = 9, kDigit = 20, kPoint = 10;
  const int afterPoint = MHz ? 5 : 2;  // the highest power right of the point
  // Power 5 in MHz lies right of the point: 9 + 20 * 3 + 10 = 79; in kHz it is 69.
  return kFirst + kDigit * (8 - Power) + (Power <= afterPoint ? kPoint : 0);
}

}  // namespace tuning
