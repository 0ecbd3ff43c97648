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
  int64_t Step = 0;     // Hz between two labelled ticks
  AnsiString Pattern;   // MHz label pattern
  int LabelWidth = 0;   // estimated room of one label
};

// The frequency grid over a view of Length Hz on Width pixels: the first of
// 10^k, 2*10^k, 5*10^k, 10^(k+1) whose labels (Stop measured in the pattern,
// with room) fit. Length must be positive.
TFreqGrid FrequencyGrid(int64_t Length, int64_t Stop, int Width, const TTextMeasure& Measure);

// The level grid step over Min .. Max on Height pixels with rows of
// TextHeight pixels: 1, 2, 5 times a power of ten, never below 10.
double LevelGridStep(double Min, double Max, int TextHeight, int Height);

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
