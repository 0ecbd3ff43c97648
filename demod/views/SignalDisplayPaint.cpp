// The display's paint: labels and axes around the plot (only on a re-layout),
// the plot into the canvas (only on a re-plot), the canvas into the window and
// the overlays over it. The whole paint holds the window lock, so no setter
// resizes a buffer under it.
#include <algorithm>
#include <cmath>

#include "DrawingHelpers.h"
#include "ExclusionScope.h"
#include "FormatNumber.h"
#include "SignalDisplay.h"

namespace {

// A waterfall with neither of these bits is the plain one. Only that form has the threshold strip,
// the row cursors and the markers, because its columns still line up with frequency.
constexpr uint64_t kWaterfallShape = SDS_WFSTACK | SDS_WFSLANT;

// A scratch text that is emptied before each use.
KQString* Emptied(KQString* text) {
  // Returning the same pointer lets a call be nested inside FormatNumber or FormatTime, which
  // append. The result lives in a shared member, so it lasts only until that member is emptied
  // again.
  KQString_Set_String(text, "");
  return text;
}

}  // namespace

// A waterfall gives each trace its own pane even without SDS_PANES. Otherwise the traces overlap
// in a single pane.
uint32_t SignalDisplay::PaneCount() const {
  return ((style & SDS_PANES) || plotKind == PlotWaterfall) ? traceCount : 1;
}

// Dims by enabledCache, not by the live state, so Paint has to refresh that cache before a colour
// is asked for.
uint32_t SignalDisplay::Shade(uint32_t color) const { return DimmedColor(color, backgroundColor, enabledCache != 0); }

// For drawing into the canvas, which takes palette-form pixels. Pens, brushes and text on the
// window take the result of Shade directly.
uint32_t SignalDisplay::CanvasColor(uint32_t color) const {
  return KQDynamicPixMap_ColorToPalette(&canvas, Shade(color));
}

void SignalDisplay::DrawTextRightAligned(int32_t right, int32_t top, const char* t) {
  TextOut(right - TextWidth(t), top, t);
}

void SignalDisplay::Paint() {
  ExclusionScope lock(&childrenLock);
  // The dimming is baked into both the labels and the canvas, so a change of the enabled state has
  // to redo both, not just copy the canvas again.
  const int32_t on = IsEnabledInTree() ? 1 : 0;
  if (on != enabledCache) {
    enabledCache = on;
    relayoutRequest.store(1);
    replotRequest.store(1);
  }
  SetBkMode(1);
  const uint32_t panes = PaneCount();
  // This must come before the plot area is read, because the labels take their room out of
  // client.left and client.bottom.
  LayOut(panes);

  PlotArea a;
  a.left = client.left, a.top = client.top, a.right = client.right, a.bottom = client.bottom;
  a.width = a.right - a.left;
  a.height = a.bottom - a.top;
  a.panes = PanesFor(a.height, panes);
  if (plotKind == PlotWaterfall && !(style & kWaterfallShape)) {
    // The threshold mark of the plain waterfall lives in this strip; the
    // frame stays when there is no label room left of the plot.
    const RECT strip{std::max(a.left - 5, borderSize), a.top, a.left, a.bottom};
    FillRect(&strip, backgroundColor);
  }
  // With no room for a plot the pending requests are dropped here, and neither the canvas nor the
  // overlays are touched.
  if (a.width <= 0 || a.height <= 0) {
    replotRequest.store(0);
    newSamplesRequest.store(0);
    return;
  }
  // The canvas takes the exact plot size before anything is drawn, so the copy into the window
  // below is one to one.
  KQDynamicPixMap_Width(&canvas, a.width);
  KQDynamicPixMap_Height(&canvas, a.height);

  // The exchange takes the request before drawing starts, so one that is stored during the drawing
  // stays pending for the next paint.
  if (replotRequest.exchange(0)) {
    if (plotKind == PlotTrace) {
      // PaintGrid clears the canvas. Skipping it in persist mode leaves earlier traces standing,
      // until SDS_RELAYOUT asks for a clean start.
      if (!(style & SDS_PERSIST) || (style & SDS_RELAYOUT)) PaintGrid(a);
      PaintTrace(a);
    } else {
      // A waterfall skips the grid because the clear inside it would wipe the older lines, which
      // the plain form keeps nowhere but in the canvas.
      if (plotKind == PlotSpectrum) PaintGrid(a);
      PaintSpectra(a);
    }
  }
  DrawImage(&canvas.image, a.left, a.top, a.width, a.height, 0, 0, a.width, a.height);
  // Cleared only after PaintSpectra has read it, since the flag tells a waterfall whether this
  // paint brings a new line.
  newSamplesRequest.store(0);

  if (plotKind == PlotTrace) {
    PaintTraceOverlays(a);
    return;
  }
  if (!markers.empty() && (plotKind == PlotSpectrum || !(style & kWaterfallShape))) PaintMarkers(a);
  // Set after PaintMarkers, which leaves the pen, brush and text in the colours of its markers.
  SetTextColor(Shade(overlayColor));
  pen.SetColor(Shade(overlayColor));
  brush.SetColor(Shade(overlayColor));
  SetBkMode(1);
  if (plotKind == PlotWaterfall && !(style & kWaterfallShape)) PaintRowCursors(a);
  if (style & SDS_THRESHOLD) PaintThreshold(a);
}

