// The audio filter editor: settings, paint and the mouse.
#include "KQ_FilterView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ExclusionScope.h"
#include "FormatNumber.h"
#include "KQ_Cursor.h"
#include "KQ_MessagePump.h"

namespace {

constexpr const char* kWidestDbLabel = "-80dB";

// The row of a linear magnitude on the 0 .. -80 dB scale of hPlot rows.
int MagnitudeRow(float value, int m, int hPlot, int bottom) {
  // 0 dB lies at row m - 2 and each factor of ten takes a quarter of hPlot: with m = 5 and hPlot =
  // 200, 0.01 lands on row 103. Zero, NaN and values down at -80 dB go to the bottom row, which
  // also keeps log10 off zero. Values of 1 and more give rows above the plot, so callers limit the
  // result to m - 1.
  if (!(value > 0.0001f)) return bottom;
  return m - 2 - static_cast<int>(static_cast<float>(hPlot) * std::log10(value) / 4.0f);
}

}  // namespace

KQ_FilterView::KQ_FilterView(KQ_Window* parentWindow, int px, int py, int w, int h, uint32_t tapBits)
    : KQ_Window(parentWindow, px, py, w, h, false, 0), design(tapBits) {
  // While this bit is set SetBorderSize makes no recalculation request; the single request at the
  // end covers the whole set-up.
  AddState(KQSTATE_CREATING);
  KQString_Construct(&labelText);
  fft = KQFFT2Float_Construct(nullptr);
  if (fft) KQFFT_WindowType(fft, KQFFT_WINDOW_HANN);
  pixmap = KQDynamicPixMap_Construct(nullptr);
  backgroundColor = 0x000000;
  font.SetCharSet(1);
  frameColor = 0x404040;
  SetFrameStyle(1);
  SetBorderSize(2);
  ClearState(KQSTATE_CREATING);
  RequestRecalc();
}

KQ_FilterView::~KQ_FilterView() {
  if (fft) KQFFT_Destruct(fft, 1);
  if (pixmap) KQDynamicPixMap_Destruct(pixmap, 1);
  KQString_Destruct(&labelText, 0);
}

// --- overridden window operations ---

int KQ_FilterView::SetWidth(int value) {
  const int before = width;
  const int result = KQ_Window::SetWidth(value);
  if (width != before) RequestRecalc();
  return result;
}

// The recalculation bit only asks for a paint; the toolkit never sees it
// change, so it selects nothing and captures nothing for it.
void KQ_FilterView::SetState(uint32_t newState) {
  ExclusionScope lock(&stateLock);
  const uint32_t changed = state ^ newState;
  if (changed & FILTERVIEW_RECALC) {
    state = (state & ~FILTERVIEW_RECALC) | (newState & FILTERVIEW_RECALC);
    Repaint();
  }
  if (changed & ~FILTERVIEW_RECALC) KQ_Window::SetState((newState & ~FILTERVIEW_RECALC) | (state & FILTERVIEW_RECALC));
}

int KQ_FilterView::SetBorderSize(int pixels) {
  if (pixels == borderSize) return pixels;
  const int result = KQ_Window::SetBorderSize(pixels);
  if (!(state & KQSTATE_CREATING)) RequestRecalc();
  return result;
}

void KQ_FilterView::GetTaps16(int16_t* out) { std::fill(out, out + TapsNum(), int16_t{0}); }
void KQ_FilterView::GetTaps32(int32_t* out) { std::fill(out, out + TapsNum(), 0); }

// --- filter settings ---

// Every filter setting changes the taps or the axis: the response is redone.
template <typename... Args>
void KQ_FilterView::Designed(void (audiofir::Designer::*op)(Args...), Args... args) {
  (design.*op)(args...);
  // Requested even when the value is unchanged, so the drag code compares before it calls a
  // setter.
  RequestRecalc();
}

