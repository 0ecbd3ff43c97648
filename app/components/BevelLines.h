#pragma once
// The bevel of panels and buttons: n one-pixel frames inside a rectangle,
// outermost first. Each frame is two polylines: left and top in one colour,
// bottom and right in the other; the top-right and bottom-left corners
// belong to the left/top line.
#include <functional>

#include "vcl/Canvas.h"

using TBevelShade = std::function<TColor(int Line)>;

void DrawBevelLines(TCanvas* Canvas, const TRect& R, int Lines, const TBevelShade& LeftTop,
                    const TBevelShade& BottomRight);

// A gradient bevel in shades of Base. Raised: light on the left and top,
// the outermost line strongest. Sunken: dark on the left and top, the
// innermost line strongest.
void DrawGradientBevel(TCanvas* Canvas, const TRect& R, int Lines, TColor Base, int Offset, bool Sunken);
