/*
 * Draws a table of cells whose contents the owner paints through OnDrawCell, and tracks a
 * rectangular selection. Drawing, hit testing and cell lookup share one walk over an axis, so they
 * agree on where fixed and scrolled entries lie. Paint fits the scroll bars, shrinks client by
 * them and draws what is in view; client stays that way, and the mouse code and GetCellRect work
 * from it. Moving a bar only marks the grid as scrolled and asks for a repaint, which then leaves
 * the layout of the bars alone.
 */
#include "KQ_Grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "StoreAndRepaint.h"
#include "SunkenLook.h"

namespace {

// Walks the entries of one axis in screen order from start: the fixed ones,
// then the scrolling ones from the bar's offset on. visit(index, from, to)
// returns false to stop. Answers the index after the last one visited.
template <typename Axis, typename Visit>
uint32_t WalkAxis(const Axis& axis, int32_t offset, int start, Visit visit) {
  uint32_t after = 0;
  int pos = start;
  for (uint32_t i = 0; i < axis.count; ++i) {
    // Only here does the scroll offset count: with 1 fixed entry and an offset of 3, the walk
    // visits 0, 4, 5 and so on. Without a bar nothing is skipped.
    if (i == axis.fixed && axis.bar) i += static_cast<uint32_t>(offset);
    if (i >= axis.count) break;
    const int next = pos + static_cast<int>(axis.sizes[i]);
    if (!visit(i, pos, next)) break;
    after = i + 1;
    pos = next;
  }
  return after;
}

uint64_t Sum(const std::vector<uint32_t>& sizes, size_t n) {
  // The setters do not limit the number of fixed entries, so it may exceed the entries there are.
  n = std::min(n, sizes.size());
  return std::accumulate(sizes.begin(), sizes.begin() + static_cast<ptrdiff_t>(n), uint64_t{0});
}

}  // namespace

KQ_Grid::KQ_Grid(KQ_Window* p, int px, int py, int w, int h, uint32_t columns, uint32_t rows)
    : KQ_Window(p, px, py, w, h, false, 0),
      columnWidths(columns, 50),
      columnCount(columns),
      rowCount(rows),
      rowHeights(rows, 20) {
  AddStyle(KQWS_RANGESELECT);
  ApplySunkenLook(this);
}

KQ_Grid::~KQ_Grid() = default;

void KQ_Grid::SetStyle(uint64_t newStyle) {
  if (newStyle == style) return;
  KQ_Window::SetStyle(newStyle);
  Invalidate(true);
}

void KQ_Grid::SetColumnCount(uint32_t n) {
  if (n == columnCount) return;
  columnWidths.resize(n, defaultColumnWidth);
  columnCount = n;
  Invalidate(true);
}

void KQ_Grid::SetRowCount(uint32_t n) {
  if (n == rowCount) return;
  rowHeights.resize(n, defaultRowHeight);
  rowCount = n;
  Invalidate(true);
}

void KQ_Grid::SetColumnWidth(uint32_t column, uint32_t w) {
  // A column outside the grid is ignored, and a width of 0 becomes 1, so the column keeps a pixel
  // that IndexAt can hit.
  if (column < columnCount) StoreAndRepaint(this, columnWidths[column], std::max(w, 1u));
}

void KQ_Grid::SetRowHeight(uint32_t row, uint32_t h) {
  if (row < rowCount) StoreAndRepaint(this, rowHeights[row], std::max(h, 1u));
}

void KQ_Grid::SetFixedRows(uint32_t n) { StoreAndRepaint(this, fixedRows, n); }
void KQ_Grid::SetFixedColumns(uint32_t n) { StoreAndRepaint(this, fixedColumns, n); }

COLORREF KQ_Grid::SetCellColor(COLORREF c) {
  StoreAndRepaint(this, cellColor, c);
  return c;
}
COLORREF KQ_Grid::SetFixedFrameColor(COLORREF c) {
  StoreAndRepaint(this, fixedFrameColor, c);
  return c;
}
int32_t KQ_Grid::SetFixedFrameKind(int32_t k) {
  StoreAndRepaint(this, fixedFrameKind, k);
  return k;
}
int32_t KQ_Grid::SetFixedFrameWidth(int32_t w) {
  StoreAndRepaint(this, fixedFrameWidth, w);
  return w;
}
COLORREF KQ_Grid::SetLineColor(COLORREF c) {
  StoreAndRepaint(this, lineColor, c);
  return c;
}
COLORREF KQ_Grid::SetSelectionColor(COLORREF c) {
  StoreAndRepaint(this, selectionColor, c);
  return c;
}
int32_t KQ_Grid::SetBarMode(int32_t mode) {
  StoreAndRepaint(this, barMode, mode);
  return mode;
}

