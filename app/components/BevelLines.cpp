/*
 * Draws shaded bevels as nested one-pixel frames. DrawGradientBevel wraps Base and Offset in two
 * shade callbacks, which DrawBevelLines asks for a colour once per frame.
 */
#include "BevelLines.h"

#include "qdGlobal.h"

void DrawBevelLines(TCanvas* Canvas, const TRect& R, int Lines, const TBevelShade& LeftTop,
                    const TBevelShade& BottomRight) {
  TPen* pen = Canvas->Pen();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  for (int i = 0; i < Lines; ++i) {
    pen->SetColor(LeftTop(i));
    Canvas->Polyline(
        {TPoint(R.left + i, R.bottom - i - 1), TPoint(R.left + i, R.top + i), TPoint(R.right - i, R.top + i)});
    pen->SetColor(BottomRight(i));
    // A polyline leaves out its last point, so this one stops a pixel below the top-right corner
    // and keeps the left/top colour there.
    Canvas->Polyline({TPoint(R.left + i + 1, R.bottom - i - 1), TPoint(R.right - i - 1, R.bottom - i - 1),
                      TPoint(R.right - i - 1, R.top + i)});
  }
}

void DrawGradientBevel(TCanvas* Canvas, const TRect& R, int Lines, TColor Base, int Offset, bool Sunken) {
  const int n = Lines;
  if (Sunken) {
    DrawBevelLines(
        Canvas, R, n, [&](int i) { return GetColorShadow(Base, Offset, -n, i + 1); },
        [&](int i) { return GetColorShadow(Base, Offset, n, i + 1); });
  } else {
    // Counts down where sunken counts up: three lines take steps 3, 2, 1 inwards.
    DrawBevelLines(
        Canvas, R, n, [&](int i) { return GetColorShadow(Base, Offset, n, n - i); },
        [&](int i) { return GetColorShadow(Base, Offset, -n, n - i); });
  }
}
