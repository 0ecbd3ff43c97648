// The display's setters: each clamps its value and asks for the redraw its
// change needs. Unless said otherwise an unchanged value asks for nothing and
// a bad index is ignored.
#include <algorithm>
#include <cmath>

#include "DisplayLabels.h"
#include "ExclusionScope.h"
#include "FormatNumber.h"
#include "SignalDisplay.h"

namespace {

// A stored time may never be 0: the trace view divides by it.
constexpr float kMinTimePerDivision = 1e-9f;

int32_t AtLeast(int32_t value, int32_t minimum) { return value < minimum ? minimum : value; }

}  // namespace

// Kind and style bit change under one lock, so a paint cannot see the new kind without its request
// for a clean canvas.
PlotKind SignalDisplay::SetPlotKind(PlotKind kind) {
  if (kind == plotKind) return kind;
  {
    ExclusionScope lock(&childrenLock);
    plotKind = kind;
    // Makes PaintTrace's caller clear the canvas even in persist mode, which would otherwise draw
    // over the old plot.
    if (kind == PlotTrace) AddStyle(SDS_RELAYOUT);
    // A waterfall builds on what the canvas holds, so the old plot has to be cleared first.
    if (kind == PlotWaterfall) AddStyle(SDS_WFRESET);
  }
  RequestPlotAndLayout();
  return kind;
}

float SignalDisplay::SetSampleRate(float hertz) {
  // The negated test also catches NaN, which fails each comparison. The lower limit keeps the rate
  // usable as a divisor.
  if (!(hertz >= 0.001f)) hertz = 0.001f;
  if (hertz == sampleRate) return sampleRate;
  {
    ExclusionScope lock(&childrenLock);
    sampleRate = hertz;
    AddStyle(SDS_RELAYOUT);
  }
  RequestPlotAndLayout();
  return sampleRate;
}

void SignalDisplay::SetMinFrequency(double hertz) {
  if (!(hertz >= 0.0)) hertz = 0.0;
  // A minimum at or above the highest frequency of the spectrum would show
  // no bin at all: keep it inside.
  if (hertz >= sampleRate / 2.0) hertz = 0.9 * (sampleRate / 2.0);
  if (hertz == minFrequency) return;
  {
    ExclusionScope lock(&childrenLock);
    minFrequency = hertz;
    // Keeps the range from being empty or reversed, because columns and grid divisions are
    // computed from it. At 48000 Hz the new maximum is 4800 above the minimum.
    if (!(maxFrequency > minFrequency)) maxFrequency = minFrequency + 0.1 * sampleRate;
  }
  RequestUnlessTrace(SDR_REPLOT | SDR_RELAYOUT);
}

void SignalDisplay::SetMaxFrequency(double hertz) {
  if (!(hertz > 0.0)) hertz = 0.001;
  if (hertz == maxFrequency) return;
  {
    ExclusionScope lock(&childrenLock);
    maxFrequency = hertz;
    // Here the minimum gives way: a maximum of 1000 set below a minimum of 2000 pulls the minimum
    // to 999.
    if (!(maxFrequency > minFrequency)) minFrequency = 0.999 * maxFrequency;
  }
  RequestUnlessTrace(SDR_REPLOT | SDR_RELAYOUT);
}

void SignalDisplay::SetFrequencyOffset(double hertz) {
  if (hertz == labelOffset) return;
  labelOffset = hertz;
  // The offset moves no bins, but the grid needs a new plot too: PaintGrid uses it to choose the
  // bright lines.
  RequestUnlessTrace(SDR_REPLOT | SDR_RELAYOUT);
}

float SignalDisplay::ClampToRange(float hertz) const {
  // With SDS_FREEMARKERS a marker may lie outside the shown range; PaintMarkers then skips it.
  if (style & SDS_FREEMARKERS) return hertz;
  const float low = static_cast<float>(minFrequency), high = static_cast<float>(maxFrequency);
  return hertz < low ? low : (hertz > high ? high : hertz);
}