const KQ_GridSelection* KQ_Grid::SetSelection(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ChangeSelection(KQ_GridSelection{left, top, right, bottom});
  return &selection;
}

const KQ_GridSelection* KQ_Grid::SetSelectionRect(const KQ_GridSelection* s) {
  if (s) ChangeSelection(*s);
  return s;
}

void KQ_Grid::ChangeSelection(const KQ_GridSelection& s) {
  // An equal rectangle ends here, without a callback or a repaint.
  if (s == selection) return;
  // The owner sees the new rectangle while the grid still holds the old one.
  OnSelectionChanged(this, &s);
  // Stored after the callback, so a selection that the callback sets itself is replaced by this
  // one.
  selection = s;
  Invalidate(true);
}

int32_t KQ_Grid::BarOffset(const KQ_Slider* bar) { return bar ? static_cast<int32_t>(std::lround(bar->value)) : 0; }

bool KQ_Grid::GetCellRect(uint32_t row, uint32_t column, RECT* out) const {
  if (row >= rowCount || column >= columnCount || !out) return false;
  // Finds the span of one index on its axis; false once the walk passes the
  // far edge of the client area before reaching it (scrolled out or below).
  auto span = [](const Axis& axis, uint32_t wanted, int start, int end, LONG& from, LONG& to) {
    bool found = false;
    WalkAxis(axis, BarOffset(axis.bar), start, [&](uint32_t i, int a, int b) {
      if (i == wanted) {
        from = a;
        to = b;
        found = true;
        return false;
      }
      return b <= end;
    });
    return found;
  };
  // Built aside, so a cell out of view leaves the caller's rectangle untouched.
  RECT r{};
  if (!span(Rows(), row, client.top, client.bottom, r.top, r.bottom)) return false;
  if (!span(Columns(), column, client.left, client.right, r.left, r.right)) return false;
  *out = r;
  return true;
}

// Answers axis.count when no entry covers pos, so a position beyond the last column gives an index
// one past it.
uint32_t KQ_Grid::IndexAt(const Axis& axis, int start, int pos) {
  uint32_t hit = axis.count;
  WalkAxis(axis, BarOffset(axis.bar), start, [&](uint32_t i, int a, int b) {
    if (pos >= a && pos < b) {
      hit = i;
      return false;
    }
    return true;
  });
  return hit;
}

void KQ_Grid::Scrolled(void* grid, KQ_Window*, double) {
  auto* self = static_cast<KQ_Grid*>(grid);
  // Makes the next Paint keep the bars as they are, since only the offset has changed.
  self->scrolled = 1;
  self->Invalidate(true);
}

