// Printing of the plot: the range cut into strips of the visible width, each
// with its own axes, labels, grid and lines, scaled to the page width and
// stacked down the pages.
#include <algorithm>
#include <cmath>
#include <vector>

#include "FreqGraphPrint.h"
#include "FreqGraphScale.h"
#include "TmyFreqGraph.h"
#include "vcl/SysUtils.h"

// Prints one strip after another by scrolling the plot to each strip's position and drawing what
// is then visible. Returns false before a print job exists if the image, the visible length or the
// step is not positive; the image width is also the divisor of the scale.
bool TmyFreqGraph::Print() {
  TPrinter* printer = ::Printer();
  const int imageW = image_->Width(), imageH = image_->Height();
  if (imageW <= 0 || imageH <= 0 || Length() <= 0 || step_ <= 0) return false;
  if (!printer->BeginDoc()) return false;
  const double scale = static_cast<double>(printer->PageWidth()) / imageW;
  TCanvas* c = printer->Canvas();
  c->Font()->Assign(font_);
  // Four fifths of the proportional size: with a page 4800 wide and an image 800 wide the scale is
  // 6, and a font height of -11 becomes -52.
  c->Font()->SetHeight(static_cast<int>(std::trunc(font_->Height() * scale * 0.8)));
  // Must come before PrintStrips, which needs h_ and rowHeight_ in printer pixels.
  GetPrintSizes(printer, scale);
  const std::vector<freqgraphprint::TStrip> strips =
      freqgraphprint::PrintStrips(Start(), Stop(), Length(), step_, printer->PageHeight(), h_, rowHeight_);
  // BeginDoc has already opened page 0, so NewPage is called only when a strip's page differs from
  // the current one.
  int page = 0;
  for (const freqgraphprint::TStrip& strip : strips) {
    if (strip.Page != page) {
      printer->NewPage();
      page = strip.Page;
    }
    ++quiet_;
    scrollBar_->SetPos(strip.Position);
    --quiet_;
    GetPrintSizes(printer, scale);
    PrintDrawGrid(printer, strip.Y);
    PrintDrawGraph(printer, strip.Y);
  }
  printer->EndDoc();
  // GetPrintSizes has left the layout fields in printer pixels; they are measured again here.
  GetFontSizes();
  return true;
}

void TmyFreqGraph::GetPrintSizes(TPrinter* APrinter, double Scale) {
  TCanvas* c = APrinter->Canvas();
  auto measure = [c](const AnsiString& s) { return c->TextWidth(s); };
  // The 7 pixels hold the tick of 5 and a gap of 2 that PrintDrawGrid leaves between label and
  // axis.
  x0_ = std::max({measure(FloatToStr(min_)), measure(FloatToStr(max_))}) + 7;
  x0_ = std::max(x0_, measure(legendY_));
  rightMargin_ = std::max(measure(FloatToStr(altMin_)), measure(FloatToStr(altMax_))) + 7;
  const int t = std::max(c->TextHeight("0123456789"), 1);
  y0_ = t * 3 / 2;  // no marker row on paper
  // PrintDrawGrid takes the text height back as rowHeight_ - 5, so the two places must change
  // together.
  rowHeight_ = t + 5;
  w_ = APrinter->PageWidth() - x0_ - measure(legendX_);
  if (showAlterScale_) w_ -= rightMargin_;
  h_ = static_cast<int>(std::trunc(Scale * image_->Height()));
  // The steps and patterns below keep their earlier values on this exit.
  if (h_ < 1 || w_ <= 0 || Length() <= 0 || step_ <= 0) return;
  const freqgraph::TFreqGrid grid = freqgraph::PrintFrequencyGrid(Length(), Stop(), w_, step_, measure);
  freqStep_ = grid.Step;
  freqPattern_ = grid.Pattern;
  // Paper has room for finer level steps than the screen's floor of 10.
  levelStep_ = freqgraph::LevelGridStep(min_, max_, t, h_, 0);
  altStep_ = freqgraph::LevelGridStep(altMin_, altMax_, t, h_, 0);
  levelPattern_ = freqgraph::LevelPattern(levelStep_);
  altPattern_ = freqgraph::LevelPattern(altStep_);
}

