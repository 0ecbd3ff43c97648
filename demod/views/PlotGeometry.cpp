/*
 * Turns sample values, frequencies and line counts into the rows, columns and spans that a paint
 * needs. The functions keep no state of their own; AdvanceHistory is the one that changes its
 * caller's data. TraceSamplesShown supplies the sample count and pixels per sample that fit
 * FindTrigger's parameters. Ratios that can become NaN or infinite in floating point go through
 * TruncToInt, so a zero range gives a defined pixel.
 */
#include "PlotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ovk751rt.h"

int32_t TruncToInt(double v) {
  // Only NaN differs from itself. The tests come before the cast because converting NaN or an
  // out-of-range double to int32_t is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::vector<int32_t> SubTickPositions(int32_t extent, int32_t divisions, int32_t subTicks) {
  std::vector<int32_t> positions;
  if (divisions < 1 || subTicks < 1) return positions;
  // s starts at 1 because s = 0 would fall on the division line. Extent 100 with 4 divisions and 5
  // sub-ticks gives (100 + 40) / 4 = 35 for i = 1, s = 2.
  for (int32_t i = 0; i < divisions; ++i)
    for (int32_t s = 1; s < subTicks; ++s)
      positions.push_back(static_cast<int32_t>(
          (static_cast<int64_t>(extent) * i + static_cast<int64_t>(extent) * s / subTicks) / divisions));
  return positions;
}

int32_t TraceRow(float value, float top, float bottom, int32_t paneHeight) {
  if (value > top) return 0;
  if (value < bottom) return paneHeight;
  // With top 0, bottom -80 and 200 rows, -20 lands on row 50. A NaN value passes both tests above
  // and ends on row 0.
  return TruncToInt((static_cast<double>(top) - value) * paneHeight / (static_cast<double>(top) - bottom));
}

TraceSpan TraceSamplesShown(int32_t width, int32_t divisions, float timePerDivision, float sampleRate,
                            uint32_t fftLength) {
  TraceSpan span;
  const double samplesShown = static_cast<double>(divisions) * timePerDivision * sampleRate;
  span.pixelsPerSample = samplesShown > 0 ? width / samplesShown : 0.0;
  span.count = static_cast<int32_t>(fftLength) - 2;
  // At width 600, 2 pixels per sample and 1024 samples, 599 < 2043 holds and the count drops from
  // 1022 to 300.
  if (span.pixelsPerSample > 0 && width - 1 < span.count * span.pixelsPerSample - 1)
    span.count = TruncToInt(width / span.pixelsPerSample);
  return span;
}

TriggerHit FindTrigger(const int32_t* s, uint32_t stride, uint32_t fftLength, int32_t count, float level, bool rising,
                       bool falling, double pixelsPerSample) {
  TriggerHit hit;
  if (!rising && !falling) {
    hit.found = true;
    return hit;
  }
  // The signed 64-bit bound keeps a length below 3 from wrapping. With 1024 samples and a count of
  // 300 the last start tested is 720.
  for (int64_t i = 0; i + count < static_cast<int64_t>(fftLength) - 3; ++i) {
    const double a = s[i * stride], b = s[(i + 1) * stride];
    const bool up = rising && a < level && level < b;
    const bool down = falling && a > level && level > b;
    if (!up && !down) continue;
    hit.found = true;
    hit.start = static_cast<uint32_t>(i);
    // Linear interpolation between the two samples: from -10 to 30 with level 0 and 4 pixels per
    // sample, the offset is 10 / 40 * 4 = 1.
    hit.offset = a == b ? 0 : TruncToInt((level - a) / (b - a) * pixelsPerSample);
    return hit;
  }
  return hit;
}

int32_t CurveRowAt(int32_t c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 == x0) return y1 - 1;
  // From (10, 100) to (20, 50), column 14 gives -20 + 100 - 1 = 79.
  return static_cast<int32_t>(static_cast<int64_t>(c - x0) * (y1 - y0) / (x1 - x0)) + y0 - 1;
}