// --- layout ---

void SignalDisplay::LayOut(uint32_t panes) {
  // Moves client.left and client.bottom inwards to make room for the labels. The order counts:
  // level labels, then the palette bar, then the axis labels, which need the final left edge.
  if (!(style & (SDS_BOTTOMLABELS | SDS_LEFTLABELS))) return;
  if (relayoutRequest.exchange(0) == 0) {
    // The back buffer still holds the labels of the last layout.
    client.left = plotLeft;
    client.bottom = plotBottom;
    return;
  }
  KQ_Window::Paint();
  SetTextColor(Shade(labelColor));
  // A negative lfHeight gives the character height, so -12 moves the bottom up by 14 rows: 12 for
  // the text and 2 to spare.
  if (style & SDS_BOTTOMLABELS) client.bottom += font.record.lfHeight - 2;
  if ((style & SDS_LEFTLABELS) && plotKind != PlotTrace) PaintLevelLabels(panes);
  if ((style & SDS_LEFTLABELS) && plotKind == PlotWaterfall) {
    // Stacked lines are drawn in trace colours, so they get a 5 pixel gap in place of the palette
    // bar.
    if ((style & kWaterfallShape) == SDS_WFSTACK) client.left += 5;
    else PaintPaletteBar();
  }
  if (style & SDS_BOTTOMLABELS) PaintAxisLabels();
  // Kept for later paints without a re-layout, which must put the plot in the same place beside
  // the labels already drawn.
  plotLeft = client.left;
  plotBottom = client.bottom;
}

void SignalDisplay::PaintLevelLabels(uint32_t panes) {
  // One label per 20 dB: a floor of -100 gives n = 5 and so six labels, 0 to 5.
  const int32_t n = -(dbFloor / 20);
  const int32_t pitch = (client.bottom - client.top + 2) / static_cast<int32_t>(panes);
  // The text of the floor sets the width of the label column. The room is taken even if no label
  // follows.
  client.left += TextWidth(FormatNumber(Emptied(&text), "%ddB", dbFloor)->text);
  if (n < 1) return;
  // Spreads the labels so that the last one still ends inside its pane. With 200 rows, one pane
  // and text 14 high, pitch is 202 and step is 186 / 5 = 37, so the last label starts at row 185
  // and ends at 199.
  const int32_t step = (pitch - 2 - TextHeight("dB")) / n;
  const auto labels = LevelLabelTexts(dbFloor, (style & SDS_LINEAR) != 0, linearTop, linearBottom);
  for (uint32_t p = 0; p < panes; ++p)
    for (int32_t i = 0; i <= n && i < static_cast<int32_t>(labels.size()); ++i)
      DrawTextRightAligned(client.left, client.top + i * step + static_cast<int32_t>(p) * (pitch - 1),
                           labels[static_cast<size_t>(i)].c_str());
}

void SignalDisplay::PaintPaletteBar() {
  // Stretches the 256 palette entries over the plot height. With 100 rows, row 50 shows entry 128
  // and row 99 entry 253, so the index stays below 256.
  const int32_t rows = client.bottom - client.top;
  if (rows >= 2) {
    for (int32_t py = 0; py < rows; ++py) {
      // The bar shows the palette itself: it is not dimmed.
      pen.SetColor(KQDynamicPixMap_ColorFromPalette(&canvas, palette[(py * 256) / rows]));
      DrawLine(client.left, client.top + py, client.left + 10, client.top + py);
    }
  }
  // 10 pixels of bar and 5 of gap. The room is taken even when the plot is too low for a bar.
  client.left += 15;
}

void SignalDisplay::PaintAxisLabels() {
  // The labels sit on the row just below the plot, which LayOut has already freed. A trace shows
  // only its two end times, one at each side.
  const int32_t row = client.bottom;
  if (plotKind == PlotTrace) {
    const auto times = TimeLabelTexts();
    TextOut(client.left + 2, row, times[0].c_str());
    DrawTextRightAligned(client.right - 2, row, times[1].c_str());
    return;
  }
  const int32_t usable = LabelWidth(client.right - client.left, client.bottom - client.top);
  // The measuring callback hands the window's font to the label code, which can then place texts
  // without knowing about windows.
  const auto labels = FrequencyLabels(LabelAxis(), client.left, usable, [this](const char* t) { return TextWidth(t); });
  for (const AxisLabel& label : labels) TextOut(label.x, row, label.text.c_str());
}