void KQ_FilterView::SetFirType(int32_t type) { Designed(&audiofir::Designer::SetFirType, type); }
void KQ_FilterView::SetCutOffLow(float hz) { Designed(&audiofir::Designer::SetCutOffLow, hz); }
void KQ_FilterView::SetCutOffHigh(float hz) { Designed(&audiofir::Designer::SetCutOffHigh, hz); }
void KQ_FilterView::SetTapsNum(uint32_t taps) { Designed(&audiofir::Designer::SetTapsNum, taps); }
void KQ_FilterView::SetSampleRate(float hz) { Designed(&audiofir::Designer::SetSampleRate, hz); }
void KQ_FilterView::SetDeemphasis(float slope) { Designed(&audiofir::Designer::SetDeemphasis, slope); }
void KQ_FilterView::DesignFromResponse() { Designed(&audiofir::Designer::DesignFromResponse); }

// --- look settings ---

template <typename T>
void KQ_FilterView::SetLook(T& member, T value, bool recalc) {
  if (member == value) return;
  member = value;
  if (recalc) RequestRecalc();
  else Repaint();
}

void KQ_FilterView::SetCoefficientBits(int32_t bits) {
  SetLook(coefficientBits, audiofir::ClampCoefficientBits(bits), true);
}
// A step of 0 would plot no point at all.
void KQ_FilterView::SetColumnStep(uint32_t step) { SetLook(columnStep, std::max(step, 1u), true); }
// 0 shows no spectrum, 1 has ProcessBlock analyse the samples before the filter, 2 those after it.
void KQ_FilterView::SetSpectrumSource(int32_t source) {
  spectrumSource = source;
  Repaint();
}
void KQ_FilterView::SetGridColor(COLORREF color) { SetLook(gridColor, color, false); }
void KQ_FilterView::SetHorizontalGrid(bool on) { SetLook(horizontalGrid, on, false); }
void KQ_FilterView::SetDbDivisions(uint32_t divisions) { SetLook(dbDivisions, divisions, false); }
void KQ_FilterView::SetDbLabelStep(uint32_t step) { SetLook(dbLabelStep, std::max(step, 1u), false); }
void KQ_FilterView::SetFrequencyLabels(bool on) { SetLook(frequencyLabels, on, false); }
void KQ_FilterView::SetDbLabels(bool on) { SetLook(dbLabels, on, true); }
void KQ_FilterView::SetMaskColor(COLORREF color) { SetLook(maskColor, color, false); }
void KQ_FilterView::SetMargin(int32_t pixels) { SetLook(margin, pixels, true); }
void KQ_FilterView::SetResponseColor(COLORREF color) { SetLook(responseColor, color, false); }
void KQ_FilterView::SetResponseCurve(bool on) { SetLook(responseCurve, on, false); }
void KQ_FilterView::SetClickTolerance(int32_t pixels) { SetLook(clickTolerance, pixels, false); }
void KQ_FilterView::SetSpectrumColor(COLORREF color) { SetLook(spectrumColor, color, false); }
void KQ_FilterView::SetVerticalGrid(bool on) { SetLook(verticalGrid, on, false); }
void KQ_FilterView::SetVerticalDivisions(uint32_t divisions) { SetLook(verticalDivisions, divisions, false); }

// --- response ---

void KQ_FilterView::RecalculateResponse(int plotWidth) {
  // Cleared first, so that a request made during the calculation is not lost.
  ClearState(FILTERVIEW_RECALC);
  // A plot 400 pixels wide with a column step of 3 gets 133 points. A width of zero or less leaves
  // the response empty, which the painting and ResponseError accept.
  const uint32_t points = plotWidth > 0 ? static_cast<uint32_t>(plotWidth) / columnStep : 0;
  response.resize(points);
  taps32.resize(TapsNum());
  GetTaps32(taps32.data());
  audiofir::ResponseMagnitude(taps32.data(), TapsNum(), coefficientBits, response.data(), points);
}

