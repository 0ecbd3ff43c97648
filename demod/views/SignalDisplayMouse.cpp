// The display's mouse: hovering selects a draggable item (marker, cursor,
// threshold, trigger, level mark, palette segment) and captures the mouse,
// a held button drags it, and a button held over the free plot area shows a
// floating read-out. Positions use the plot rectangle of the last paint,
// which the paint leaves in the client rectangle.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KQ_AutoLabel.h"
#include "KQ_ColorPicker.h"
#include "KQ_Cursor.h"
#include "SignalDisplay.h"

namespace {

// Plain waterfalls have neither bit set. Comparing the masked style with SDS_WFSTACK alone, as
// HasPaletteBar does, separates a pure stack from a slant and from both bits together.
constexpr uint64_t kWaterfallShape = SDS_WFSTACK | SDS_WFSLANT;

// Drag items that are not markers or time cursors.
constexpr int32_t kNoItem = -1;
constexpr int32_t kLevelLine = -2;  // threshold, or the trigger level
// The same subtraction works both ways: mark 2 is stored as -3 - 2 = -5, and -3 - (-5) gives 2
// again. Items from zero up are plain indices, of time cursors in the trace kind and of markers in
// the other two.
constexpr int32_t kFirstMark = -3;  // level mark k or palette segment k is -3 - k
constexpr int32_t kColumnCursor = -22;
constexpr int32_t kFirstRowCursor = -23;  // row cursor k is -23 - k

HCURSOR Arrow() { return LoadCursorA(nullptr, IDC_ARROW); }
// The shared cursor objects may be null, so the three shapes below fall back to the arrow.
HCURSOR ColumnSplit() { return CursorColumnSplit ? CursorColumnSplit->handle : Arrow(); }
HCURSOR RowSplit() { return CursorRowSplit ? CursorRowSplit->handle : Arrow(); }
HCURSOR Hand() { return CursorHand ? CursorHand->handle : Arrow(); }

}  // namespace

// Capture starts on hover, before a button goes down, so the display still hears of the mouse
// leaving the item or the window and can drop the item then.
void SignalDisplay::SelectItem(int32_t item, HCURSOR cursor) {
  dragItem = item;
  SetCursorShape(cursor);
  if (!(state & KQSTATE_CAPTURE)) AddState(KQSTATE_CAPTURE);
}

void SignalDisplay::DropItem() {
  dragItem = kNoItem;
  if (state & KQSTATE_CAPTURE) ClearState(KQSTATE_CAPTURE);
}

// The Keep step gets the first say, so an item already being dragged stays selected even when the
// mouse passes over another one. When it declines, the Hit step drops the item and searches
// afresh, and a miss there leads to OnFreeArea.
void SignalDisplay::OnMouse(int event, unsigned keys, int px, int py) {
  const bool rightDrags = style & SDS_RIGHTDRAG;
  const bool press = event == KQ_MOUSE_LDOWN || (event == KQ_MOUSE_RDOWN && rightDrags);
  const bool release = event == KQ_MOUSE_LUP || (event == KQ_MOUSE_RUP && rightDrags);
  const bool held = (keys & MK_LBUTTON) || ((keys & MK_RBUTTON) && rightDrags);
  // Set before the steps run, because the drag callbacks read it during this call.
  rightButton = (keys & MK_RBUTTON) ? 1 : 0;
  if (event != KQ_MOUSE_MOVE && !press && !release) {
    KQ_Window::OnMouse(event, keys, px, py);
    return;
  }
  // While the floating read-out is open, items are not looked for, so dragging it across a marker
  // or cursor does not grab that item.
  if (!pointLabel) {
    if (plotKind == PlotTrace) {
      if (KeepTraceItem(held, px, py) || HitTraceItem(px, py)) return;
    } else {
      if (KeepSpectrumItem(press, held, px, py) || HitSpectrumItem(px, py)) return;
    }
  }
  OnFreeArea(held, px, py);
}

// --- positions of the items ---

int32_t SignalDisplay::TimeCursorColumn(int32_t i) const {
  const double span = static_cast<double>(divisions) * timePerDivision;
  return client.left + TruncToInt((client.right - client.left - 1) * timeCursors[i] / span);
}

// Rows count down from the plot top, without client.top added. With a range of 100 to -100 over
// 200 rows, level 50 gives 50 * 200 / 200 = 50.
int32_t SignalDisplay::LevelRowOffset(float level) const {
  return TruncToInt((static_cast<double>(traceTop) - level) * (client.bottom - client.top) /
                    (static_cast<double>(traceTop) - traceBottom));
}

