#pragma once
// The signal display's drawing rules that need no window: where grid lines,
// ticks, curve points and stacked waterfall lines fall, which palette entry a
// row takes and how the waterfall's history advances. The paint draws what
// these compute; tests check them as tables.
#include <cstdint>
#include <vector>

// Truncation toward zero that survives what a zero range or a huge ratio
// gives: NaN becomes 0, values beyond int32 stick to its ends.
int32_t TruncToInt(double v);

// Column of division line i (0 .. divisions) in a plot w columns wide.
inline int32_t DivisionColumn(int32_t w, int32_t i, int32_t divisions) {
  return static_cast<int32_t>(static_cast<int64_t>(w - 1) * i / divisions);
}

// Row of level line j (0 .. n) in a pane of usable height H.
inline int32_t LevelRow(int32_t paneHeight, int32_t j, int32_t n) {
  return static_cast<int32_t>(static_cast<int64_t>(j) * paneHeight / n);
}

// Short ticks between the division lines: for every division i of extent
// (w - 1 columns or H rows) the positions (extent x i + (extent x s) / sub) /
// divisions for s = 1 .. sub - 1.
std::vector<int32_t> SubTickPositions(int32_t extent, int32_t divisions, int32_t subTicks);

// Row of a trace value in a pane H rows high (0 = pane top): values above
// the range stick to the top, below it to the bottom.
int32_t TraceRow(float value, float top, float bottom, int32_t paneHeight);

// How many samples of the trace view fit: pixels per sample and the last
// sample index drawn (samples 0 .. count).
struct TraceSpan {
  double pixelsPerSample = 0;
  int32_t count = 0;
};
TraceSpan TraceSamplesShown(int32_t width, int32_t divisions, float timePerDivision, float sampleRate,
                            uint32_t fftLength);

// The trace's trigger in samples s[0], s[stride], ...: the first crossing of
// level with room for count samples after it, and the sub-pixel offset of the
// crossing. Without a direction the trace starts at 0 and counts as found.
struct TriggerHit {
  bool found = false;
  uint32_t start = 0;
  int32_t offset = 0;  // pixels the curve is moved left
};
TriggerHit FindTrigger(const int32_t* samples, uint32_t stride, uint32_t fftLength, int32_t count, float level,
                       bool rising, bool falling, double pixelsPerSample);

// Row of the straight curve from (x0, y0) to (x1, y1) at column c, one row
// above the line so that a filled column ends just under the curve; the
// single-column case takes the new point's row.
int32_t CurveRowAt(int32_t c, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The waterfall's palette entry of a row in a profile (or line) of height
// rows: the top row (the strongest signal) takes entry 0.
inline int32_t PaletteEntryForRow(int32_t row, int32_t height) {
  return height > 0 ? static_cast<int32_t>(static_cast<int64_t>(row) * 255 / height) : 0;
}

// A colour as the display draws it: half-way to the background when the
// display is disabled.
uint32_t DimmedColor(uint32_t color, uint32_t background, bool enabled);

// Column (relative to the plot's left edge) of a frequency in a plot w wide.
int32_t FrequencyColumn(double hertz, double minimum, double maximum, int32_t width);

// Left end (relative to the plot) of the threshold label of the given width:
// from 2, moved past every marker line that would cross it, in marker order.
int32_t ThresholdLabelX(const std::vector<int32_t>& markerColumns, int32_t labelWidth);

// One line of the stacked waterfall: i = 0 is the oldest of count lines.
// Lines start offset columns right of the newest, end at column end and are
// scale rows high; a line whose end does not pass its start is not drawn.
struct StackLine {
  int32_t offset = 0;
  int32_t end = 0;
  int32_t scale = 0;
  int32_t rise = 0;  // rows the line is lifted (0 in perspective)
  int32_t fade = 0;  // weight of the background, of 255
  bool Shown() const { return end - offset > 0; }
};
StackLine StackLineGeometry(int32_t i, int32_t count, int32_t width, int32_t paneHeight, int32_t shift, int32_t spacing,
                            bool perspective);

// Advances the stacked waterfall's history by one line of lineSize values:
// fewer than lines lines grow by one, otherwise the newest lines - 1 move to
// the start and the last one is free for the new spectrum. Returns the line
// the new spectrum goes to (count - 1), or -1 and an empty history when no
// line fits.
int32_t AdvanceHistory(std::vector<int32_t>& history, int32_t& count, int32_t lineSize, int32_t lines);

// Top of the text between the two row cursors of the waterfall (absolute
// rows upper < lower): centred when it fits with room to spare, else above
// the upper row unless that reaches the plot top, then below the lower one.
int32_t RowCursorTextTop(int32_t upper, int32_t lower, int32_t textHeight, int32_t plotTop);

// The palette bar's segment (0 .. 19, top down) at row y of a plot from top
// to bottom, leaving a row free between segments; -1 between or outside.
int32_t PaletteSegmentAt(int32_t y, int32_t top, int32_t bottom);

// The key colour a click on a palette segment edits: its own, or in a
// blended palette the end the segment lies nearer to.
inline int32_t PaletteKeyForSegment(int32_t segment, bool blended) {
  return blended ? (segment < 10 ? 0 : 19) : segment;
}
