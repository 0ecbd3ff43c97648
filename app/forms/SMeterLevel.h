#pragma once
// The S-meter's arithmetic on one audio-spectrum block: which bins form the
// channel's passband, the peak and minimum levels over them, the averaging
// over the last seconds and the correction for the AGC speed. Kept apart from
// the window so that each rule can be checked on its own.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace smeter {

constexpr int kHistorySize = 1000;
// The lowest linear power a spectrum value may have; anything below, and
// anything that is not a number at all, is taken as this floor.
constexpr float kSpectrumFloor = 1e-10f;

struct Levels {
  double Rms = 0;
  double Peak = 0;
  double Min = 0;
};

struct Entry {
  float Rms = 0;
  float Peak = 0;
  float Min = 0;
  uint32_t Tick = 0;
};

// The last measurements, newest first.
class History {
 public:
  int Count() const { return count_; }
  // Starts the averaging afresh.
  void Reset() { count_ = 0; }
  // Makes room for a new entry; the oldest falls out.
  void Shift();
  // Puts a measurement into the newest entry and counts it.
  void SetNewest(const Levels& L, uint32_t Tick);
  const Entry& operator[](int Index) const { return entries_[Index]; }
  // The mean of the counted entries younger than Seconds (newest first);
  // with none the sums are divided by 1.
  Levels Average(uint32_t Now, int Seconds) const;

 private:
  std::vector<Entry> entries_ = std::vector<Entry>(kHistorySize);
  int count_ = 0;
};

// The block's values with non-finite ones and those below the floor raised to
// the floor, so that no logarithm and no level conversion sees them.
std::vector<float> CleanSpectrum(const float* Values, size_t Count);

struct Bins {
  int First = 0;
  int Last = 0;
  // False when the passband maps to less than two bins: nothing to measure.
  bool Valid = false;
};

// The bins of the passband in a spectrum of Count bins over Bw Hz from its low
// edge: upper sideband from the middle, lower sideband below it, every other
// mode centred; moved by the IF shift.
Bins PassbandBins(int Mode, uint32_t Bw, int Bandwidth, int IFShift, int Count);

// Peak and minimum over the bins in dB less the receiver gain; RMS is the
// peak less 3 dB.
Levels MeasureLevels(const float* Values, const Bins& B, double Gain);

// The level corrected for the AGC speed above the receiver's drop level
// (DropWord: tenths of a dB). Correction receives what was added.
double CorrectLevel(double X, int Agc, int16_t DropWord, double& Correction);

}  // namespace smeter