void SignalDisplay::SetMarkerCount(uint32_t n) {
  if (n == markers.size()) return;
  const DisplayMarker fresh{static_cast<float>(minFrequency), overlayColor, DMF_DRAGGABLE | DMF_READOUT | DMF_NUMBERED};
  // Existing markers keep their settings; only added ones start as copies of this one, at the low
  // end of the range.
  markers.resize(n, fresh);
  RequestUnlessTrace(SDR_RELAYOUT);
}

void SignalDisplay::SetMarker(uint32_t n, float hertz, uint32_t color, int draggable, int readout, int numbered,
                              int redraw) {
  if (n >= markers.size()) return;
  DisplayMarker& m = markers[n];
  hertz = ClampToRange(hertz);
  if (m.frequency == hertz && m.color == color && ((m.flags & DMF_DRAGGABLE) != 0) == (draggable != 0)) return;
  m.frequency = hertz;
  m.color = color;
  m.flags = static_cast<uint8_t>((draggable ? DMF_DRAGGABLE : 0) | (readout ? DMF_READOUT : 0) |
                                 (numbered ? DMF_NUMBERED : 0));
  // Passing 0 for redraw lets a caller change several markers and ask for one redraw at the end.
  if (redraw) RequestUnlessTrace(SDR_RELAYOUT);
}

void SignalDisplay::SetMarkerFrequency(uint32_t n, float hertz) {
  if (n >= markers.size()) return;
  hertz = ClampToRange(hertz);
  // Compared after clamping, so dragging a marker further past the edge asks for no more redraws.
  if (markers[n].frequency == hertz) return;
  markers[n].frequency = hertz;
  RequestUnlessTrace(SDR_RELAYOUT);
}

void SignalDisplay::SetMarkerColor(uint32_t n, uint32_t color, int redraw) {
  if (n >= markers.size() || markers[n].color == color) return;
  markers[n].color = color;
  if (redraw) RequestUnlessTrace(SDR_RELAYOUT);
}

void SignalDisplay::ClampMarkers() {
  // Only adjusts the values. The caller has to ask for the redraw.
  for (DisplayMarker& m : markers) m.frequency = ClampToRange(m.frequency);
}

void SignalDisplay::SetBandCount(uint32_t n) {
  if (n == bands.size()) return;
  {
    // The paint walks through the bands under this lock, and a resize may move them in memory.
    ExclusionScope lock(&childrenLock);
    bands.resize(n, DisplayBand{0.0f, 0.0f, 0, 0, defaultBandColor, 0});
  }
  if (plotKind == PlotSpectrum) RequestUpdate(SDR_REPLOT);
}

void SignalDisplay::SetBand(uint32_t n, float a, float b, int redraw) {
  if (n >= bands.size()) return;
  // The two edges may come in either order. The pixel columns are not updated here; PaintGrid
  // works them out at the next plot.
  bands[n].low = std::min(a, b);
  bands[n].high = std::max(a, b);
  if (redraw && plotKind == PlotSpectrum) RequestUpdate(SDR_REPLOT);
}

void SignalDisplay::SetBandColor(uint32_t n, uint32_t color) {
  if (n >= bands.size() || bands[n].color == color) return;
  bands[n].color = color;
  if (plotKind != PlotWaterfall) RequestUpdate(SDR_REPLOT);
}

void SignalDisplay::SetTraceColor(uint32_t n, uint32_t color) {
  if (n >= traceColors.size() || traceColors[n] == color) return;
  traceColors[n] = color;
  // In persist mode the old colour would stay on the canvas without this clear.
  AddStyle(SDS_RELAYOUT);
  Repaint();
}

uint32_t SignalDisplay::GetTraceColor(uint32_t n) const {
  // Colours may be stored for more traces than are in use, so both limits are checked, and the
  // default answers for the rest.
  return n < traceCount && n < traceColors.size() ? traceColors[n] : defaultTraceColor;
}