// --- canvas: grid ---

void SignalDisplay::PaintGrid(const PlotArea& a) {
  // Draws back to front: background, then bands, then grid lines and ticks, so the grid stays
  // visible on top of a band.
  const int32_t w = a.width, h = a.height, H = a.panes.height;
  KQDynamicPixMap_Clear(&canvas, CanvasColor(backgroundColor));
  if (plotKind == PlotSpectrum) {
    for (DisplayBand& band : bands) {
      // These columns are stored in the band, not just used here: DrawSpectrum and BandPixelAt
      // read them later in the same paint to colour the curve.
      band.left = FrequencyColumn(band.low, minFrequency, maxFrequency, w);
      band.right = FrequencyColumn(band.high, minFrequency, maxFrequency, w);
      KQDynamicPixMap_FillRect(&canvas, band.left, 0, band.right, h - 1, CanvasColor(band.color));
    }
  }
  if (H > 0) {
    const uint32_t grid = CanvasColor(gridColor);
    const uint32_t bright = CanvasColor(ColorPonderate(gridColor, 2, 1));
    // One line per 10 dB in a spectrum, so a floor of -100 gives 10 divisions. At least 1, because
    // n is a divisor below.
    const int32_t n = std::max(1, plotKind == PlotSpectrum ? -(dbFloor / 10) : levelDivisions);
    const float divisionWidth = static_cast<float>((maxFrequency - minFrequency) / divisions);
    const bool marksSteps = plotKind == PlotSpectrum && labelStep != 0.0;
    for (int32_t p = 0; p < a.panes.count; ++p) {
      const int32_t r0 = p * a.panes.pitch;
      // Keeps ticks inside their own pane, since a long one near the edge would reach into the
      // neighbour.
      const auto clipRow = [&](int32_t r) { return std::clamp(r, r0, r0 + H); };
      if (style & SDS_VGRID) {
        for (int32_t i = divisions; i >= 0; --i) {
          const bool onStep =
              marksSteps &&
              std::fmod(labelOffset + i * static_cast<double>(divisionWidth) + minFrequency, labelStep) == 0.0;
          KQDynamicPixMap_LineVertical(&canvas, DivisionColumn(w, i, divisions), r0, r0 + H, onStep ? bright : grid);
        }
      }
      if (style & SDS_HGRID)
        for (int32_t j = n; j >= 0; --j)
          KQDynamicPixMap_LineHorizontal(&canvas, 0, w - 1, r0 + LevelRow(H, j, n), grid);
      if (style & SDS_XTICKS) {
        // The ticks run along the bottom in a spectrum. In a trace xAxisPosition counts level
        // divisions from the top: with H = 200 and n = 8, position 4 gives row 100.
        const int32_t axis = r0 + (plotKind == PlotSpectrum ? H : (H * xAxisPosition) / n);
        const int32_t L = xTickLength;
        const auto tick = [&](int32_t column, int32_t reach) {
          KQDynamicPixMap_LineVertical(&canvas, column, clipRow(axis - reach), clipRow(axis + reach), grid);
        };
        // Double-length ticks mark the full divisions only when there are no grid lines, which
        // would already show them.
        if (!(style & SDS_VGRID)) tick(0, 2 * L);
        for (int32_t column : SubTickPositions(w - 1, divisions, xSubTicks)) tick(column, L);
        if (!(style & SDS_VGRID))
          for (int32_t i = 0; i < divisions; ++i) tick(DivisionColumn(w, i + 1, divisions), 2 * L);
      }
      if (style & SDS_YTICKS) {
        // yAxisPosition counts grid divisions from the left: with w = 401 and 10 divisions,
        // position 5 gives column 200.
        const int32_t axis = ((w - 1) * yAxisPosition) / divisions;
        const int32_t L = yTickLength;
        const auto tick = [&](int32_t row, int32_t reach) {
          KQDynamicPixMap_LineHorizontal(&canvas, std::max(0, axis - reach), std::min(w - 1, axis + reach), r0 + row,
                                         grid);
        };
        if (!(style & SDS_HGRID)) tick(0, 2 * L);
        for (int32_t row : SubTickPositions(H, n, ySubTicks)) tick(row, L);
        if (!(style & SDS_HGRID))
          for (int32_t j = 0; j < n; ++j) tick(LevelRow(H, j + 1, n), 2 * L);
      }
    }
  }
  // The request is used up by the clear above. If it stayed set, persist mode would wipe the
  // canvas at every plot.
  if (style & SDS_RELAYOUT) RemoveStyle(SDS_RELAYOUT);
}

// --- canvas: time trace ---