// The width less one puts maxFrequency on the last column: from 0 to 5512 Hz over 401 columns,
// 1378 Hz lands on offset 100. Frequencies outside the range give columns outside the plot, so
// callers check the range first.
int32_t SignalDisplay::MarkerColumn(uint32_t i) const {
  return client.left + TruncToInt((client.right - client.left - 1) * (markers[i].frequency - minFrequency) /
                                  (maxFrequency - minFrequency));
}

bool SignalDisplay::NearThreshold(int px, int py) const {
  // A fraction of 1 is the top row and 0 the bottom one. In a plot 101 rows high, 0.25 lies at
  // offset 75, and offsets 73 to 77 count as near.
  const RECT& c = client;
  if (std::abs(py - c.top - TruncToInt((c.bottom - c.top - 1) * (1.0 - thresholdFraction))) > 2) return false;
  // The plain waterfall marks the threshold in the strip left of the plot.
  if (IsPlainWaterfall()) return px >= c.left - 5 && px <= c.left - 1;
  return px >= c.left && px <= c.right - 1;
}

bool SignalDisplay::NearColumnCursor(int px, int py) const {
  // The column cursor can be grabbed only between the two row cursors. Either of them may be
  // dragged past the other, hence the min and max: rows 40 and 10 give the span 10 to 40.
  const int32_t a = client.top + rowCursors[0], b = client.top + rowCursors[1];
  return py >= std::min(a, b) && py <= std::max(a, b) && std::abs(px - client.left - columnCursor) <= 4;
}

bool SignalDisplay::HasPaletteBar() const {
  return plotKind == PlotWaterfall && (style & SDS_PALEDIT) && (style & kWaterfallShape) != SDS_WFSTACK;
}

// --- trace kind ---