int32_t SignalDisplay::SetDrawStyle(int32_t value) {
  if (value == drawStyle) return value;
  // Not limited: 0 draws dots, 1 draws lines and other values draw filled columns.
  drawStyle = value;
  AddStyle(SDS_RELAYOUT);
  Repaint();
  return value;
}

int32_t SignalDisplay::SetSampleBits(int32_t bits) {
  bits = std::clamp(bits, 1, 32);
  if (bits == sampleBits) return bits;
  sampleBits = bits;
  Repaint();
  return bits;
}

void SignalDisplay::SetSmoothing(float hertz) {
  if (hertz == smoothingFrequency) return;
  smoothingFrequency = hertz;
  if (plotKind == PlotSpectrum) Repaint();
}

int32_t SignalDisplay::SetGridDivisions(int32_t value) {
  value = AtLeast(value, 1);
  if (value == divisions) return value;
  divisions = value;
  // Must follow the new count, since the span is divisions times the time per division. Going from
  // 10 to 5 divisions of 1 ms moves a cursor from 8 ms to 5 ms.
  ClampTimeCursors();
  AddStyle(SDS_RELAYOUT);
  Repaint();
  return value;
}

int32_t SignalDisplay::SetLevelDivisions(int32_t value) {
  value = AtLeast(value, 1);  // the trace and waterfall grids divide by it
  if (value == levelDivisions) return value;
  levelDivisions = value;
  Repaint();
  return value;
}

int32_t SignalDisplay::SetDbFloor(int32_t db) {
  // Rounds down to a multiple of 20, the label spacing, relying on division that truncates towards
  // zero. -50 gives -69 / 20 = -3 and so -60; -60 stays, and -61 becomes -80. Anything above -20
  // becomes -20.
  db = db >= -19 ? -20 : (db - 19) / 20 * 20;
  if (db == dbFloor) return db;
  dbFloor = db;
  Repaint();
  return db;
}

void SignalDisplay::SetThreshold(float fraction) {
  // The negated test turns NaN into 0.
  fraction = !(fraction > 0.0f) ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
  if (fraction == thresholdFraction) return;
  thresholdFraction = fraction;
  // The threshold also flattens the curve through ShownHeight, so moving the line alone would not
  // do.
  if (plotKind != PlotTrace) RequestPlotAndLayout();
}

void SignalDisplay::SetLinearTop(float value) {
  if (!(value > 0.0f)) value = 1e-9f;
  if (value > 1.0f) value = 1.0f;
  if (value == linearTop) return;
  linearTop = value;
  // The top is above 0 at this point, so a bottom of 0 restores a valid range.
  if (linearBottom >= linearTop) linearBottom = 0.0f;
  ClampMarkers();
  RequestUnlessTrace(SDR_REPLOT | SDR_RELAYOUT);
}

void SignalDisplay::SetLinearBottom(float value) {
  if (!(value > 0.0f)) value = 0.0f;
  // A bottom of 1 would meet every possible top; the axis divides by the
  // difference, so it is refused.
  if (value >= 1.0f || value == linearBottom) return;
  linearBottom = value;
  // The bottom is below 1 here, so a top of 1 is above it.
  if (linearTop <= linearBottom) linearTop = 1.0f;
  ClampMarkers();
  RequestUnlessTrace(SDR_REPLOT | SDR_RELAYOUT);
}

uint32_t SignalDisplay::SetGridColor(uint32_t color) {
  if (color == gridColor) return color;
  gridColor = color;
  if (plotKind == PlotSpectrum) RequestUpdate(SDR_REPLOT);
  return color;
}

uint32_t SignalDisplay::SetLabelColor(uint32_t color) {
  if (color == labelColor) return color;
  labelColor = color;
  Repaint();
  return color;
}