void SignalDisplay::PaintTrace(const PlotArea& a) {
  const int32_t w = a.width, H = a.panes.height;
  // Nothing is drawn without a pane height or with fewer than 4 samples; the canvas keeps the
  // grid.
  if (H <= 0 || fftLength < 4) return;
  const TraceSpan span = TraceSamplesShown(w, divisions, timePerDivision, sampleRate, fftLength);
  const double pps = span.pixelsPerSample;
  // Chooses the sample at which the drawing starts, plus a pixel offset that shifts the curve
  // left. The hit is shared by all traces, so they stay aligned in time.
  const TriggerHit hit = FindTrigger(samples.data(), traceCount, fftLength, span.count, triggerLevel,
                                     (style & SDS_TRIGRISE) != 0, (style & SDS_TRIGFALL) != 0, pps);
  triggered = hit.found ? 1 : 0;
  // Without a hit no trace is drawn, so in persist mode the earlier ones stay as they are.
  if (!hit.found) return;
  const bool difference = style & SDS_DIFFERENCE;
  // A difference reads one sample ahead and so has to stop one earlier: at index 1022 instead of
  // 1023 for 1024 samples.
  const int64_t lastIndex = static_cast<int64_t>(fftLength) - (difference ? 2 : 1);
  for (uint32_t t = 0; t < traceCount; ++t) {
    const int32_t r0 = a.PaneTop(t);
    const uint32_t color = CanvasColor(traceColors[t]);
    const auto sample = [&](int64_t i) {
      // Samples are interleaved by trace: with two traces, sample 5 of trace 1 is at index 11.
      return static_cast<double>(samples[static_cast<size_t>(i) * traceCount + t]);
    };
    int32_t px = 0, py = 0;
    for (int32_t k = 0; k <= span.count && hit.start + k <= lastIndex; ++k) {
      const int64_t i = hit.start + k;
      const double v = difference ? sample(i + 1) - sample(i) : sample(i);
      int32_t yk = r0 + TraceRow(static_cast<float>(v), traceTop, traceBottom, H);
      int32_t xk = TruncToInt(k * pps - hit.offset);
      // Clips the segment to the plot. Equal columns are left out because the slope would divide
      // by zero.
      if (k > 0 && xk != px) {
        if (px < 0) {
          // Moves the start to column 0 along the segment. From column -2, row 100 to column 8,
          // row 150 the slope is 5, so the start becomes row 110.
          py = py - ((yk - py) / (xk - px)) * px;
          px = 0;
        }
        if (xk > w - 1) {
          // The left clip has already run, so px and py are the moved start. The 64-bit product
          // keeps a steep segment from overflowing.
          yk = py + static_cast<int32_t>(static_cast<int64_t>(yk - py) * (w - 1 - px) / (xk - px));
          xk = w - 1;
        }
      }
      if (drawStyle == 0) {
        // With an offset the first sample lies left of the plot, so it only serves as the start of
        // the next segment.
        if (k > 0 || hit.offset == 0) KQDynamicPixMap_SetPixel(&canvas, xk, yk, color);
      } else if (drawStyle == 1) {
        if (k > 0) KQDynamicPixMap_Line(&canvas, px, py, xk, yk, color);
      } else if (k > 0) {
        // The remaining styles fill from the middle row of the pane to the curve.
        const int32_t middle = r0 + H / 2;
        // Samples that share a column get one vertical line each; the interpolation below would
        // divide by zero.
        if (xk == px) {
          if (xk >= 0) KQDynamicPixMap_LineVertical(&canvas, xk, middle, yk, color);
        } else {
          for (int32_t c = px; c <= xk; ++c)
            KQDynamicPixMap_LineVertical(
                &canvas, c, middle, static_cast<int32_t>(static_cast<int64_t>(c - px) * (yk - py) / (xk - px)) + py,
                color);
        }
      }
      px = xk, py = yk;
    }
  }
}

// --- canvas: spectrum and waterfall ---

int32_t SignalDisplay::ShownHeight(int32_t h, int32_t paneHeight) const {
  // Heights count upwards from the pane floor. With a threshold of 0.25 and a pane of 200 rows,
  // lower values are raised to 50, so the curve runs flat along the threshold. The pane height
  // caps the result.
  if (style & SDS_THRESHOLD) h = std::max(h, TruncToInt(paneHeight * static_cast<double>(thresholdFraction)));
  return std::min(h, paneHeight);
}

// Searches backwards, so where bands overlap the later one wins. Both edge columns belong to the
// band, and an empty list falls through to the given colour.
uint32_t SignalDisplay::BandPixelAt(int32_t column, uint32_t otherwise) const {
  for (size_t b = bands.size(); b-- > 0;)
    if (bands[b].left <= column && column <= bands[b].right) return bands[b].canvasColor;
  return otherwise;
}