float KQ_FilterView::ResponseError() {
  // Only Paint recalculates the response, so waiting messages are processed to let a due paint run
  // before the points are read.
  if (state & FILTERVIEW_RECALC) ProcessPendingMessages(nullptr);
  const KQFIR* fir = Fir();
  if (response.empty() || !fir) return 0.0f;
  const auto p = static_cast<float>(response.size());
  float sum = 0.0f;
  for (size_t c = 0; c < response.size(); ++c) {
    float ideal = 1.0f;
    // Point c stands for c * (fs / 2) / p hertz: at 48000 Hz and 240 points that is 100 Hz each,
    // so a cut-off of 3000 expects 1 up to point 30 and 0 from 31.
    if (fir->firType == KQFIR_LOW_PASS && static_cast<float>(c) * (fir->samplingRate / 2.0f) / p > fir->cutOffHigh)
      ideal = 0.0f;
    const float e = ideal - response[c];
    sum += e * e;
  }
  // 100 points each off by 0.1 give a sum of 1 and a result of 0.01. The value shrinks with the
  // number of points, so compare only responses of equal size.
  return std::sqrt(sum) / p;
}

// --- paint ---

void KQ_FilterView::Paint() {
  KQ_Window::Paint();
  const bool enabledLook = IsEnabledInTree();
  const auto shade = [&](COLORREF c) { return enabledLook ? c : ColorInterpolate(backgroundColor, c, 2, 1); };
  SetTextColor(shade(gridColor));
  pen.SetColor(shade(gridColor));
  AddState(KQSTATE_PEN);
  if (state & FILTERVIEW_RECALC) {
    // Runs before PaintLabels takes the label column off client, so that width is subtracted here
    // by hand.
    int plotWidth = client.right - client.left - 2 * margin;
    if (dbLabels) plotWidth -= TextWidth(kWidestDbLabel);
    RecalculateResponse(plotWidth);
  }
  PaintLabels();
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  PaintPlot(w, h);
}

void KQ_FilterView::PaintLabels() {
  const int th = TextHeight(kWidestDbLabel);
  if (dbLabels) {
    const int tw = TextWidth(kWidestDbLabel);
    int area = client.bottom - client.top - th;
    if (frequencyLabels) area -= th;
    const uint32_t step = std::max(dbLabelStep, 1u);
    for (uint32_t i = 0; dbDivisions && i <= dbDivisions; i += step) {
      const int top = client.top + area * static_cast<int>(i) / static_cast<int>(dbDivisions);
      const RECT r{client.left, top, client.left + tw, top + th};
      KQString_Set_String(&labelText, "");
      FormatNumber(&labelText, "%ddB", -static_cast<int>(80 * i / dbDivisions));
      DrawTextInRect(&r, labelText.text, 6);
    }
    // Moved before the frequency labels are placed, so that 0 Hz starts at the plot's left side.
    // OnMouse reads the same reduced client.
    client.left += tw;
  }
  if (frequencyLabels) {
    const RECT r{client.left, client.bottom - th, client.right, client.bottom};
    KQString_Set_String(&labelText, "");
    DrawTextInRect(&r, FormatFrequency(&labelText, 0.0, 0, 0, 0)->text, 4);
    KQString_Set_String(&labelText, "");
    const KQFIR* fir = Fir();
    DrawTextInRect(&r, FormatFrequency(&labelText, fir ? fir->samplingRate / 2.0 : 0.0, 0, 0, 0)->text, 6);
    client.bottom -= th;
  }
}

void KQ_FilterView::PaintPlot(int w, int h) {
  if (!pixmap || w <= 0 || h <= 0) return;
  KQDynamicPixMap_Width(pixmap, w);
  KQDynamicPixMap_Height(pixmap, h);
  const bool enabledLook = IsEnabledInTree();
  const auto pixel = [&](COLORREF c) {
    return KQDynamicPixMap_ColorToPalette(pixmap, enabledLook ? c : ColorInterpolate(backgroundColor, c, 2, 1));
  };
  KQDynamicPixMap_Clear(pixmap, KQDynamicPixMap_ColorToPalette(pixmap, backgroundColor));
  // The plot runs from m - 1 to w - m across and to h - m down: w = 400 and m = 5 give wPlot = 391
  // and columns 4 to 395. A margin of 0 would start at -1, so at least 1 is needed to draw.
  const int m = margin;
  const int wPlot = w - 2 * m + 1;
  const int hPlot = h - 2 * m + 1;
  // Too small a view has no plot to draw in; the cleared map still shows.
  if (wPlot > 1 && hPlot > 1 && m >= 1) {
    const uint32_t grid = pixel(gridColor);
    for (uint32_t i = 0; horizontalGrid && dbDivisions && i <= dbDivisions; ++i)
      KQDynamicPixMap_LineHorizontal(pixmap, m - 1, w - m,
                                     m - 1 + hPlot * static_cast<int>(i) / static_cast<int>(dbDivisions), grid);
    for (uint32_t j = 0; verticalGrid && verticalDivisions && j <= verticalDivisions; ++j)
      KQDynamicPixMap_LineVertical(pixmap, m - 1 + wPlot * static_cast<int>(j) / static_cast<int>(verticalDivisions),
                                   m - 1, h - m, grid);
    if (spectrumSource != 0) PaintSpectrum(w, h, pixel(spectrumColor));
    if (responseCurve) PaintResponse(w, h, pixel(responseColor));
    PaintMask(w, h, pixel(maskColor));
  }
  DrawImage(&pixmap->image, client.left, client.top, w, h, 0, 0, w, h);
}

