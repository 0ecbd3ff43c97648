/*
 * Stores and copies a receiver's limits and mode numbers, with ModesCount gating each read and
 * write of a mode.
 */
#include "TK7Facilities.h"

int TK7Facilities::GetModes(int Index) const { return Valid(Index) ? modes_[Index] : 0; }

void TK7Facilities::SetModes(int Index, int Mode) {
  if (Valid(Index)) modes_[Index] = Mode;
}

void TK7Facilities::Assign(const TK7Facilities& Source) {
  // Set first: with an old count of 2, SetModes would drop entries 2 and up.
  ModesCount = Source.ModesCount;
  for (int i = 0; i < MaxModes; ++i) SetModes(i, Source.GetModes(i));
  MinSquelch = Source.MinSquelch;
  MaxSquelch = Source.MaxSquelch;
  MinFrequency = Source.MinFrequency;
  MaxFrequency = Source.MaxFrequency;
  MinAGC = Source.MinAGC;
  MaxIFGain = Source.MaxIFGain;
  MaxAGC = Source.MaxAGC;
  MinIFGain = Source.MinIFGain;
}
