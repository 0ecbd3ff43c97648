#pragma once
// What a receiver can do: squelch, AGC and IF gain limits, frequency range
// and up to 16 mode numbers, of which the first ModesCount are valid.
#include <cstdint>

#include "vcl/System.h"

class TK7Facilities : public TObject {
 public:
  static constexpr int MaxModes = 16;

  // Entry Index, or 0 outside the valid modes.
  int GetModes(int Index) const;
  // Stores only inside the valid modes.
  void SetModes(int Index, int Mode);
  // Copies every field, the modes through SetModes after ModesCount.
  void Assign(const TK7Facilities& Source);

  int MinSquelch = 0;
  int MaxSquelch = 0;
  int ModesCount = 0;
  int MinAGC = 0;
  int MaxAGC = 0;
  int MinIFGain = 0;
  int MaxIFGain = 0;
  int64_t MinFrequency = 0;
  int64_t MaxFrequency = 0;

 private:
  bool Valid(int Index) const { return Index >= 0 && Index < ModesCount && Index < MaxModes; }

  int modes_[MaxModes] = {};
};
