/*
 * Derives bevel shades by shifting a colour's luminance and draws window borders with them.
 * GetColorShadow converts to hue, luminance and saturation, moves the luminance and converts back;
 * DrawNC passes the client rectangle to DrawNCAround, which asks for one shade per border line.
 * The conversions use integers, adding half the divisor where they round.
 */
#include "qdGlobal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kScale = 360;
// A grey has no hue of its own; HlsToRgb ignores this value when the saturation is 0.
constexpr int kGreyHue = kScale * 2 / 3;

// One primary's value from the two luminance bounds and a hue.
int HueToValue(int p, int q, int h) {
  // Callers pass a hue shifted by at most 120, so one turn is enough.
  if (h < 0) h += kScale;
  if (h > kScale) h -= kScale;
  if (h < 60) return p + ((q - p) * h + 30) / 60;
  if (h < 180) return q;
  if (h < 240) return p + ((q - p) * (240 - h) + 30) / 60;
  return p;
}

// The rounding of the shading arithmetic: to the nearest integer, halves to
// even.
int RoundNearest(double Value) { return static_cast<int>(std::nearbyint(Value)); }

BYTE ToByte(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// A pen of one colour selected into a DC for one line, then deleted.
class ScopedPen {
 public:
  ScopedPen(HDC dc, COLORREF color) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, color)) { old_ = SelectObject(dc_, pen_); }
  ~ScopedPen() {
    // The old pen goes back first, since GDI does not delete a pen still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

void Line(HDC dc, TColor color, int x0, int y0, int x1, int y1) {
  ScopedPen pen(dc, ColorToRGB(color));
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

void RgbToHls(BYTE R, BYTE G, BYTE B, int& H, int& L, int& S) {
  const int max = std::max({R, G, B});
  const int min = std::min({R, G, B});
  const int sum = max + min;
  L = (sum * kScale + 255) / 510;
  if (max == min) {
    S = 0;
    H = kGreyHue;
    return;
  }
  const int d = max - min;
  // Neither divisor can be 0: max and min differ here, so sum lies between 1 and 509.
  S = L <= kScale / 2 ? (d * kScale + sum / 2) / sum : (d * kScale + (510 - sum) / 2) / (510 - sum);
  const int rd = ((max - R) * 60 + d / 2) / d;
  const int gd = ((max - G) * 60 + d / 2) / d;
  const int bd = ((max - B) * 60 + d / 2) / d;
  // For 255,128,0 the distances are rd 0, gd 30 and bd 60, which gives hue 30.
  if (R == max) H = bd - gd;
  else if (G == max) H = rd - bd + 120;
  else H = gd - rd + 240;
  if (H < 0) H += kScale;
  if (H > kScale) H -= kScale;
}

void HlsToRgb(int H, int L, int S, BYTE& R, BYTE& G, BYTE& B) {
  if (S == 0) {
    // Truncates: a grey of 64 comes back as 63.
    R = G = B = ToByte(L * 255 / kScale);
    return;
  }
  // Hue 30, luminance 180 and saturation 360 give m2 360 and m1 0, and from them 255,128,0 again.
  const int m2 = L <= kScale / 2 ? (L * (kScale + S) + 180) / kScale : L + S - (L * S + 180) / kScale;
  const int m1 = 2 * L - m2;
  R = ToByte((HueToValue(m1, m2, H + 120) * 255 + 180) / kScale);
  G = ToByte((HueToValue(m1, m2, H) * 255 + 180) / kScale);
  B = ToByte((HueToValue(m1, m2, H - 120) * 255 + 180) / kScale);
}

TColor GetColorShadow(TColor Color, int Offset, int Count, int Index) {
  const COLORREF rgb = ColorToRGB(Color);
  int h = 0, l = 0, s = 0;
  RgbToHls(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), h, l, s);
  if (Count > 0) {
    // The offset is cut before it is divided, so the steps stay even up to the limit: luminance
    // 340, offset 50 and Count 2 give 350 and 360.
    if (l + Offset > kScale) Offset = kScale - l;
    l += RoundNearest(static_cast<double>(Offset) / Count * Index);
  } else if (Count < 0) {
    if (l - Offset < 0) Offset = l;
    // Count is negative, so this subtracts: luminance 100, offset 50, Count -5 and Index 2 give
    // 80.
    l += RoundNearest(Index * (static_cast<double>(Offset) / Count));
  }
  // Only an Index beyond |Count| could leave the scale.
  l = std::clamp(l, 0, kScale);
  BYTE r = 0, g = 0, b = 0;
  HlsToRgb(h, l, s, r, g, b);
  return static_cast<TColor>(RGB(r, g, b));
}

void DrawNC(HWND Wnd, TColor Color, int Offset) {
  RECT client{};
  GetClientRect(Wnd, &client);
  DrawNCAround(Wnd, Color, Offset, client);
}

void DrawNCAround(HWND Wnd, TColor Color, int Offset, RECT client) {
  RECT window{};
  GetWindowRect(Wnd, &window);
  MapWindowPoints(nullptr, Wnd, reinterpret_cast<POINT*>(&window), 2);
  const int left = client.left - window.left;
  const int top = client.top - window.top;
  const int right = window.right - client.right;
  const int bottom = window.bottom - client.bottom;
  if (left <= 0 && top <= 0 && right <= 0 && bottom <= 0) return;
  // A window DC has its origin at the window's corner. With the client at 0,0, a window of
  // -2,-2,202,102 becomes 0,0,204,104.
  OffsetRect(&window, left, top);
  const int wl = window.left, wt = window.top, wr = window.right, wb = window.bottom;

  HDC dc = GetWindowDC(Wnd);
  if (!dc) return;
  // Line i + 1 of the gradient makes the innermost line the strongest. Each line is also shorter
  // than the one outside it, so the corners meet diagonally.
  for (int i = 0; i < left; ++i)
    Line(dc, GetColorShadow(Color, Offset, -left, i + 1), wl + i, wt + i, wl + i, wb - i - 1);
  for (int i = 0; i < top; ++i)
    Line(dc, GetColorShadow(Color, Offset, -top, i + 1), wl + i, wt + i, wr - i - 1, wt + i);
  for (int i = 0; i < right; ++i)
    Line(dc, GetColorShadow(Color, Offset, right, i + 1), wr - i - 1, wt + i, wr - i - 1, wb - i);
  for (int i = 0; i < bottom; ++i)
    Line(dc, GetColorShadow(Color, Offset, bottom, i + 1), wl + i, wb - i - 1, wr - i - 1, wb - i - 1);
  ReleaseDC(Wnd, dc);
}