void SignalDisplay::PaintSpectra(const PlotArea& a) {
  const int32_t H = a.panes.height;
  // Tells new data from a mere redraw. Without it, a change of colour or size would add the same
  // line to a waterfall again.
  const bool fresh = newSamplesRequest.load() != 0;
  const SpectrumBins bins = ShownBins();
  if (H > 0 && !bins.Empty()) {
    for (uint32_t t = 0; t < traceCount; ++t) {
      // Redone for each trace, because the callback may answer differently per trace and the draw
      // methods read only canvasColor.
      for (uint32_t b = 0; b < bands.size(); ++b) {
        const uint32_t c = BandColorCallback ? BandColorCallback(this, b, t) : traceColors[t];
        bands[b].canvasColor = CanvasColor(c);
      }
      // Leaves the heights in the shared scratch row, so each trace has to be drawn before the
      // next one is computed.
      ComputeTraceSpectrum(t, H);
      if (plotKind == PlotSpectrum) DrawSpectrum(a, t, bins);
      else if ((style & SDS_WFSTACK) ||
               (style & (SDS_WFSLANT | SDS_WFPERSPECTIVE)) == (SDS_WFSLANT | SDS_WFPERSPECTIVE))
        DrawWaterfallStack(a, t, bins, fresh);
      else DrawWaterfallLine(a, t, bins, fresh);
    }
  }
  // Removed only after the last trace, because the draw methods test it once per trace.
  if (style & SDS_WFRESET) RemoveStyle(SDS_WFRESET);
}

void SignalDisplay::DrawSpectrum(const PlotArea& a, uint32_t t, const SpectrumBins& bins) {
  const int32_t H = a.panes.height, r0 = a.PaneTop(t);
  // Fills start at the threshold row if there is one. With 0.25 and H = 200 that is row 150, where
  // ShownHeight also puts the weaker bins, so nothing is filled below the threshold.
  const int32_t floorRow = (style & SDS_THRESHOLD) ? r0 + TruncToInt((1.0 - thresholdFraction) * H) : r0 + H;
  const uint32_t color = CanvasColor(traceColors[t]);
  const int32_t* heights = ScratchRow();
  int32_t px = 0, py = 0;
  for (uint32_t k = bins.first; k <= bins.last; ++k) {
    const int32_t xk = BinColumn(k, bins, a.width);
    const int32_t yk = r0 + H - ShownHeight(heights[k], H);
    if (drawStyle == 0) {
      KQDynamicPixMap_SetPixel(&canvas, xk, yk, color);
    } else if (k > bins.first && drawStyle == 1) {
      uint32_t lineColor = color;
      // The last band in order wins, whichever of the two ends it holds.
      for (size_t b = bands.size(); b-- > 0;) {
        const DisplayBand& band = bands[b];
        if ((band.left <= px && px <= band.right) || (band.left <= xk && xk <= band.right)) {
          lineColor = band.canvasColor;
          break;
        }
      }
      KQDynamicPixMap_Line(&canvas, px, py, xk, yk, lineColor);
    } else if (k > bins.first) {
      // Interpolates a row for each column between two bins. The band colour is looked up per
      // column too, so a fill changes colour right at the band edge, while a line takes one colour
      // per segment.
      for (int32_t c = px; c <= xk; ++c)
        KQDynamicPixMap_LineVertical(&canvas, c, CurveRowAt(c, px, py, xk, yk), floorRow, BandPixelAt(c, color));
    }
    px = xk, py = yk;
  }
}