// Creates or moves one bar and fits its range to the entries that do not fit.
void KQ_Grid::FitBar(KQ_Slider*& bar, bool vertical, bool follow, const RECT& place, const Axis& axis) {
  const int w = place.right - place.left, h = place.bottom - place.top;
  if (!bar) {
    bar =
        new KQ_Slider(this, place.left, place.top, w, h, vertical ? KQ_SLIDER_TOP_TO_BOTTOM : KQ_SLIDER_LEFT_TO_RIGHT);
    bar->SetThumbFrameWidth(0);
    bar->ShowArrows(1);
    bar->SetMinimum(0);
    bar->SetValue(0);
    // Connected after the first SetValue, so setting up the bar does not count as a scroll.
    bar->OnValueChanged.Set(&KQ_Grid::Scrolled, this);
    bar->Show(SW_SHOW);
  } else {
    bar->MoveResize(place.left, place.top, w, h);
  }
  // The first scrolling entry that, shown at the top, still lets the rest fit.
  const int64_t count = axis.count, fixed = axis.fixed;
  // This is the room left for scrolling entries. With 100 pixels and 10 rows of 20, 1 of them
  // fixed, it starts at 80; rows 9 down to 6 use it up, so first is 6 and the maximum offset is 5.
  int64_t room = static_cast<int64_t>(vertical ? h : w) - static_cast<int64_t>(Sum(axis.sizes, axis.fixed));
  int64_t first = count;
  while (first > fixed && static_cast<int64_t>(axis.sizes[first - 1]) <= room) {
    room -= axis.sizes[first - 1];
    --first;
  }
  // Keeps the last entry reachable when not even that one fits, and does not go below the fixed
  // ones. With nothing to scroll, first equals fixed and the bar is disabled.
  first = std::max(std::min(first, count - 1), fixed);
  const int64_t maximum = first - fixed;
  bar->Enable(first != fixed);
  bar->SetMaximum(static_cast<double>(maximum));
  // An empty axis has nothing to divide by: the thumb takes the whole track.
  const int64_t track = std::max<int32_t>(bar->TrackLength(), 0);
  // The same 10 rows give 10 - 1 - 5 = 4, so the thumb takes 4 tenths of the track. Multiplying
  // before dividing keeps the integer quotient from dropping to 0.
  const int64_t thumb = count > 0 ? track * std::max<int64_t>(count - 1 - maximum, 0) / count : track;
  bar->SetThumbLength(static_cast<int32_t>(thumb));
  // Done after SetMaximum, so that the value fits the new range.
  if (follow) bar->SetValue(static_cast<double>(maximum));
}

void KQ_Grid::LayOutBars() {
  const uint64_t totalHeight = Sum(rowHeights, rowCount), totalWidth = Sum(columnWidths, columnCount);
  const int64_t cw = client.right - client.left, ch = client.bottom - client.top;
  const int64_t t = kBarThickness;
  // Style bits force a bar; otherwise barMode decides together with the sizes, where 1 covers the
  // vertical bar, 2 the horizontal one and 3 both.
  const bool needV = (style & KQWS_VSCROLLBAR) || ((barMode == 1 || barMode == 3) && int64_t(totalHeight) > ch) ||
                     (barMode == 3 && int64_t(totalHeight) + t > ch);
  // Needs needV first, because a vertical bar takes kBarThickness from the width left for the
  // columns.
  const bool needH =
      (style & KQWS_HSCROLLBAR) ||
      ((barMode == 2 || barMode == 3) && (int64_t(totalWidth) > cw || (needV && int64_t(totalWidth) + t > cw)));
  auto drop = [](KQ_Slider*& bar) {
    if (!bar) return;
    bar->Close();
    // Cleared so that the walk stops applying an offset on this axis and a later layout makes a
    // new bar.
    bar = nullptr;
  };
  // A bar follows the end when asked to and it stood at its maximum (or is new).
  auto follows = [this](const KQ_Slider* bar) { return followEnd && (!bar || bar->value == bar->maximum); };
  if (needV) {
    const RECT place{client.right - kBarThickness, client.top, client.right,
                     client.bottom - (needH ? kBarThickness : 0)};
    // The call to follows is evaluated before FitBar changes the maximum, so it judges the bar by
    // its old range.
    FitBar(verticalBar, true, follows(verticalBar), place, Rows());
  } else {
    drop(verticalBar);
  }
  if (needH) {
    const RECT place{client.left, client.bottom - kBarThickness, client.right - (needV ? kBarThickness : 0),
                     client.bottom};
    FitBar(horizontalBar, false, follows(horizontalBar), place, Columns());
  } else {
    drop(horizontalBar);
  }
}

