/*
 * Turns a spectrum block into meter levels. The caller cleans the block, gets the passband's bins,
 * measures them and puts the result in the history; the level to show, the newest or an average,
 * then gets the AGC correction. Between blocks only History keeps state.
 */
#include "SMeterLevel.h"

#include <algorithm>
#include <cmath>

namespace smeter {

namespace {

constexpr int kModeLSB = 4;
constexpr int kModeUSB = 5;
constexpr int kAgcSlow = 1;
constexpr int kAgcFast = 3;

}  // namespace

// Copying from the back keeps the overlapping move from overwriting entries not yet moved. Entry 0
// holds its old values until SetNewest fills it.
void History::Shift() { std::copy_backward(entries_.begin(), entries_.end() - 1, entries_.end()); }

void History::SetNewest(const Levels& L, uint32_t Tick) {
  entries_[0] = {static_cast<float>(L.Rms), static_cast<float>(L.Peak), static_cast<float>(L.Min), Tick};
  count_ = std::min(count_ + 1, kHistorySize);
}

Levels History::Average(uint32_t Now, int Seconds) const {
  // Ticks wrap after 49 days: compare by signed difference.
  const uint32_t since = Now - static_cast<uint32_t>(Seconds) * 1000u;
  Levels sum;
  int n = 0;
  // Entries run from newest to oldest, so the first one too old ends the sum.
  for (; n<count_&& static_cast<int32_t>(entries_[n].Tick - since)> 0; ++n) {
    sum.Rms += entries_[n].Rms;
    sum.Peak += entries_[n].Peak;
    sum.Min += entries_[n].Min;
  }
  const int divisor = n > 0 ? n : 1;
  return {sum.Rms / divisor, sum.Peak / divisor, sum.Min / divisor};
}

std::vector<float> CleanSpectrum(const float* Values, size_t Count) {
  std::vector<float> out(Values, Values + Count);
  for (float& v : out)
    if (!std::isfinite(v) || v < kSpectrumFloor) v = kSpectrumFloor;
  return out;
}

Bins PassbandBins(int Mode, uint32_t Bw, int Bandwidth, int IFShift, int Count) {
  Bins b;
  if (Bw == 0 || Count <= 0) return b;
  const int64_t bw = Bw;
  int64_t start;
  if (Mode == kModeUSB) start = bw / 2;
  else if (Mode == kModeLSB) start = bw / 2 - Bandwidth;
  else start = (bw - Bandwidth) / 2;
  start += IFShift;
  const int64_t end = start + Bandwidth;
  const int64_t last = Count - 1;
  // Upper sideband with Bw 8000, Bandwidth 2400, no shift and 800 bins: start 4000 and end 6400
  // give bins 400 to 640.
  b.First = static_cast<int>(std::clamp<int64_t>(Count * start / bw, 0, last));
  b.Last = static_cast<int>(std::clamp<int64_t>(Count * end / bw, 0, last));
  b.Valid = b.First < b.Last;
  return b;
}

Levels MeasureLevels(const float* Values, const Bins& B, double Gain) {
  // The tiny starting peak keeps the logarithm defined when no value is positive.
  double peak = 1e-11, lowest = 1;
  for (int i = B.First; i <= B.Last; ++i) {
    peak = std::max(peak, static_cast<double>(Values[i]));
    lowest = std::min(lowest, static_cast<double>(Values[i]));
  }
  Levels l;
  l.Peak = 10 * std::log10(peak) - Gain;
  l.Min = 10 * std::log10(lowest) - Gain;
  l.Rms = l.Peak - 3;
  return l;
}

double CorrectLevel(double X, int Agc, int16_t DropWord, double& Correction) {
  // Integer division: a DropWord of -1205 gives -120 + 4 = -116.
  const int threshold = DropWord / 10 + 4;
  Correction = 0;
  if (X > threshold) {
    if (Agc == kAgcSlow) Correction = 0.5;
    else if (Agc == kAgcFast) Correction = -2;
  }
  return X + Correction;
}

}  // namespace smeter