void KQ_FilterView::PaintSpectrum(int w, int h, uint32_t pixel) {
  if (!fft || !fft->power || fft->length < 2) return;
  const int m = margin;
  const int wPlot = w - 2 * m + 1;
  const int hPlot = h - 2 * m + 1;
  const int bins = static_cast<int>(fft->length / 2);
  const float scale = 4.0f / (static_cast<float>(fft->length) * 65535.0f);
  // The square root turns power into the magnitude MagnitudeRow takes. The row past the last bin
  // is the bottom, which closes the curve at the right end without reading a value.
  const auto rowOf = [&](int b) {
    return b < bins ? MagnitudeRow(std::sqrt(fft->power[b]) * scale, m, hPlot, h - m) : h - m;
  };
  int prevX = m - 1;
  int prevY = rowOf(0);
  for (int b = 1; b <= bins; ++b) {
    const int px = m - 1 + b * wPlot / bins;
    const int py = rowOf(b);
    // Fills the columns between two bins with rows on a straight line: from column 10, row 100 to
    // column 14, row 80 the rows are 100, 95, 90 and 85. The end column is left to the next bin.
    for (int c = prevX; c < px; ++c) {
      const int yc = prevY + (py - prevY) * (c - prevX) / std::max(px - prevX, 1);
      KQDynamicPixMap_LineVertical(pixmap, c, h - m, std::max(yc - 1, m - 1), pixel);
    }
    prevX = px;
    prevY = py;
  }
}

void KQ_FilterView::PaintResponse(int w, int h, uint32_t pixel) {
  const int m = margin;
  const int hPlot = h - 2 * m + 1;
  int prevX = 0, prevY = 0;
  for (size_t k = 0; k < response.size(); ++k) {
    const int px = m - 1 + static_cast<int>(k * columnStep);
    if (px >= w - m) break;
    const int py = std::max(MagnitudeRow(response[k], m, hPlot, h - m), m - 1);
    if (k > 0) KQDynamicPixMap_Line(pixmap, prevX, prevY, px, py, pixel);
    else KQDynamicPixMap_SetPixel(pixmap, px, py, pixel);
    prevX = px;
    prevY = py;
  }
}