void SignalDisplay::DrawWaterfallLine(const PlotArea& a, uint32_t t, const SpectrumBins& bins, bool fresh) {
  // Without new samples or a reset the canvas already shows the right picture, and scrolling it
  // would add a false line.
  if (!fresh && !(style & SDS_WFRESET)) return;
  const int32_t w = a.width, H = a.panes.height, r0 = a.PaneTop(t);
  const uint32_t background = CanvasColor(backgroundColor);
  const bool slanted = style & SDS_WFSLANT;
  int32_t profileWidth = w;
  if (style & SDS_WFRESET) {
    if (t == 0) KQDynamicPixMap_Clear(&canvas, background);
  } else if (!slanted) {
    // The scroll moves all panes at once, so only trace 0 may do it. Each trace then writes its
    // new line into the freed top row of its pane.
    if (t == 0) ScrollPixMap(&canvas, 0, 1);
    // The row under the pane has just received its oldest line. Wiping it keeps that line from
    // scrolling on towards the next pane.
    if (t + 1 < traceCount) KQDynamicPixMap_LineHorizontal(&canvas, 0, w - 1, r0 + H, background);
  } else {
    if (t == 0) {
      // The older profiles move up by slantStepY and sideways by slantStepX, which may be
      // negative.
      ScrollPixMap(&canvas, slantStepX, -slantStepY);
      // The move carries pixels across row ends: clear what came in.
      if (slantStepX >= 1) KQDynamicPixMap_FillRect(&canvas, 0, 0, slantStepX, a.height - 1, background);
      else KQDynamicPixMap_FillRect(&canvas, w - 1 + slantStepX, 0, w - 1, a.height - 1, background);
    }
  }
  // The setter allows a step of 0, which would divide by zero in the profile width.
  if (slanted && slantStepY > 0) {
    if (!(style & SDS_WFRESET))
      KQDynamicPixMap_FillRect(&canvas, 0, r0 + H - slantStepY, w - 1, r0 + H + 1, background);
    // Narrows the profile so that older ones have room to drift. With w = 600, H = 200 and steps
    // of 3 across and 2 up, a profile moves 100 times, 300 pixels in all, so it is drawn 300 wide.
    profileWidth = w - (H / slantStepY) * slantStepX;
  }
  const uint32_t half = fftLength / 2;
  const int32_t* heights = ScratchRow();
  int32_t px = 0, py = 0;
  for (uint32_t k = bins.first; k <= bins.last; ++k) {
    // Bins from half the FFT length on have no stored height and are drawn at the floor.
    const int32_t yk = H - ShownHeight(k < half ? heights[k] : 0, H);
    const int32_t xk = static_cast<int32_t>(static_cast<int64_t>(k - bins.first) * profileWidth / bins.span);
    if (k > bins.first) {
      for (int32_t c = px; c <= xk; ++c) {
        const int32_t yc = std::max(0, CurveRowAt(c, px, py, xk, yk));
        // The plain form turns the level into the colour of a single pixel. The slanted form fills
        // from the curve down to the floor, coloured by row.
        if (!slanted) {
          KQDynamicPixMap_SetPixel(&canvas, c, r0, palette[PaletteEntryForRow(yc, H)]);
        } else {
          for (int32_t r = yc; r <= H; ++r)
            KQDynamicPixMap_SetPixel(&canvas, c, r0 + r, palette[PaletteEntryForRow(r, H)]);
        }
      }
    }
    px = xk, py = yk;
  }
}

void SignalDisplay::DrawWaterfallStack(const PlotArea& a, uint32_t t, const SpectrumBins& bins, bool fresh) {
  const int32_t w = a.width, H = a.panes.height, r0 = a.PaneTop(t);
  const bool stack = style & SDS_WFSTACK;
  const bool perspective = style & SDS_WFPERSPECTIVE;
  const int32_t shift = stack ? stackShift : slantStepX;
  // At least 1, because the setters allow 0 and the number of lines kept is H / spacing.
  const int32_t spacing = std::max(1, stack ? stackSpacing : 10 * slantStepY);
  const uint32_t background = CanvasColor(backgroundColor);
  const uint32_t half = fftLength / 2;
  // One history line holds the bins of all traces in turn. With 2 traces and an FFT length of 1024
  // it has 1024 entries, and trace 1 starts at 512.
  const int32_t lineSize = static_cast<int32_t>(traceCount * half);
  if (t == 0) {
    KQDynamicPixMap_Clear(&canvas, background);
    // Lines kept for another FFT length or trace count are of no use.
    if ((style & SDS_WFRESET) || history.size() < static_cast<size_t>(historyCount) * lineSize) historyCount = 0;
    // Keeps as many lines as fit at this spacing: 20 for H = 200 and a spacing of 10. Only trace 0
    // may advance, or each trace would start a line of its own.
    if (fresh) AdvanceHistory(history, historyCount, lineSize, H / spacing);
  }
  // Trace 0 advanced the history; every trace fills its part of the line.
  const int32_t newest = fresh ? historyCount - 1 : -1;
  if (fresh && newest >= 0) {
    int32_t* line = history.data() + static_cast<size_t>(newest) * lineSize + static_cast<size_t>(t) * half;
    const int32_t* heights = ScratchRow();
    // Stores pixel heights for the current pane height, not levels. The test against half protects
    // the next trace's part of the line.
    for (uint32_t k = bins.first; k <= bins.last && k < half; ++k) line[k] = heights[k];
  }
  // Runs from the oldest line to the newest, so nearer lines cover those behind them.
  for (int32_t i = 0; i < historyCount; ++i) {
    const StackLine geometry = StackLineGeometry(i, historyCount, w, H, shift, spacing, perspective);
    // A scale of 0 or less leaves no rows to draw, and the palette index below divides by it.
    if (!geometry.Shown() || geometry.scale <= 0) continue;
    uint32_t color = traceColors[t];
    if (style & SDS_WFFADE) color = ColorInterpolate(color, backgroundColor, 255, geometry.fade);
    const uint32_t linePixel = CanvasColor(color);
    const int32_t S = geometry.scale;
    const int32_t* line = history.data() + static_cast<size_t>(i) * lineSize + static_cast<size_t>(t) * half;
    int32_t px = 0, py = 0;
    for (uint32_t k = bins.first; k <= bins.last; ++k) {
      const int32_t h = ShownHeight(k < half ? line[k] : 0, H);
      // Shrinks the row to the scale of the line, then lifts it. With H = 200, h = 50, S = 100 and
      // a rise of 10, row 150 becomes 75 and then 65.
      const int32_t yk = std::max(0, static_cast<int32_t>(static_cast<int64_t>(H - h) * S / H) - geometry.rise);
      const int32_t xk =
          static_cast<int32_t>(static_cast<int64_t>(k - bins.first) * (geometry.end - geometry.offset) / bins.span) +
          geometry.offset;
      if (k > bins.first) {
        for (int32_t c = std::max(px, 0); c <= std::min(xk, w - 1); ++c) {
          const int32_t yc = std::max(0, CurveRowAt(c, px, py, xk, yk));
          if (stack) {
            // Hides the older lines behind this one.
            if (c != px) KQDynamicPixMap_LineVertical(&canvas, c, r0 + yc + 1, r0 + S, background);
          } else {
            for (int32_t row = yc; row < S; ++row)
              KQDynamicPixMap_SetPixel(&canvas, c, r0 + row, palette[std::min(255, (row * 256) / S)]);
          }
        }
        // Drawn after the wipe above, which could otherwise erase parts of this segment.
        if (stack) KQDynamicPixMap_Line(&canvas, px, r0 + py, xk, r0 + yk, linePixel);
      }
      px = xk, py = yk;
    }
  }
}

