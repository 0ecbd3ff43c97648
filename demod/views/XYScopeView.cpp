/*
 * Draws a connected trace of x, y points, with an optional grid and centre scale behind it. The
 * setters store values and mostly request a repaint, and Paint reads them back in layers: base
 * window, grid, scale, then trace. Points holds two values for each of the PointCount points, an
 * invariant that SetPointCount maintains and that both copying and painting rely on. The one pen
 * is shared, so its colour is set again before the trace.
 */
#include "XYScopeView.h"

#include <algorithm>

#include "ExclusionScope.h"
#include "PlotGeometry.h"
#include "StoreAndRepaint.h"

namespace {

constexpr uint64_t kOwnBits = XYS_GRID | XYS_SCALE;

// Position i of n divisions across an extent, truncated toward zero.
int Division(int extent, int i, int n) { return static_cast<int>(static_cast<int64_t>(extent) * i / n); }

}  // namespace

XYScopeView::XYScopeView(KQ_Window* parentWindow, int px, int py, int w, int h)
    : KQ_Window(parentWindow, px, py, w, h, false, 0) {
  SetBackgroundColor(0x000000);
  SetFrameColor(0x404040);
  SetFrameStyle(1);
  SetBorderSize(2);
}

XYScopeView::~XYScopeView() = default;

void XYScopeView::SetStyle(uint64_t requested) {
  ExclusionScope lock(&styleLock);
  // The XOR marks the bits that differ, so only a change of grid or scale repaints here. The other
  // bits keep their present value until the base class handles them.
  if ((style ^ requested) & kOwnBits) {
    style = (style & ~kOwnBits) | (requested & kOwnBits);
    Invalidate(true);
  }
  // The toolkit's bits go the usual way; the view's own are already in.
  if (style != requested) KQ_Window::SetStyle(requested);
}

void XYScopeView::SetSamples16(const int16_t* samples, uint32_t count) {
  if (!samples) return;
  // The count is in points, each two values. A shorter block replaces only the leading points, and
  // the rest keep their earlier values.
  const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(std::max(PointCount, 0)));
  std::copy(samples, samples + 2 * static_cast<size_t>(n), Points.begin());
  if (!(state & KQSTATE_PAINTING)) Invalidate(true);
}

void XYScopeView::SetPointCount(int32_t count) {
  count = std::max(count, 0);
  if (count == PointCount) return;
  // A new count discards the old trace: every point starts at 0, 0, the centre of the plot.
  Points.assign(2 * static_cast<size_t>(count), 0);
  PointCount = count;
}

void XYScopeView::SetGridColor(COLORREF color) { StoreAndRepaint(this, GridColor, color); }
void XYScopeView::SetTraceColor(COLORREF color) { StoreAndRepaint(this, TraceColor, color); }
void XYScopeView::SetTickLength(int32_t pixels) { StoreAndRepaint(this, TickLength, pixels); }
void XYScopeView::SetSubTicks(int32_t count) { StoreAndRepaint(this, SubTicks, count); }
// Clearing the lowest bit rounds down to an even count, so that a division line falls on the
// centre: 7 becomes 6, and 1 becomes 0, which hides grid and scale.
void XYScopeView::SetGridDivisions(int32_t count) { StoreAndRepaint(this, GridDivisions, count & ~1); }
// The scales are divisors in PaintTrace, so they must stay at least 1.
void XYScopeView::SetScaleX(int32_t value) { StoreAndRepaint(this, ScaleX, std::max(value, 1)); }
void XYScopeView::SetScaleY(int32_t value) { StoreAndRepaint(this, ScaleY, std::max(value, 1)); }

void XYScopeView::Paint() {
  KQ_Window::Paint();
  const int left = client.left, top = client.top;
  // W and H are distances between the first and last pixel: a client 101 pixels wide gives W =
  // 100.
  const int W = client.right - left - 1, H = client.bottom - top - 1;
  const bool enabledLook = IsEnabledInTree();
  pen.SetColor(DimmedColor(GridColor, backgroundColor, enabledLook));
  // Fewer than two divisions have no centre to mark: neither grid nor scale.
  const int n = GridDivisions;
  const bool grid = (style & XYS_GRID) && n >= 2;
  if (grid) PaintGrid(left, top, W, H, n);
  if ((style & XYS_SCALE) && n >= 2) PaintScale(left, top, W, H, n, grid);
  pen.SetColor(DimmedColor(TraceColor, backgroundColor, enabledLook));
  PaintTrace(left, top, W, H);
}

void XYScopeView::PaintGrid(int left, int top, int W, int H, int n) {
  for (int i = n; i >= 0; --i) {
    const int py = top + Division(H, i, n);
    const int px = left + Division(W, i, n);
    DrawLine(left, py, left + W, py);
    DrawLine(px, top, px, top + H);
  }
}

void XYScopeView::PaintScale(int left, int top, int W, int H, int n, bool withGrid) {
  const int cx = left + W / 2, cy = top + H / 2;
  const int t = TickLength, s = SubTicks;
  // The grid already marks the division lines; alone the scale draws them
  // as long ticks.
  auto major = [&](int i) {
    const int py = top + Division(H, i, n);
    const int px = left + Division(W, i, n);
    DrawLine(cx - 2 * t, py, cx + 2 * t, py);
    DrawLine(px, cy - 2 * t, px, cy + 2 * t);
  };
  // The loop draws the long tick that ends each division, so the very first one is drawn here.
  if (!withGrid) major(0);
  for (int i = 0; i < n; ++i) {
    // With no sub-ticks this loop does not run, which also keeps the divisions by s from being
    // reached.
    for (int j = 0; j < s; ++j) {
      // Offsets are added before the division by n to limit rounding: H = 100, n = 8, s = 5, i = 1
      // and j = 2 give (40 + 100) / 8 = 17.
      const int py = top + static_cast<int>((static_cast<int64_t>(j) * H / s + static_cast<int64_t>(H) * i) / n);
      const int px = left + static_cast<int>((static_cast<int64_t>(j) * W / s + static_cast<int64_t>(W) * i) / n);
      DrawLine(cx - t, py, cx + t, py);
      DrawLine(px, cy - t, px, cy + t);
    }
    if (!withGrid) major(i + 1);
  }
}

void XYScopeView::PaintTrace(int left, int top, int W, int H) {
  int previousX = 0, previousY = 0;
  for (int32_t k = 0; k < PointCount; ++k) {
    // Clamping to the scale keeps the trace inside the plot; larger values run along its edge.
    const int64_t sx = std::clamp<int64_t>(Points[2 * k], -ScaleX, ScaleX);
    const int64_t sy = std::clamp<int64_t>(Points[2 * k + 1], -ScaleY, ScaleY);
    // The range -ScaleX to ScaleX maps to 0 to W: half scale with W = 100 gives (50 + 100) / 2 =
    // 75. Rows count downwards, so y is subtracted and half scale lands at 25 for H = 100.
    const int px = left + static_cast<int>((sx * W / ScaleX + W) / 2);
    const int py = top + static_cast<int>((H - sy * H / ScaleY) / 2);
    // The first point only sets the start, so a single point draws nothing.
    if (k > 0) DrawLine(previousX, previousY, px, py);
    previousX = px;
    previousY = py;
  }
}