void KQ_FilterView::PaintMask(int w, int h, uint32_t pixel) {
  const KQFIR* fir = Fir();
  if (!fir) return;
  const int m = margin;
  const int wPlot = w - 2 * m + 1;
  const float fs = fir->samplingRate;
  const int fsInt = static_cast<int>(fs);
  if (fsInt <= 0) return;
  const auto edge = [&](float f) {
    int px = static_cast<int>(2LL * wPlot * static_cast<int64_t>(f) / fsInt) + m / 2;
    if (px >= w) px = w - m;
    if (px < m) px = m - 1;
    return px;
  };
  const int type = fir->firType;
  const float low = fir->cutOffLow, high = fir->cutOffHigh;
  const int xL = edge(low), xH = edge(high);
  const float slope = design.Deemphasis();
  const bool sloped = slope != 0.0f && (type == KQFIR_LOW_PASS || type == KQFIR_BAND_PASS);
  auto* map = pixmap;
  const auto hline = [&](int x1, int x2, int py) { KQDynamicPixMap_LineHorizontal(map, x1, x2, py, pixel); };
  const auto vline = [&](int px, int y1, int y2) { KQDynamicPixMap_LineVertical(map, px, y1, y2, pixel); };
  for (int i = 0; i < m; ++i) {
    // Each pass shifts the outline by one pixel, so the mask grows m pixels thick: upward at the
    // top and at the bottom, and sideways into the stop band, which leaves the pass band clear.
    const int ytop = m - 1 - i;
    const int ybot = h - 1 - i;
    switch (type) {
      case KQFIR_LOW_PASS:
      case KQFIR_BAND_PASS: {
        const int xh = xH + i;
        const int xl = xL - i;
        if (type == KQFIR_BAND_PASS) hline(0, xl, ybot);
        if (!sloped) {
          if (type == KQFIR_BAND_PASS) {
            vline(xl, ytop, ybot);
            if (xL <= xH) hline(xl, xh, ytop);
          } else {
            hline(0, xh, ytop);
          }
          vline(xh, ytop, ybot);
          hline(xh, w - 1, ybot);
          break;
        }
        // Row of an attenuation in whole decibels, 80 dB being the full height: 20 dB with ybot =
        // 200 gives 49, plus m - i for the line's thickness.
        const auto row = [&](float a) { return std::min(static_cast<int>(a) * ybot / 80 - 1 + (m - i), ybot); };
        float a = -20.0f * std::log10(design.Gain());
        int px = type == KQFIR_LOW_PASS ? 0 : xl;
        int py = row(a);
        if (type == KQFIR_BAND_PASS) vline(xl, py, ybot);
        // The sloped top changes by the slope once per octave, first at twice the low edge, or at
        // 1 Hz without one. With edges at 300 and 3000 Hz, slope -6 and gain 1, the steps fall at
        // 600, 1200 and 2400 Hz with 6, 12 and 18 dB of attenuation.
        float f = audiofir::HasLowEdge(type, low) ? 2.0f * low : 1.0f;
        while (f < high && std::isfinite(f)) {
          a -= slope;
          const int xf = static_cast<int>(2.0f * static_cast<float>(wPlot) * f / fs);
          const int yf = row(a);
          KQDynamicPixMap_Line(map, px, py, xf, yf, pixel);
          px = xf;
          py = yf;
          f *= 2.0f;
        }
        // The last, partial octave counts linearly. f has reached or passed the upper edge, so f /
        // 2 is the last step, or the low edge if no step fitted. In the example above, 18 + 6 *
        // 600 / 2400 = 19.5 dB.
        const float aH = a - slope * (high - f / 2.0f) / (f / 2.0f);
        const int yH = std::min(static_cast<int>(static_cast<float>(ybot) * aH / 80.0f) - 1 + (m - i), ybot);
        KQDynamicPixMap_Line(map, px, py, xh, yH, pixel);
        vline(xh, yH, ybot);
        hline(xh, w - 1, ybot);
        break;
      }
      case KQFIR_HIGH_PASS: {
        const int xl = xL - i;
        hline(0, xl, ybot);
        vline(xl, ytop, ybot);
        hline(xl, w - 1, ytop);
        break;
      }
      case KQFIR_BAND_STOP: {
        const int xl = xL + i, xh = xH - i;
        hline(0, xl, ytop);
        vline(xl, ytop, ybot);
        hline(xl, xh, ybot);
        vline(xh, ytop, ybot);
        hline(xh, w - 1, ytop);
        break;
      }
      default: break;
    }
  }
}

// --- mouse ---

void KQ_FilterView::SetDragCursor(int32_t s) {
  // 1 is the upper edge, 2 the lower and 3 the whole band; negative means the pointer only hovers,
  // positive that it drags. The cursor ignores the sign.
  const int32_t which = s < 0 ? -s : s;
  const KQ_Cursor* cursor = which == 3 ? CursorSizeWE : CursorColumnSplit;
  if (which != 0 && cursor) SetCursorShape(cursor->handle);
  else SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
}

