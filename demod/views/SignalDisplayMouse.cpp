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

constexpr uint64_t kWaterfallShape = SDS_WFSTACK | SDS_WFSLANT;

// Drag items that are not markers or time cursors.
constexpr int32_t kNoItem = -1;
constexpr int32_t kLevelLine = -2;       // threshold, or the trigger level
constexpr int32_t kFirstMark = -3;       // level mark k or palette segment k is -3 - k
constexpr int32_t kColumnCursor = -22;
constexpr int32_t kFirstRowCursor = -23; // row cursor k is -23 - k

HCURSOR Arrow() { return LoadCursorA(nullptr, IDC_ARROW); }
HCURSOR ColumnSplit() { return CursorColumnSplit ? CursorColumnSplit->handle : Arrow(); }
HCURSOR RowSplit() { return CursorRowSplit ? CursorRowSplit->handle : Arrow(); }
HCURSOR Hand() { return CursorHand ? CursorHand->handle : Arrow(); }

}  // namespace

void SignalDisplay::SelectItem(int32_t item, HCURSOR cursor) {
  dragItem = item;
  SetCursorShape(cursor);
  if (!(state & KQSTATE_CAPTURE)) AddState(KQSTATE_CAPTURE);
}

void SignalDisplay::DropItem() {
  dragItem = kNoItem;
  if (state & KQSTATE_CAPTURE) ClearState(KQSTATE_CAPTURE);
}

void SignalDisplay::OnMouse(int event, unsigned keys, int x, int y) {
  const bool rightDrags = style & SDS_RIGHTDRAG;
  const bool press = event == KQ_MOUSE_LDOWN || (event == KQ_MOUSE_RDOWN && rightDrags);
  const bool release = event == KQ_MOUSE_LUP || (event == KQ_MOUSE_RUP && rightDrags);
  const bool held = (keys & MK_LBUTTON) || ((keys & MK_RBUTTON) && rightDrags);
  rightButton = (keys & MK_RBUTTON) ? 1 : 0;
  if (event != KQ_MOUSE_MOVE && !press && !release) {
    KQ_Window::OnMouse(event, keys, x, y);
    return;
  }
  if (!pointLabel) {
    if (plotKind == PlotTrace) {
      if (KeepTraceItem(held, x, y) || HitTraceItem(x, y)) return;
    } else {
      if (KeepSpectrumItem(press, held, x, y) || HitSpectrumItem(x, y)) return;
    }
  }
  OnFreeArea(held, x, y);
}

// --- positions of the items ---

int32_t SignalDisplay::TimeCursorColumn(int32_t i) const {
  const double span = static_cast<double>(divisions) * timePerDivision;
  return client.left + TruncToInt((client.right - client.left - 1) * timeCursors[i] / span);
}

int32_t SignalDisplay::LevelRowOffset(float level) const {
  return TruncToInt((static_cast<double>(traceTop) - level) * (client.bottom - client.top) /
               (static_cast<double>(traceTop) - traceBottom));
}

int32_t SignalDisplay::MarkerColumn(uint32_t i) const {
  return client.left + TruncToInt((client.right - client.left - 1) * (markers[i].frequency - minFrequency) /
                             (maxFrequency - minFrequency));
}

bool SignalDisplay::NearThreshold(int x, int y) const {
  const RECT& c = client;
  if (std::abs(y - c.top - TruncToInt((c.bottom - c.top - 1) * (1.0 - thresholdFraction))) > 2) return false;
  // The plain waterfall marks the threshold in the strip left of the plot.
  if (IsPlainWaterfall()) return x >= c.left - 5 && x <= c.left - 1;
  return x >= c.left && x <= c.right - 1;
}

bool SignalDisplay::NearColumnCursor(int x, int y) const {
  const int32_t a = client.top + rowCursors[0], b = client.top + rowCursors[1];
  return y >= std::min(a, b) && y <= std::max(a, b) && std::abs(x - client.left - columnCursor) <= 4;
}

bool SignalDisplay::HasPaletteBar() const {
  return plotKind == PlotWaterfall && (style & SDS_PALEDIT) && (style & kWaterfallShape) != SDS_WFSTACK;
}

// --- trace kind ---