uint32_t SignalDisplay::SetOverlayColor(uint32_t color) {
  if (color == overlayColor) return color;
  overlayColor = color;
  // The overlays are drawn after the canvas copy, so a new colour needs a repaint but no new plot.
  Invalidate(false);
  return color;
}

namespace {

// Tick settings share one shape: clamp, store, lay out again.
int32_t SetTick(SignalDisplay* display, int32_t& field, int32_t value, int32_t minimum) {
  // The field comes in by reference so that each setter can hand over its own member. The
  // comparison uses the clamped value.
  value = AtLeast(value, minimum);
  if (value == field) return value;
  field = value;
  display->AddStyle(SDS_RELAYOUT);
  display->Invalidate(true);
  return value;
}

}  // namespace

int32_t SignalDisplay::SetYTickLength(int32_t value) { return SetTick(this, yTickLength, value, 0); }
// Sub-ticks start at 1, while lengths and positions may be 0.
int32_t SignalDisplay::SetYSubTicks(int32_t value) { return SetTick(this, ySubTicks, value, 1); }
int32_t SignalDisplay::SetYAxisPosition(int32_t value) { return SetTick(this, yAxisPosition, value, 0); }
int32_t SignalDisplay::SetXTickLength(int32_t value) { return SetTick(this, xTickLength, value, 0); }
int32_t SignalDisplay::SetXSubTicks(int32_t value) { return SetTick(this, xSubTicks, value, 1); }
int32_t SignalDisplay::SetXAxisPosition(int32_t value) { return SetTick(this, xAxisPosition, value, 0); }

void SignalDisplay::SetTraceTop(float value) {
  if (value == traceTop) return;
  traceTop = value;
  // The trigger level follows the range, so it stays reachable and its mark stays in the plot.
  if (triggerLevel > value) triggerLevel = value;
  if (!(value > traceBottom)) {
    // Keeps a range of 1 when the new top meets or passes the bottom: a top of -3 over a bottom of
    // -1 moves the bottom to -4. The painting divides by this range.
    traceBottom = value - 1.0f;
    if (triggerLevel < traceBottom) triggerLevel = traceBottom;
  }
  // Curves kept in persist mode were drawn to the old scale and have to go.
  AddStyle(SDS_RELAYOUT);
  RequestUpdate(SDR_REPLOT);
}

void SignalDisplay::SetTraceBottom(float value) {
  if (value == traceBottom) return;
  traceBottom = value;
  if (triggerLevel < value) triggerLevel = value;
  if (!(value < traceTop)) {
    // The mirror case: a bottom of 5 above a top of 1 moves the top to 6, with the trigger level
    // raised to 5.
    traceTop = value + 1.0f;
    if (triggerLevel > traceTop) triggerLevel = traceTop;
  }
  AddStyle(SDS_RELAYOUT);
  RequestUpdate(SDR_REPLOT);
}

float SignalDisplay::ClampToTraceRange(float value) const {
  return value < traceBottom ? traceBottom : (value > traceTop ? traceTop : value);
}

float SignalDisplay::SetTriggerLevel(float value) {
  value = ClampToTraceRange(value);
  if (value == triggerLevel) return value;
  triggerLevel = value;
  // The level decides where PaintTrace starts, so the curve itself has to be drawn again, not just
  // the mark.
  if (plotKind == PlotTrace) RequestUpdate(SDR_REPLOT);
  return value;
}

void SignalDisplay::SetLevelMarkCount(uint32_t n) {
  if (n == levelMarks.size()) return;
  // Added marks start at the bottom of the range; existing ones keep their level and colour.
  levelMarks.resize(n, LevelMark{traceBottom, overlayColor});
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
}

void SignalDisplay::SetLevelMark(uint32_t n, float level) {
  if (n >= levelMarks.size()) return;
  level = ClampToTraceRange(level);
  if (levelMarks[n].level == level) return;
  levelMarks[n].level = level;
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
}

void SignalDisplay::SetLevelMarkColor(uint32_t n, uint32_t color) {
  if (n >= levelMarks.size() || levelMarks[n].color == color) return;
  levelMarks[n].color = color;
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
}