void KQ_FilterView::EndDrag() {
  if (dragState == 0) return;
  SetCursorShape(LoadCursorA(nullptr, IDC_ARROW));
  ClearState(KQSTATE_CAPTURE);
  dragState = 0;
}

bool KQ_FilterView::InStopBand(int px, int xL, int xH) const {
  // Fir() is not tested here, so callers must know a filter exists. The tolerance widens the pass
  // side: with xH = 100 and a tolerance of 4, column 105 is the first in a low-pass stop band.
  const int t = clickTolerance;
  switch (Fir()->firType) {
    case KQFIR_LOW_PASS: return px > xH + t;
    case KQFIR_HIGH_PASS: return px < xL - t;
    case KQFIR_BAND_PASS: return px > xH + t || px < xL - t;
    case KQFIR_BAND_STOP: return xL + t < px && px < xH - t;
    default: return false;
  }
}

void KQ_FilterView::OnMouse(int event, unsigned keys, int mx, int my) {
  KQFIR* fir = Fir();
  if (event > KQ_MOUSE_LUP || !fir) {
    KQ_Window::OnMouse(event, keys, mx, my);
    return;
  }
  const RECT r = client;
  if (mx < r.left || mx >= r.right || my < r.top || my >= r.bottom) {
    EndDrag();
    return;
  }
  const int w = std::max<int>(r.right - r.left - 1, 1);
  const float fs = fir->samplingRate;
  const int type = fir->firType;
  const int xH = r.left + static_cast<int>(2.0f * static_cast<float>(w) * fir->cutOffHigh / fs);
  const int xL = r.left + static_cast<int>(2.0f * static_cast<float>(w) * fir->cutOffLow / fs);
  const int m = margin;
  const auto hover = [&](int32_t s) {
    if (dragState == 0) AddState(KQSTATE_CAPTURE);
    dragState = s;
    SetDragCursor(s);
  };
  // Inverse of the edge columns above: with w = 400 and 48000 Hz, 100 pixels from the left are
  // 6000 Hz.
  const float atX = static_cast<float>(mx - r.left) * (fs / 2.0f) / static_cast<float>(w);

  if (event == KQ_MOUSE_MOVE) {
    if (type == KQFIR_LOW_PASS || type == KQFIR_BAND_PASS || type == KQFIR_BAND_STOP) {
      // The upper edge is tried first and wins where both lie within reach. Only state 0 or the
      // same hover is accepted, so going straight from one handle to another passes through
      // EndDrag and the next move picks up the new one.
      if ((dragState == 0 || dragState == -1) && std::abs(mx - xH) <= m) return hover(-1);
      if (dragState == 1) {
        if (atX != fir->cutOffHigh) SetCutOffHigh(atX);
        OnCutOffHighChanged(this);
        return SetDragCursor(1);
      }
    }
    if (type == KQFIR_HIGH_PASS || type == KQFIR_BAND_PASS || type == KQFIR_BAND_STOP) {
      if ((dragState == 0 || dragState == -2) && std::abs(mx - xL) <= m) return hover(-2);
      if (dragState == 2) {
        if (atX != fir->cutOffLow) SetCutOffLow(atX);
        OnCutOffLowChanged(this);
        return SetDragCursor(2);
      }
    }
    if (type == KQFIR_BAND_PASS || type == KQFIR_BAND_STOP) {
      // The band is held by a strip about m pixels high between the edges, at the top for band
      // pass and at the bottom for band stop, where the mask has its line.
      const bool onBand = xL + m <= mx && mx <= xH - m &&
                          (type == KQFIR_BAND_PASS ? my <= r.top + m : (r.bottom - m <= my && my <= r.bottom + m));
      if ((dragState == 0 || dragState == -3) && onBand) {
        lastDragX = mx;
        return hover(-3);
      }
      if (dragState == 3) {
        const float shift = static_cast<float>(mx - lastDragX) * (fs / 2.0f) / static_cast<float>(w);
        const float band = fir->cutOffHigh - fir->cutOffLow;
        // Keeps the band's width while it stays within 1 Hz and half the sampling rate: 300 to
        // 3000 Hz moved up by 22000 at 48000 Hz stops at 21300 to 24000.
        float low = std::max(fir->cutOffLow + shift, 1.0f);
        float high = low + band;
        if (high > fs / 2.0f) {
          high = fs / 2.0f;
          low = fs / 2.0f - band;
        }
        if (low != fir->cutOffLow) SetCutOffLow(low);
        if (high != fir->cutOffHigh) SetCutOffHigh(high);
        // Both edges are set before either call, so a handler finds the moved band complete.
        OnCutOffLowChanged(this);
        OnCutOffHighChanged(this);
        SetDragCursor(3);
        lastDragX = mx;
        return;
      }
    }
    EndDrag();
    return;
  }
  if (event == KQ_MOUSE_LDOWN) {
    // Flipping the sign turns a hover into a drag. A press while already dragging drops the drag.
    // Elsewhere the click picks the spectrum, if one is shown: the input in the stop band, the
    // output in the rest.
    if (dragState < 0) {
      dragState = -dragState;
      SetDragCursor(dragState);
    } else if (dragState > 0) {
      EndDrag();
    } else if (spectrumSource != 0) {
      SetSpectrumSource(InStopBand(mx, xL, xH) ? 1 : 2);
    }
    return;
  }
  if (dragState > 0) {
    dragState = -dragState;
    SetDragCursor(dragState);
  } else {
    EndDrag();
  }
}