void KQ_Grid::Paint() {
  KQ_Window::Paint();
  if (scrolled) scrolled = 0;
  else LayOutBars();
  if (horizontalBar) client.bottom -= horizontalBar->height + 1;
  if (verticalBar) client.right -= verticalBar->width + 1;
  // Without range selection the rectangle is cut to its top left cell here, directly and so
  // without OnSelectionChanged.
  if (!(style & KQWS_RANGESELECT)) {
    selection.right = selection.left;
    selection.bottom = selection.top;
  }

  // The last row and column in view are cut at the client edge, so they
  // never show through the bars or the frame. (The paint's own DC has no
  // clip of its own to keep.)
  if (drawDC) IntersectClipRect(drawDC, client.left, client.top, client.right, client.bottom);
  uint32_t columnsAfter = 0;
  const uint32_t rowsAfter = WalkAxis(Rows(), BarOffset(verticalBar), client.top, [&](uint32_t row, int y0, int y1) {
    if (y0 > client.bottom) return false;
    columnsAfter = WalkAxis(Columns(), BarOffset(horizontalBar), client.left, [&](uint32_t column, int x0, int x1) {
      if (x0 > client.right) return false;
      DrawCell(row, column, RECT{x0, y0, x1, y1});
      return true;
    });
    return true;
  });
  if (drawDC) SelectClipRgn(drawDC, nullptr);
  // A page is the scrolling entries in view, less one so a page step keeps
  // the last one on screen; never less than one entry.
  if (verticalBar) verticalBar->pageStep = std::max(int32_t(rowsAfter) - BarOffset(verticalBar) - 1, 1);
  if (horizontalBar) horizontalBar->pageStep = std::max(int32_t(columnsAfter) - BarOffset(horizontalBar) - 1, 1);

  // PaintFrame runs with client set to the whole window, bars included; the shrunk area comes back
  // afterwards for hit testing.
  const RECT kept = client;
  client = RECT{0, 0, width, height};
  PaintFrame();
  client = kept;
}

void KQ_Grid::DrawCell(uint32_t row, uint32_t column, RECT r) {
  const bool fixed = row < fixedRows || column < fixedColumns;
  if (fixed) {
    Draw3DFrame(fixedFrameKind, fixedFrameWidth, fixedFrameColor, &r);
    FillRect(&r, cellColor);
  } else {
    pen.SetStyle(PS_SOLID);
    pen.SetWidth(1);
    pen.SetColor(lineColor);
    // A cell's right and bottom lines fall on the left and top lines of its neighbours, so
    // adjoining cells share them.
    MoveTo(r.left, r.top);
    LineTo(r.right, r.top);
    LineTo(r.right, r.bottom);
    LineTo(r.left, r.bottom);
    LineTo(r.left, r.top);
  }
  InflateRect(&r, -1, -1);
  // Signed like the selection, so a bound of -1 compares as below 0 and not as a huge index.
  const int32_t rw = static_cast<int32_t>(row), cl = static_cast<int32_t>(column);
  const bool selected = !fixed && selection.top <= rw && rw <= selection.bottom &&
                        ((selection.left <= cl && cl <= selection.right) || (style & KQWS_ROWSELECT));
  if (selected) {
    // The extra pixel reaches the grid line: a cell from 0 to 50 is inset to 1 to 49 and filled
    // from 1 to 50.
    const RECT fill{r.left, r.top, r.right + 1, r.bottom + 1};
    FillRect(&fill, selectionColor);
  }
  SetBkModeOnDC(TRANSPARENT);
  OnDrawCell(this, row, column, &r);
}

void KQ_Grid::OnMouse(int event, unsigned keys, int mx, int my) {
  const POINT p{mx, my};
  const bool inside = PtInRect(&client, p) != 0;
  auto cellAt = [&]() {
    return std::pair<int32_t, int32_t>{static_cast<int32_t>(IndexAt(Rows(), client.top, my)),
                                       static_cast<int32_t>(IndexAt(Columns(), client.left, mx))};
  };
  switch (event) {
    case KQ_MOUSE_LDOWN:
      if (inside) {
        const auto [row, column] = cellAt();
        AddState(KQSTATE_CAPTURE);
        ChangeSelection(KQ_GridSelection{column, row, column, row});
      }
      break;
    case KQ_MOUSE_MOVE:
      if (inside && (keys & MK_LBUTTON)) {
        const auto [row, column] = cellAt();
        KQ_GridSelection s{column, row, column, row};
        if (style & KQWS_RANGESELECT)
          s = KQ_GridSelection{std::min(selection.left, column), std::min(selection.top, row),
                               std::max(selection.left, column), std::max(selection.top, row)};
        ChangeSelection(s);
      }
      break;
    case KQ_MOUSE_LUP:
      // The capture state is dropped before OnClick, so the owner's code runs with the drag
      // already over.
      ClearState(KQSTATE_CAPTURE);
      OnClick(this);
      return;
    case KQ_MOUSE_LDBLCLK:
      ClearState(KQSTATE_CAPTURE);
      OnDoubleClick(this);
      return;
    default: break;
  }
  KQ_Window::OnMouse(event, keys, mx, my);
}