// --- overlays ---

void SignalDisplay::DrawReadout(const PlotArea& a, const char* t) {
  // Centres the text under the plot: with edges at 50 and 450 and a text 100 wide it starts at
  // 200.
  TextOut((a.left + a.right - TextWidth(t)) / 2, a.bottom, t);
}

void SignalDisplay::PaintTraceOverlays(const PlotArea& a) {
  // These marks go onto the window after the canvas copy, so moving one needs no new plot.
  const uint32_t overlay = Shade(overlayColor);
  const double range = static_cast<double>(traceTop) - traceBottom;
  if (style & (SDS_TRIGRISE | SDS_TRIGFALL)) {
    pen.SetColor(overlay);
    brush.SetColor(overlay);
    brush.SetStyle(BS_SOLID);
    // With a range from 1 to -1, a level of 0.5 and 200 rows, the tip sits 50 rows below the top.
    // The setters keep top above bottom, so the range is not zero.
    const int32_t y0 = a.top + TruncToInt((traceTop - triggerLevel) * a.height / range);
    const POINT triangle[3] = {{a.left, y0}, {a.left + 6, y0 - 3}, {a.left + 6, y0 + 3}};
    DrawPolygon(triangle, 3);
  }
  if (timeCursorCount > 0) {
    SetBkMode(1);
    brush.SetColor(Shade(backgroundColor));
    brush.SetStyle(BS_SOLID);
    SetTextColor(overlay);
    pen.SetColor(overlay);
    const double span = static_cast<double>(divisions) * timePerDivision;
    if ((style & SDS_BOTTOMLABELS) && (style & SDS_READOUT)) {
      KQString* r = Emptied(&text);
      // Appends piece by piece to one text. The numbers appear only with two cursors, and the
      // difference leaves out timeOffset because it would cancel.
      if (timeCursorCount == 2) KQString_Add_String(r, "1=");
      FormatCursorTime(timeOffset + timeCursors[0], r);
      if (timeCursorCount == 2) {
        KQString_Add_String(r, ", 2=");
        FormatCursorTime(timeOffset + timeCursors[1], r);
        KQString_Add_String(r, ", 2-1=");
        FormatCursorTime(timeCursors[1] - timeCursors[0], r);
      }
      DrawReadout(a, r->text);
    }
    for (int32_t i = 0; i < timeCursorCount; ++i) {
      // The cursor time as a share of the whole width: 5 ms of a 10 ms span in a plot 401 wide
      // gives column 200.
      const int32_t px = a.left + TruncToInt((a.right - a.left - 1) * timeCursors[i] / span);
      DrawLine(px, a.top, px, a.bottom);
      // Uses secondText, the scratch text kept apart from the one that holds the readout.
      if ((style & SDS_READOUT) && timeCursorCount == 2)
        TextOut(px + 2, a.top + 2, FormatNumber(Emptied(&secondText), "%d", i + 1)->text);
    }
  }
  for (const LevelMark& mark : levelMarks) {
    pen.SetColor(Shade(mark.color));
    const int32_t py = a.top + TruncToInt((traceTop - mark.level) * (a.height - 1) / range);
    DrawLine(a.left, py, a.right, py);
  }
}