int32_t SignalDisplay::SetTimeCursorCount(int32_t n) {
  n = std::clamp(n, 0, 2);
  if (n == timeCursorCount) return n;
  // Only newly added cursors go to 0; those already shown stay where they are.
  for (int32_t i = timeCursorCount; i < n; ++i) timeCursors[i] = 0.0f;
  timeCursorCount = n;
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
  return n;
}

float SignalDisplay::SetTimeCursor(int32_t n, float seconds) {
  if (n < 0 || n >= timeCursorCount) return seconds;
  const float span = static_cast<float>(divisions) * timePerDivision;
  // Limits the cursor to the width of the plot in time and turns NaN into 0. The caller gets back
  // the value actually kept.
  seconds = !(seconds > 0.0f) ? 0.0f : (seconds > span ? span : seconds);
  if (timeCursors[n] == seconds) return seconds;
  timeCursors[n] = seconds;
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
  return seconds;
}

void SignalDisplay::ClampTimeCursors() {
  const float span = static_cast<float>(divisions) * timePerDivision;
  // Covers cursors not in use too. It asks for no redraw, which is up to the caller.
  for (float& c : timeCursors)
    if (c > span) c = span;
}

void SignalDisplay::SetTimePerDivision(float seconds) {
  if (!(seconds >= kMinTimePerDivision)) seconds = kMinTimePerDivision;
  if (seconds == timePerDivision) return;
  timePerDivision = seconds;
  // Has to run after the new time is stored, because the span is computed from it.
  ClampTimeCursors();
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
}

void SignalDisplay::SetTimeOffset(float seconds) {
  if (!(seconds > 0.0f)) seconds = 0.0f;
  if (seconds == timeOffset) return;
  // The offset is added to the times in the readout; the cursors stay at their places in the plot.
  timeOffset = seconds;
  if (plotKind == PlotTrace) RequestUpdate(SDR_RELAYOUT);
}

int32_t SignalDisplay::SetLabelSampleOffset(int32_t value) {
  value = AtLeast(value, 0);
  if (value == labelSampleOffset) return value;
  labelSampleOffset = value;
  Repaint();
  return value;
}

void SignalDisplay::SetRowCursorCount(uint32_t n) {
  if (n > 2) n = 2;
  if (static_cast<int32_t>(n) == rowCursorCount) return;
  // Added cursors start at the top row, so a row set before the count was raised is lost.
  for (uint32_t i = static_cast<uint32_t>(rowCursorCount); i < n; ++i) rowCursors[i] = 0;
  rowCursorCount = static_cast<int32_t>(n);
  // The line joining the two cursors starts in the middle of the window.
  if (n == 2) columnCursor = width / 2;
  if (IsPlainWaterfall()) Repaint();
}

void SignalDisplay::SetRowCursor(uint32_t n, int32_t row) {
  if (n > 1) return;
  // There is no upper limit here; PaintRowCursors applies the plot height when it draws.
  row = AtLeast(row, 0);
  if (rowCursors[n] == row) return;
  rowCursors[n] = row;
  if (IsPlainWaterfall()) Repaint();
}

// Only stores the value; the next plot picks it up. DrawWaterfallStack treats 0 as 1.
void SignalDisplay::SetStackSpacing(int32_t value) { stackSpacing = AtLeast(value, 0); }

// With 0 the slanted waterfall neither clears its lower rows nor narrows the new profile.
void SignalDisplay::SetSlantStepY(int32_t value) { slantStepY = AtLeast(value, 0); }

void SignalDisplay::FormatCursorTime(float seconds, KQString* out) const {
  // Appends to the text, which lets PaintTraceOverlays join several times in one readout. The
  // rounding follows the time per division, so the digits suit the scale shown.
  FormatTime(out, RoundToHundredthsOfDivision(seconds, timePerDivision));
}