bool SignalDisplay::KeepTraceItem(bool held, int x, int y) {
  const RECT& c = client;
  const double range = static_cast<double>(traceTop) - traceBottom;
  if (dragItem >= 0 && dragItem < timeCursorCount) {
    const int32_t i = dragItem;
    if (held) {
      const double span = static_cast<double>(divisions) * timePerDivision;
      const float t = static_cast<float>(
          std::clamp((x - c.left) * static_cast<double>(timePerDivision) * divisions / (c.right - c.left - 1), 0.0, span));
      if (t != timeCursors[i]) {
        timeCursors[i] = t;
        RequestUpdate(SDR_RELAYOUT);
      }
      OnDrag(this, i);
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (y >= c.top && y < c.bottom && std::abs(TimeCursorColumn(i) - x) <= 2) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  const auto levelAt = [&](int py) {
    return static_cast<float>(std::clamp(traceTop - (py - c.top) * range / (c.bottom - c.top),
                                         static_cast<double>(traceBottom), static_cast<double>(traceTop)));
  };
  if (dragItem == kLevelLine && (style & (SDS_TRIGRISE | SDS_TRIGFALL))) {
    if (held) {
      const float level = levelAt(y);
      if (level != triggerLevel) {
        triggerLevel = level;
        RequestUpdate(SDR_REPLOT);
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (x >= c.left && x <= c.left + 8 && std::abs(y - c.top - LevelRowOffset(triggerLevel)) <= 4) {
      SetCursorShape(RowSplit());
      return true;
    }
    return false;
  }
  const int32_t k = kFirstMark - dragItem;
  if (dragItem <= kFirstMark && k < static_cast<int32_t>(levelMarks.size())) {
    if (held) {
      const float level = levelAt(y);
      if (level != levelMarks[k].level) {
        levelMarks[k].level = level;
        RequestUpdate(SDR_RELAYOUT);
      }
      OnLevelMarkDrag(this, static_cast<uint32_t>(k));
      SetCursorShape(RowSplit());
      return true;
    }
    if (x >= c.left && x < c.right && std::abs(y - c.top - LevelRowOffset(levelMarks[k].level)) <= 3) {
      SetCursorShape(RowSplit());
      return true;
    }
  }
  return false;
}

bool SignalDisplay::HitTraceItem(int x, int y) {
  DropItem();
  const RECT& c = client;
  if (y < c.top || y >= c.bottom) return false;
  for (int32_t i = 0; i < timeCursorCount; ++i) {
    if (std::abs(TimeCursorColumn(i) - x) <= 2) {
      SelectItem(i, ColumnSplit());
      return true;
    }
  }
  if (style & (SDS_TRIGRISE | SDS_TRIGFALL)) {
    if (x < c.left) return false;
    if (x <= c.left + 8 && std::abs(y - c.top - LevelRowOffset(triggerLevel)) <= 4) {
      SelectItem(kLevelLine, RowSplit());
      return true;
    }
  }
  if (x >= c.left && x < c.right) {
    for (size_t k = 0; k < levelMarks.size(); ++k) {
      if (std::abs(y - c.top - LevelRowOffset(levelMarks[k].level)) <= 3) {
        SelectItem(kFirstMark - static_cast<int32_t>(k), RowSplit());
        return true;
      }
    }
  }
  return false;
}

// --- spectrum and waterfall kinds ---

bool SignalDisplay::KeepSpectrumItem(bool press, bool held, int x, int y) {
  const RECT& c = client;
  if (dragItem == kLevelLine && (style & SDS_THRESHOLD)) {
    if (held) {
      const float f =
          static_cast<float>(std::clamp(1.0 - static_cast<double>(y - c.top) / (c.bottom - c.top - 1), 0.0, 1.0));
      if (f != thresholdFraction) {
        thresholdFraction = f;
        RequestUpdate(SDR_REPLOT | SDR_RELAYOUT);
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (NearThreshold(x, y)) {
      SetCursorShape(RowSplit());
      return true;
    }
    return false;
  }
  if (!markers.empty() && dragItem >= 0) {
    const int32_t i = dragItem;
    if (held) {
      const float f = static_cast<float>(std::clamp(
          minFrequency + (maxFrequency - minFrequency) * (x - c.left) / (c.right - c.left - 1), minFrequency, maxFrequency));
      if (i < static_cast<int32_t>(markers.size()) && f != markers[i].frequency) {
        markers[i].frequency = f;
        RequestUpdate(SDR_RELAYOUT);
      }
      OnDrag(this, i);
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (i < static_cast<int32_t>(markers.size()) && markers[i].frequency >= minFrequency &&
        markers[i].frequency <= maxFrequency && std::abs(MarkerColumn(i) - x) <= 2) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  return plotKind == PlotWaterfall && KeepWaterfallItem(press, held, x, y);
}

bool SignalDisplay::KeepWaterfallItem(bool press, bool held, int x, int y) {
  const RECT& c = client;
  const int32_t segment = kFirstMark - dragItem;
  if (dragItem <= kFirstMark && segment < 20 && HasPaletteBar()) {
    if (press) {
      EditPaletteKey(segment);
      return true;
    }
    if (x >= c.left - 14 && x <= c.left - 7 && PaletteSegmentAt(y, c.top, c.bottom) == segment) {
      SetCursorShape(Hand());
      return true;
    }
  }
  const bool plain = IsPlainWaterfall();
  if (dragItem == kColumnCursor && plain && rowCursorCount == 2) {
    if (held) {
      columnCursor = std::clamp(x - static_cast<int32_t>(c.left), 0, static_cast<int32_t>(c.right - c.left - 1));
      Repaint();
      SetCursorShape(ColumnSplit());
      return true;
    }
    if (NearColumnCursor(x, y)) {
      SetCursorShape(ColumnSplit());
      return true;
    }
    return false;
  }
  const int32_t k = kFirstRowCursor - dragItem;
  if (dragItem <= kFirstRowCursor && k < 2 && plain && rowCursorCount > 0) {
    if (held) {
      const int32_t row = std::max(0, y - static_cast<int32_t>(c.top));
      if (row != rowCursors[k]) {
        rowCursors[k] = row;
        Repaint();
      }
      SetCursorShape(RowSplit());
      return true;
    }
    if (x >= c.left && x < c.right && std::abs(y - c.top - rowCursors[k]) <= 4) {
      SetCursorShape(RowSplit());
      return true;
    }
  }
  return false;
}

void SignalDisplay::EditPaletteKey(int32_t segment) {
  const int32_t key = PaletteKeyForSegment(segment, (style & SDS_PALBLEND) != 0);
  DropItem();
  COLORREF color = keyColors[key];
  auto* picker = new KQ_ColorPicker(this, &color, true);
  picker->RunModal();  // closes the picker
  keyColors[key] = color;
  RebuildPalette();
  RequestUpdate(SDR_RELAYOUT);
}

bool SignalDisplay::HitSpectrumItem(int x, int y) {
  DropItem();
  const RECT& c = client;
  if ((style & SDS_THRESHOLD) && NearThreshold(x, y)) {
    SelectItem(kLevelLine, RowSplit());
    return true;
  }
  if (y >= c.top && y < c.bottom) {
    for (uint32_t i = 0; i < markers.size(); ++i) {
      const DisplayMarker& m = markers[i];
      if (!(m.flags & DMF_DRAGGABLE) || m.frequency < minFrequency || m.frequency > maxFrequency) continue;
      if (std::abs(MarkerColumn(i) - x) <= 2) {
        SelectItem(static_cast<int32_t>(i), ColumnSplit());
        return true;
      }
    }
  }
  if (HasPaletteBar() && x >= c.left - 14 && x <= c.left - 7) {
    const int32_t segment = PaletteSegmentAt(y, c.top, c.bottom);
    if (segment >= 0) {
      SelectItem(kFirstMark - segment, Hand());
      return true;
    }
  }
  if (IsPlainWaterfall() && rowCursorCount == 2 && NearColumnCursor(x, y)) {
    SelectItem(kColumnCursor, ColumnSplit());
    return true;
  }
  if (IsPlainWaterfall() && rowCursorCount > 0 && x >= c.left && x < c.right) {
    for (int32_t k = 0; k < rowCursorCount; ++k) {
      if (std::abs(y - (c.top + rowCursors[k])) <= 4) {
        SelectItem(kFirstRowCursor - k, RowSplit());
        return true;
      }
    }
  }
  return false;
}

// --- free area and the floating read-out ---

void SignalDisplay::OnFreeArea(bool held, int x, int y) {
  SetCursorShape(Arrow());
  const RECT& c = client;
  if (PointReadout && held && dragItem == kNoItem && x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
    pointLabelX = x;
    pointLabelY = y;
    ShowPointReadout();
  } else {
    if (pointLabel) {
      pointLabel->Close();
      pointLabel = nullptr;
    }
    pointLabelX = pointLabelY = -1;
    if (state & KQSTATE_CAPTURE) ClearState(KQSTATE_CAPTURE);
  }
  rightButton = 0;
}

void SignalDisplay::ShowPointReadout() {
  if (pointLabelX < 0 || pointLabelY < 0) return;
  const RECT& c = client;
  float frequency = 0.0f, level = 0.0f;
  if (plotKind == PlotSpectrum) {
    const double across = static_cast<double>(pointLabelX - c.left) / (c.right - c.left);
    const double down = static_cast<double>(pointLabelY - c.top) / (c.bottom - c.top);
    frequency = static_cast<float>(minFrequency + (maxFrequency - minFrequency) * across);
    level = static_cast<float>((style & SDS_LINEAR) ? linearBottom + (linearTop - linearBottom) * (1.0 - down)
                                                     : dbFloor * down);
  }
  char* readout = PointReadout(this, frequency, level);
  if (!readout) return;
  int sx = pointLabelX, sy = pointLabelY;
  GetScreenPosition(sx, sy);
  if (pointLabel) {
    pointLabel->SetText(readout);
    pointLabel->MoveResize(sx, sy - pointLabel->height, pointLabel->width, pointLabel->height);
  } else {
    pointLabel = new KQ_AutoLabel(this, sx, sy - 10, 10, 10, readout);
    pointLabel->Show(SW_SHOWNOACTIVATE);
    if (!(state & KQSTATE_CAPTURE)) AddState(KQSTATE_CAPTURE);
  }
  MemoryFree(readout);
}
