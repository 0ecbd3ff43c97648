#include "FreqGraphScale.h"

#include <algorithm>
#include <cmath>

#include "vcl/FormatSettings.h"
#include "vcl/SysUtils.h"

namespace freqgraph {

namespace {

int64_t PowerOfTen(int Exponent) {
  int64_t p = 1;
  for (int i = 0; i < Exponent; ++i) p *= 10;
  return p;
}

int Log10Floor(int64_t Value) {
  int k = 0;
  while (Value >= 10) {
    Value /= 10;
    ++k;
  }
  return k;
}

int TrailingZeros(int64_t Value) {
  int k = 0;
  while (Value != 0 && Value % 10 == 0) {
    Value /= 10;
    ++k;
  }
  return k;
}

}  // namespace

AnsiString MHzPattern(int Decimals) {
  if (Decimals <= 0) return "0";
  return "0." + AnsiString(static_cast<size_t>(Decimals), '0');
}

namespace {

// The decade search and the 2, 2.5, 2 widening shared by the screen and the
// printed strips. PrintStep > 0 selects the print rules: the decade's step is
// raised to a multiple of the sample step before widening, and a widened
// step's pattern comes from its decade, not from its trailing zeros.
TFreqGrid Grid(int64_t Length, int64_t Stop, int Width, int64_t PrintStep, const TTextMeasure& Measure) {
  TFreqGrid grid;
  const double stopMHz = static_cast<double>(Stop) / 1e6;
  auto setPattern = [&](int Zeros) {
    grid.Pattern = MHzPattern(6 - std::min(Zeros, 6));
    grid.LabelWidth = std::max(1, Measure(FormatFloat(grid.Pattern, stopMHz)) * 5 / 3);
  };
  // Labels that fit side by side.
  auto room = [&]() { return Width / grid.LabelWidth; };

  int64_t s = PowerOfTen(Log10Floor(Length > INT64_MAX / 10 ? INT64_MAX : Length * 10));
  setPattern(6);
  while (s > 9) {
    setPattern(Log10Floor(s));
    if (Length / s >= room()) break;
    s /= 10;
  }
  if (s < 1) s = 1;
  if (PrintStep > 0) s = RoundUpToStep(s, PrintStep);
  if (Length / s > room()) s *= 2;
  if (Length / s > room()) s = s * 5 / 2;
  if (Length / s > room()) {
    s *= 2;
    setPattern(PrintStep > 0 ? Log10Floor(s) : TrailingZeros(s));
  }
  grid.Step = s;
  return grid;
}

}  // namespace

TFreqGrid FrequencyGrid(int64_t Length, int64_t Stop, int Width, const TTextMeasure& Measure) {
  return Grid(Length, Stop, Width, 0, Measure);
}

TFreqGrid PrintFrequencyGrid(int64_t Length, int64_t Stop, int Width, int64_t Step, const TTextMeasure& Measure) {
  return Grid(Length, Stop, Width, Step, Measure);
}

int64_t RoundUpToStep(int64_t GridStep, int64_t Step) {
  if (Step <= 0 || GridStep % Step == 0) return GridStep;
  return (GridStep + Step) / Step * Step;
}

double LevelGridStep(double Min, double Max, int TextHeight, int Height, double Least) {
  const double span = Max - Min;
  if (!(span > 0) || TextHeight <= 0 || Height <= 0) return 10;
  const double q = span * TextHeight / Height;
  double g = std::pow(10.0, std::floor(std::log10(q)));
  const int rows = Height / TextHeight;
  // An axis so narrow that its decade underflows to 0 would never step.
  if (!(g > 0)) return 10;
  for (double factor : {2.0, 2.5, 2.0, 2.0, 2.5, 2.0})
    if (rows < std::trunc((span + g) / g)) g *= factor;
  return std::max(g, Least);
}

AnsiString LevelPattern(double Step) {
  AnsiString text = FormatFloat("0.####", Step);
  for (char& c : text) {
    if (c >= '0' && c <= '9') c = '0';
    else if (c == DecimalSeparator) c = '.';
  }
  return text;
}

int64_t SnapToGrid(int64_t Frequency, int64_t Start, int64_t Step) {
  int64_t offset = Frequency - Start;
  int64_t index = offset / Step;
  int64_t rest = offset % Step;
  if (rest < 0) {  // below Start: count from the grid point under it
    --index;
    rest += Step;
  }
  if (rest > Step - rest) ++index;
  return Start + index * Step;
}

int LimitZoom(int Zoom, int64_t Steps) {
  int64_t z = std::max(Zoom, 1);
  if (Steps >= 0) {
    z = std::max<int64_t>(z, Steps / 2000000 + 1);
    z = std::min<int64_t>(z, Steps / 2);
    z = std::max<int64_t>(z, 1);
  }
  return static_cast<int>(std::min<int64_t>(z, INT32_MAX));
}

}  // namespace freqgraph