void SignalDisplay::PaintMarkers(const PlotArea& a) {
  KQString* readout = Emptied(&text);
  const bool several = markers.size() > 1;
  for (uint32_t i = 0; i < markers.size(); ++i) {
    const DisplayMarker& m = markers[i];
    // Line and readout use the same whole hertz: 1000.7 counts as 1000. A marker outside the shown
    // range gets neither.
    const double whole = std::trunc(static_cast<double>(m.frequency));
    if (whole < minFrequency || whole > maxFrequency) continue;
    const uint32_t color = Shade(m.color);
    pen.SetColor(color);
    brush.SetColor(color);
    if (m.flags & DMF_READOUT) {
      if (readout->text && readout->text[0]) KQString_Add_String(readout, ", ");
      if (several && (m.flags & DMF_NUMBERED)) FormatNumber(readout, "%d=", static_cast<int>(i + 1));
      FormatFrequency(readout, whole, 0, 0, 0);
    }
    const int32_t px = a.left + FrequencyColumn(whole, minFrequency, maxFrequency, a.width);
    DrawLine(px, a.top, px, a.bottom);
    // A nonzero answer from the hook means it has dealt with the label. The line and the readout
    // entry are already done by then.
    if (LabelHook && LabelHook(this, 1, static_cast<int32_t>(i), px + 2, a.top + 2)) continue;
    if (several && (m.flags & DMF_NUMBERED)) {
      SetTextColor(color);
      TextOut(px + 2, a.top + 2, FormatNumber(Emptied(&secondText), "%d", static_cast<int>(i + 1))->text);
    }
  }
  // Drawn once after the loop, and only when the bottom labels have left a row for it.
  if ((style & SDS_BOTTOMLABELS) && readout->text && readout->text[0]) {
    SetTextColor(Shade(overlayColor));
    DrawReadout(a, readout->text);
  }
}

void SignalDisplay::PaintRowCursors(const PlotArea& a) {
  if (rowCursorCount <= 0) return;
  for (int32_t i = 0; i < rowCursorCount; ++i) {
    // SetRowCursor limits only the lower side, so a row that no longer fits the plot is pulled
    // back here, and the stored value changes with it.
    if (rowCursors[i] > a.height - 1) rowCursors[i] = a.height - 1;
    DrawLine(a.left, a.top + rowCursors[i], a.right, a.top + rowCursors[i]);
  }
  if (rowCursorCount < 2) return;
  const int32_t px = a.left + columnCursor;
  const int32_t upper = a.top + std::min(rowCursors[0], rowCursors[1]);
  const int32_t lower = a.top + std::max(rowCursors[0], rowCursors[1]);
  DrawLine(px, upper, px, lower);
  // One row per spectrum of N samples.
  const double seconds = std::abs(rowCursors[1] - rowCursors[0]) * static_cast<double>(fftLength) / sampleRate;
  const char* t = FormatTime(Emptied(&secondText), seconds)->text;
  const int32_t w = TextWidth(t);
  // The text goes right of the line, or left of it when it would reach the edge of the plot.
  const int32_t tx = px + 4 + w >= a.right ? px - w - 4 : px + 4;
  TextOut(tx, RowCursorTextTop(upper, lower, TextHeight(t), a.top), t);
}

void SignalDisplay::PaintThreshold(const PlotArea& a) {
  const int32_t h = a.height;
  if (plotKind == PlotWaterfall && !(style & kWaterfallShape)) {
    // Keeps the whole triangle inside the strip. The inner max matters for a very low plot:
    // std::clamp needs an upper limit no smaller than the lower one.
    const int32_t py = a.top + std::clamp(TruncToInt((1.0 - thresholdFraction) * (h - 1)), 3, std::max(3, h - 5));
    const POINT triangle[3] = {{a.left - 5, py}, {a.left - 1, py - 3}, {a.left - 1, py + 3}};
    DrawPolygon(triangle, 3);
    return;
  }
  const int32_t py = a.top + TruncToInt((1.0 - thresholdFraction) * (h - 1));
  DrawLine(a.left, py, a.right, py);
  // The threshold is a share of the height from the floor up: 0.25 with a floor of -100 reads -75
  // dB.
  const char* t = FormatNumber(Emptied(&secondText), "%.lfdB", (1.0 - thresholdFraction) * dbFloor)->text;
  const int32_t textWidth = TextWidth(t), textHeight = TextHeight(t);
  std::vector<int32_t> columns;
  for (const DisplayMarker& m : markers)
    columns.push_back(FrequencyColumn(m.frequency, minFrequency, maxFrequency, a.width));
  // Picks a spot with the marker columns in view, so the label can avoid their lines. If the text
  // would pass the right edge, it goes to the left one.
  int32_t px = a.left + ThresholdLabelX(columns, textWidth);
  if (px + textWidth + 2 >= a.right) px = a.left + 2;
  // Below the line if there is room, otherwise above it.
  const int32_t top = py + textHeight + 2 >= a.bottom ? py - textHeight - 1 : py + 2;
  TextOut(px, top, t);
}