// Y is the strip's top on the page and is added to what GetY returns; horizontal positions count
// from the axis at x0_.
void TmyFreqGraph::PrintDrawGrid(TPrinter* APrinter, int Y) {
  if (Length() <= 0 || w_ <= 0 || h_ <= 0 || freqStep_ <= 0) return;
  TCanvas* c = APrinter->Canvas();
  const int top = Y + y0_, bottom = top + h_;
  const int t = rowHeight_ - 5;
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(colorAxes_);
  c->MoveTo(x0_, top);
  c->LineTo(x0_, bottom + 1);
  c->LineTo(x0_ + w_, bottom + 1);
  TextOn(c, x0_ + w_, bottom, legendX_, colorAxes_);
  if (showYlegend_) TextOn(c, 0, 0, legendY_, colorAxes_);

  // Level ticks, counted so that the levels carry no summed rounding errors.
  auto levelTicks = [&](bool Alt) {
    const double lo = AxisMin(Alt), hi = AxisMax(Alt), step = Alt ? altStep_ : levelStep_;
    // A step of zero would keep the loop below from ending; written this way the test also stops a
    // NaN.
    if (!(step > 0)) return;
    const int axis = Alt ? x0_ + w_ : x0_;
    const TColor color = Alt ? altColor_ : font_->Color();
    // The second axis is drawn dotted just before its ticks, so the pen has to be made solid
    // again.
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(Alt ? altColor_ : colorAxes_);
    for (int i = 0; lo + i * step <= hi; ++i) {
      const double v = lo + i * step;
      const int y = Y + GetY(v, Alt);
      const AnsiString text = FormatFloat(Alt ? altPattern_ : levelPattern_, v);
      c->MoveTo(axis, y);
      c->LineTo(Alt ? axis + 5 : axis - 5, y);
      TextOn(c, Alt ? axis + 7 : axis - 7 - c->TextWidth(text), y - t / 2, text, color);
    }
  };
  levelTicks(false);

  // The grid reuses the columns of the ticks, which keeps both aligned.
  const std::vector<int> columns = DrawFreqTicks(c, bottom, bottom + 6);

  if (showGrid_) {
    for (int x : columns)
      if (x > 0)
        for (int yy = top; yy < bottom; yy += 5) c->SetPixel(x0_ + x, yy, colorGrid_);
    for (int i = 1; min_ + i * levelStep_ <= max_; ++i) {
      const int y = Y + GetY(min_ + i * levelStep_, false);
      for (int x = x0_; x < x0_ + w_; x += 5) c->SetPixel(x, y, colorGrid_);
    }
  }

  if (showAlterScale_) {
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(altColor_);
    c->MoveTo(x0_ + w_, top);
    c->LineTo(x0_ + w_, bottom);
    levelTicks(true);
  }
}

void TmyFreqGraph::PrintDrawGraph(TPrinter* APrinter, int Y) {
  if (Length() <= 0 || w_ <= 0 || h_ <= 0 || step_ <= 0) return;
  TCanvas* c = APrinter->Canvas();
  // Whole steps before the left edge: with Start 100, step 25 and position 160 this is 60 / 25 =
  // 2, the last sample at or before the edge.
  const int64_t i0 = (Position() - Start()) / step_;
  const int64_t end = Position() + Length();
  for (size_t n = 0; n < lines_.size(); ++n) {
    const TmyGraphLine& line = lines_[n];
    // A line without a sample at i0 has ended before this strip.
    if (!line.Shown || line.Length <= i0) continue;
    const bool alt = line.Alt != 0;
    c->Pen()->SetWidth(n + 1 == lines_.size() ? 2 : 1);
    c->Pen()->SetStyle(alt ? psDot : psSolid);
    c->Pen()->SetColor(freqgraphprint::BlendColor(line.Color, -0.5));
    // The left edge: the level interpolated between sample i0 and the next.
    const double xi0 = GetX(GetFreq(i0));
    double level = line.Samples[i0];
    if (i0 + 1 < line.Length) {
      const double xi1 = GetX(GetFreq(i0 + 1));
      // With sample i0 at x -4 and level -60, and the next at x 6 and level -50, the level at x 0
      // is -60 + 10 * 4 / 10 = -56.
      if (xi1 > xi0) level += (line.Samples[i0 + 1] - level) * (0 - xi0) / (xi1 - xi0);
    }
    std::vector<TPoint> points{TPoint(x0_, Y + GetY(level, alt))};
    for (int64_t i = i0 + 1; i < line.Length; ++i) {
      const int64_t f = GetFreq(i);
      int x = static_cast<int>(std::trunc(GetX(f)));
      double v = line.Samples[i];
      // A sample beyond the right edge is replaced by the point where its segment crosses w_: from
      // x 95, level -50 to x 105, level -40 with w_ 100 gives -45.
      if (x > w_) {
        const double xa = GetX(GetFreq(i - 1)), xb = GetX(f);
        if (xb > xa) v = line.Samples[i - 1] + (v - line.Samples[i - 1]) * (w_ - xa) / (xb - xa);
        x = w_;
      }
      points.push_back(TPoint(x0_ + x, Y + GetY(v, alt)));
      // Tested after the point is stored, so that the curve reaches the right edge instead of
      // stopping one sample short.
      if (f >= end) break;
    }
    c->Polyline(points.data(), static_cast<int>(points.size()));
  }
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
}
