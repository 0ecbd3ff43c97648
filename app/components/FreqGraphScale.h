#pragma once
// The window-free arithmetic of the spectrum scope plot: the grid steps of
// both axes, the snap of a frequency onto the sample grid and the zoom
// limits. Kept apart from the control so that the rules can be checked with
// any text measure.
#include <cstdint>
#include <functional>

#include "vcl/System.h"

namespace freqgraph {

// Width in pixels of a text drawn in the plot's font.
using TTextMeasure = std::function<int(const AnsiString&)>;

// The frequency label pattern for a grid step with Decimals MHz decimals
// ("0" for none, else "0." and the zeros).
AnsiString MHzPattern(int Decimals);

struct TFreqGrid {
  int64_t Step = 0;    // Hz between two labelled ticks
  AnsiString Pattern;  // MHz label pattern
  int LabelWidth = 0;  // estimated room of one label
};

// The frequency grid over a view of Length Hz on Width pixels: the first of
// 10^k, 2*10^k, 5*10^k, 10^(k+1) whose labels (Stop measured in the pattern,
// with room) fit. Length must be positive.
TFreqGrid FrequencyGrid(int64_t Length, int64_t Stop, int Width, const TTextMeasure& Measure);

// The frequency grid of a printed strip: the same decade search, but the
// step found is raised to a multiple of the sample step Step before the
// 2, 2.5, 2 widening, and a widened step takes its decade's pattern.
// Step must be positive.
TFreqGrid PrintFrequencyGrid(int64_t Length, int64_t Stop, int Width, int64_t Step, const TTextMeasure& Measure);

// A grid step that is not a multiple of the sample step is raised to the
// next multiple.
int64_t RoundUpToStep(int64_t GridStep, int64_t Step);

// The level grid step over Min .. Max on Height pixels with rows of
// TextHeight pixels: 1, 2, 5 times a power of ten, never below Least (the
// screen keeps 10; paper has no floor). An empty axis or no room answers 10
// so that the tick loops always advance.
double LevelGridStep(double Min, double Max, int TextHeight, int Height, double Least = 10);

// The level step written as a label pattern: digits become '0', the decimal
// separator becomes '.'.
AnsiString LevelPattern(double Step);

// Frequency moved to the nearest point Start + i * Step; an exact half step
// goes down. Step must be positive.
int64_t SnapToGrid(int64_t Frequency, int64_t Start, int64_t Step);

// The zoom factor allowed for a range of Steps sample steps (Steps < 0:
// unknown, only the lower bound 1 holds). Views never hold much more than
// 2,000,000 samples and always at least two steps.
int LimitZoom(int Zoom, int64_t Steps);

}  // namespace freqgraph