uint32_t DimmedColor(uint32_t color, uint32_t background, bool enabled) {
  return enabled ? color : ColorInterpolate(background, color, 2, 1);
}

int32_t FrequencyColumn(double hertz, double minimum, double maximum, int32_t width) {
  // The maximum falls on the last column, width - 1.
  return TruncToInt((width - 1) * (hertz - minimum) / (maximum - minimum));
}

int32_t ThresholdLabelX(const std::vector<int32_t>& markerColumns, int32_t labelWidth) {
  int32_t x = 2;
  // Each move can push the label onto a later marker: width 50 with columns 10 and 55 moves x to
  // 12, then to 57.
  for (int32_t column : markerColumns)
    if (column > x - 2 && column < x + labelWidth + 2) x = column + 2;
  return x;
}

StackLine StackLineGeometry(int32_t i, int32_t count, int32_t width, int32_t paneHeight, int32_t shift, int32_t spacing,
                            bool perspective) {
  StackLine line;
  const int32_t H = paneHeight, d = spacing < 1 ? 1 : spacing;
  const int32_t age = count - i - 1;
  line.offset = age * shift;
  // In perspective both ends close in by the offset. Otherwise start and end shift together, so
  // every line has the same length.
  line.end = perspective ? (width - 1) - line.offset : (width - 1) - ((H * shift) / d - line.offset);
  // In perspective older lines get lower: 200 rows, spacing 10 and age 5 give (20 - 5) * 200 * 10
  // / 200 = 150.
  line.scale = perspective && H > 0 ? static_cast<int32_t>(static_cast<int64_t>(H / d - count + 1 + i) * H * d / H) : H;
  line.rise = perspective ? 0 : age * d;
  // The fade is 192 * age * d / H, so the same line gets 48 and the newest gets 0.
  line.fade = H > 0 ? static_cast<int32_t>(static_cast<int64_t>((count - i) * 192 - 192) * d / H) : 0;
  return line;
}

int32_t AdvanceHistory(std::vector<int32_t>& history, int32_t& count, int32_t lineSize, int32_t lines) {
  const size_t size = static_cast<size_t>(lineSize);
  // Lines kept for another length or trace count, or no room: start afresh.
  if (lines < 1 || lineSize < 1 || history.size() < static_cast<size_t>(count) * size) count = 0;
  if (lines < 1 || lineSize < 1) return -1;
  if (count > lines) {
    // The pane shrank: keep the newest lines - 1 before taking a new one.
    std::copy(history.begin() + static_cast<ptrdiff_t>((count - (lines - 1)) * size),
              history.begin() + static_cast<ptrdiff_t>(count * size), history.begin());
    count = lines - 1;
  } else if (count == lines) {
    // The destination lies before the source, so a forward copy is correct although the ranges
    // overlap.
    std::copy(history.begin() + static_cast<ptrdiff_t>(size), history.begin() + static_cast<ptrdiff_t>(count * size),
              history.begin());
    --count;
  }
  ++count;
  // Storage grows but is not shrunk here. A reused line still holds old values until the caller
  // writes the new spectrum.
  if (history.size() < static_cast<size_t>(count) * size) history.resize(static_cast<size_t>(count) * size, 0);
  return count - 1;
}

int32_t RowCursorTextTop(int32_t upper, int32_t lower, int32_t textHeight, int32_t plotTop) {
  if (textHeight < lower - upper - 4) return (upper + lower - textHeight) / 2;
  const int32_t above = upper - textHeight - 4;
  return above > plotTop ? above : lower + 4;
}

int32_t PaletteSegmentAt(int32_t y, int32_t top, int32_t bottom) {
  const int32_t rows = bottom - top;
  // With top 0 and 200 rows, segment 0 answers rows 1 to 9 and row 10 gives -1. Below 40 rows some
  // segments have no row at all.
  for (int32_t k = 0; k < 20; ++k)
    if (top + (k * rows) / 20 + 1 <= y && y <= top + ((k + 1) * rows) / 20 - 1) return k;
  return -1;
}