bool SignalDisplay::KeepTraceItem(bool held, int px, int py) {
  const RECT& c = client;
  const double range = static_cast<double>(traceTop) - traceBottom;
  if (dragItem >= 0 && dragItem < timeCursorCount) {
    const int32_t i = dragItem;
    if (held) {
      const double span = static_cast<double>(divisions) * timePerDivision;
      const float t = static_cast<float>(std::clamp(
          (px - c.left) * static_cast<double>(timePerDivision) * divisions / (c.right - c.left - 1), 0.0, span));
      if (t != timeCursors[i]) {
        timeCursors[i] = t;
        RequestUpdate(SDR_RELAYOUT);
      }
      // Called after the new time is stored, so the owner can read it from timeCursors, and also
      // for held events that leave the time unchanged.
      OnDrag(this, i);
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (py >= c.top && py < c.bottom && std::abs(TimeCursorColumn(i) - px) <= 2) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  // Inverse of LevelRowOffset. Rows above or below the plot clamp to traceTop or traceBottom, so a
  // drag beyond the edge rests at the limit.
  const auto levelAt = [&](int row) {
    return static_cast<float>(std::clamp(traceTop - (row - c.top) * range / (c.bottom - c.top),
                                         static_cast<double>(traceBottom), static_cast<double>(traceTop)));
  };
  if (dragItem == kLevelLine && (style & (SDS_TRIGRISE | SDS_TRIGFALL))) {
    if (held) {
      const float level = levelAt(py);
      if (level != triggerLevel) {
        triggerLevel = level;
        RequestUpdate(SDR_REPLOT);
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (px >= c.left && px <= c.left + 8 && std::abs(py - c.top - LevelRowOffset(triggerLevel)) <= 4) {
      SetCursorShape(RowSplit());
      return true;
    }
    return false;
  }
  const int32_t k = kFirstMark - dragItem;
  // Both tests are needed: item -1 gives k = -2, which would pass the size test alone, and the
  // number of marks may have shrunk since the item was selected.
  if (dragItem <= kFirstMark && k < static_cast<int32_t>(levelMarks.size())) {
    if (held) {
      const float level = levelAt(py);
      if (level != levelMarks[k].level) {
        levelMarks[k].level = level;
        RequestUpdate(SDR_RELAYOUT);
      }
      OnLevelMarkDrag(this, static_cast<uint32_t>(k));
      SetCursorShape(RowSplit());
      return true;
    }
    if (px >= c.left && px < c.right && std::abs(py - c.top - LevelRowOffset(levelMarks[k].level)) <= 3) {
      SetCursorShape(RowSplit());
      return true;
    }
  }
  return false;
}

// Where items overlap, the order of the tests decides: time cursors, then the trigger level, then
// level marks, with the lowest index first in each group.
bool SignalDisplay::HitTraceItem(int px, int py) {
  DropItem();
  const RECT& c = client;
  if (py < c.top || py >= c.bottom) return false;
  for (int32_t i = 0; i < timeCursorCount; ++i) {
    if (std::abs(TimeCursorColumn(i) - px) <= 2) {
      SelectItem(i, ColumnSplit());
      return true;
    }
  }
  if (style & (SDS_TRIGRISE | SDS_TRIGFALL)) {
    // Level marks need px >= c.left as well, so leaving here loses none of them.
    if (px < c.left) return false;
    if (px <= c.left + 8 && std::abs(py - c.top - LevelRowOffset(triggerLevel)) <= 4) {
      SelectItem(kLevelLine, RowSplit());
      return true;
    }
  }
  if (px >= c.left && px < c.right) {
    for (size_t k = 0; k < levelMarks.size(); ++k) {
      if (std::abs(py - c.top - LevelRowOffset(levelMarks[k].level)) <= 3) {
        SelectItem(kFirstMark - static_cast<int32_t>(k), RowSplit());
        return true;
      }
    }
  }
  return false;
}

// --- spectrum and waterfall kinds ---

bool SignalDisplay::KeepSpectrumItem(bool press, bool held, int px, int py) {
  const RECT& c = client;
  if (dragItem == kLevelLine && (style & SDS_THRESHOLD)) {
    if (held) {
      // Height less one makes the last row give exactly 0. In a plot 101 rows high, 25 rows below
      // the top gives 1 - 25 / 100 = 0.75.
      const float f =
          static_cast<float>(std::clamp(1.0 - static_cast<double>(py - c.top) / (c.bottom - c.top - 1), 0.0, 1.0));
      if (f != thresholdFraction) {
        thresholdFraction = f;
        RequestUpdate(SDR_REPLOT | SDR_RELAYOUT);
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (NearThreshold(px, py)) {
      SetCursorShape(RowSplit());
      return true;
    }
    return false;
  }
  if (!markers.empty() && dragItem >= 0) {
    const int32_t i = dragItem;
    if (held) {
      const float f = static_cast<float>(
          std::clamp(minFrequency + (maxFrequency - minFrequency) * (px - c.left) / (c.right - c.left - 1),
                     minFrequency, maxFrequency));
      // The item outlives changes to the marker list, so its index is checked before use.
      if (i < static_cast<int32_t>(markers.size()) && f != markers[i].frequency) {
        markers[i].frequency = f;
        RequestUpdate(SDR_RELAYOUT);
      }
      OnDrag(this, i);
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (i < static_cast<int32_t>(markers.size()) && markers[i].frequency >= minFrequency &&
        markers[i].frequency <= maxFrequency && std::abs(MarkerColumn(i) - px) <= 2) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  // What is left here is a negative item, which has a meaning only in the waterfall, or no item at
  // all.
  return plotKind == PlotWaterfall && KeepWaterfallItem(press, held, px, py);
}

bool SignalDisplay::KeepWaterfallItem(bool press, bool held, int px, int py) {
  const RECT& c = client;
  const int32_t segment = kFirstMark - dragItem;
  if (dragItem <= kFirstMark && segment < 20 && HasPaletteBar()) {
    // A palette segment reacts to the press itself, not to a held button: it opens the colour
    // picker and has nothing to drag.
    if (press) {
      EditPaletteKey(segment);
      return true;
    }
    if (px >= c.left - 14 && px <= c.left - 7 && PaletteSegmentAt(py, c.top, c.bottom) == segment) {
      SetCursorShape(Hand());
      return true;
    }
  }
  const bool plain = IsPlainWaterfall();
  if (dragItem == kColumnCursor && plain && rowCursorCount == 2) {
    if (held) {
      // Kept as an offset from the plot's left edge, limited to 0 up to width - 1.
      columnCursor = std::clamp(px - static_cast<int32_t>(c.left), 0, static_cast<int32_t>(c.right - c.left - 1));
      Repaint();
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (NearColumnCursor(px, py)) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  const int32_t k = kFirstRowCursor - dragItem;
  if (dragItem <= kFirstRowCursor && k < 2 && plain && rowCursorCount > 0) {
    if (held) {
      const int32_t row = std::max(0, py - static_cast<int32_t>(c.top));
      if (row != rowCursors[k]) {
        rowCursors[k] = row;
        Repaint();
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (px >= c.left && px < c.right && std::abs(py - c.top - rowCursors[k]) <= 4) {
      SetCursorShape(RowSplit());
      return true;
    }
  }
  return false;
}

void SignalDisplay::EditPaletteKey(int32_t segment) {
  const int32_t key = PaletteKeyForSegment(segment, (style & SDS_PALBLEND) != 0);
  // Releases the item and the mouse capture before the modal picker takes over the input.
  DropItem();
  COLORREF color = keyColors[key];
  auto* picker = new KQ_ColorPicker(this, &color, true);
  picker->RunModal();  // closes the picker
  keyColors[key] = color;
  RebuildPalette();
  RequestUpdate(SDR_RELAYOUT);
}

bool SignalDisplay::HitSpectrumItem(int px, int py) {
  DropItem();
  const RECT& c = client;
  // Tested ahead of the row check below and with its own bounds, since in a plain waterfall the
  // threshold is grabbed in the strip left of the plot.
  if ((style & SDS_THRESHOLD) && NearThreshold(px, py)) {
    SelectItem(kLevelLine, RowSplit());
    return true;
  }
  if (py >= c.top && py < c.bottom) {
    for (uint32_t i = 0; i < markers.size(); ++i) {
      const DisplayMarker& m = markers[i];
      if (!(m.flags & DMF_DRAGGABLE) || m.frequency < minFrequency || m.frequency > maxFrequency) continue;
      if (std::abs(MarkerColumn(i) - px) <= 2) {
        SelectItem(static_cast<int32_t>(i), ColumnSplit());
        return true;
      }
    }
  }
  // These columns, 14 to 7 left of the plot, do not meet the threshold strip at 5 to 1, so the two
  // cannot compete for a click.
  if (HasPaletteBar() && px >= c.left - 14 && px <= c.left - 7) {
    const int32_t segment = PaletteSegmentAt(py, c.top, c.bottom);
    if (segment >= 0) {
      SelectItem(kFirstMark - segment, Hand());
      return true;
    }
  }
  if (IsPlainWaterfall() && rowCursorCount == 2 && NearColumnCursor(px, py)) {
    SelectItem(kColumnCursor, ColumnSplit());
    return true;
  }
  if (IsPlainWaterfall() && rowCursorCount > 0 && px >= c.left && px < c.right) {
    for (int32_t k = 0; k < rowCursorCount; ++k) {
      if (std::abs(py - (c.top + rowCursors[k])) <= 4) {
        SelectItem(kFirstRowCursor - k, RowSplit());
        return true;
      }
    }
  }
  return false;
}

// --- free area and the floating read-out ---

void SignalDisplay::OnFreeArea(bool held, int px, int py) {
  SetCursorShape(Arrow());
  const RECT& c = client;
  if (PointReadout && held && dragItem == kNoItem && px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
    pointLabelX = px;
    pointLabelY = py;
    ShowPointReadout();
  } else {
    if (pointLabel) {
      pointLabel->Close();
      pointLabel = nullptr;
    }
    pointLabelX = pointLabelY = -1;
    if (state & KQSTATE_CAPTURE) ClearState(KQSTATE_CAPTURE);
  }
  // Cleared last, so PointReadout still sees the right-button flag when it is called above.
  rightButton = 0;
}

void SignalDisplay::ShowPointReadout() {
  // OnFreeArea stores -1 when no point is held, which makes a call from elsewhere harmless then.
  if (pointLabelX < 0 || pointLabelY < 0) return;
  const RECT& c = client;
  float frequency = 0.0f, level = 0.0f;
  // Other kinds pass 0 for both values. For a spectrum, a point a quarter across 0 to 5512 Hz and
  // a quarter down a -100 dB scale gives 1378 Hz and -25 dB.
  if (plotKind == PlotSpectrum) {
    const double across = static_cast<double>(pointLabelX - c.left) / (c.right - c.left);
    const double down = static_cast<double>(pointLabelY - c.top) / (c.bottom - c.top);
    frequency = static_cast<float>(minFrequency + (maxFrequency - minFrequency) * across);
    level = static_cast<float>((style & SDS_LINEAR) ? linearBottom + (linearTop - linearBottom) * (1.0 - down)
                                                    : dbFloor * down);
  }
  // The callback hands over its string, which is released with MemoryFree below, so it must come
  // from the matching allocator. Null leaves a label already on screen as it is.
  char* readout = PointReadout(this, frequency, level);
  if (!readout) return;
  int sx = pointLabelX, sy = pointLabelY;
  GetScreenPosition(sx, sy);
  if (pointLabel) {
    pointLabel->SetText(readout);
    // Subtracting the label's height puts its bottom edge at the mouse point, so the text stands
    // above the pointer.
    pointLabel->MoveResize(sx, sy - pointLabel->height, pointLabel->width, pointLabel->height);
  } else {
    pointLabel = new KQ_AutoLabel(this, sx, sy - 10, 10, 10, readout);
    // Shown without activation, so the window in use keeps the keyboard focus during the drag.
    pointLabel->Show(SW_SHOWNOACTIVATE);
    // With the capture, a button released outside the window still reaches OnFreeArea, which
    // closes the label.
    if (!(state & KQSTATE_CAPTURE)) AddState(KQSTATE_CAPTURE);
  }
  MemoryFree(readout);
}