// --- live spectrum ---

void KQ_FilterView::SpectrumReady() {
  // A divider of 4 repaints on blocks 0, 4, 8; 0 repaints on each and must be tested before the
  // remainder. ProcessBlock calls this before it counts the block.
  if (spectrumDivider == 0 || blockCounter % spectrumDivider == 0) Repaint();
}

namespace {

// Moves the history left by n samples; the caller writes the last n.
int16_t* MakeRoom(std::vector<int16_t>& history, uint32_t length, uint32_t n) {
  // n must not exceed length. With 1024 and 256, samples 256 to 1023 move to the front and the
  // result points at 768. On first use the history is filled with zeros.
  history.resize(length);
  std::move(history.begin() + n, history.end(), history.begin());
  return history.data() + (length - n);
}

}  // namespace

void KQ_FilterView::ProcessBlock(FirProcess process, int16_t* out, const int16_t* in, uint32_t count, uint32_t step,
                                 bool keepHistory) {
  step = std::max(step, 1u);
  const uint32_t length = fft ? fft->length : 0;
  // The input is analysed before process runs, so it is still unfiltered should out and in be the
  // same buffer.
  if (fft && (spectrumSource == 1 || analyseOnly)) {
    // step is the distance between the samples taken: 512 values with step 2 are 256 frames. The
    // limit to length is what MakeRoom requires.
    const uint32_t frames = std::min(count / step, length);
    int16_t* tail = keepHistory ? MakeRoom(inputHistory, length, frames) : nullptr;
    if (!keepHistory) {
      blockSamples.resize(frames);
      tail = blockSamples.data();
    }
    for (uint32_t n = 0; n < frames; ++n) tail[n] = in[n * step];
    if (keepHistory) KQFFT2Float_Process_16(fft, inputHistory.data(), length);
    else KQFFT2Float_Process_16(fft, blockSamples.data(), frames);
    SpectrumReady();
    if (analyseOnly) {
      // out stays unwritten, but the block is counted, so the repaint divider keeps its pace.
      ++blockCounter;
      return;
    }
  }
  if (Fir()) process(Fir(), out, in, count, step, 1);
  if (fft && spectrumSource == 2) {
    const uint32_t frames = count / step;
    // out is read as consecutive samples, without step. A block shorter than the FFT is joined to
    // the history; a longer one, or one without history, goes in directly with its count made
    // even, 255 becoming 254.
    if (keepHistory && frames < length) {
      std::copy(out, out + frames, MakeRoom(outputHistory, length, frames));
      KQFFT2Float_Process_16(fft, outputHistory.data(), length);
    } else {
      KQFFT2Float_Process_16(fft, out, frames & ~1u);
    }
    SpectrumReady();
  }
  ++blockCounter;
}
