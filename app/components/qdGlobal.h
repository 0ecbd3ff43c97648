#pragma once
// Unit qdGlobal: the one shading model of every bevel and border of the
// components. Shades are computed in integer hue/luminance/saturation, each
// on a 0..360 scale; a grey has saturation 0 and the hue 240.
#include <windows.h>

#include "vcl/Colors.h"

void RgbToHls(BYTE R, BYTE G, BYTE B, int& H, int& L, int& S);
void HlsToRgb(int H, int L, int S, BYTE& R, BYTE& G, BYTE& B);

// The shade of Color for bevel line Index of a bevel |Count| lines wide:
// positive Count lightens, negative darkens, 0 keeps the luminance. Line
// |Count| reaches the full Offset (bounded at luminance 0 or 360).
TColor GetColorShadow(TColor Color, int Offset, int Count, int Index);

// Paints the whole non-client border of Wnd as a sunken gradient of Color:
// the innermost line darkest on the left and top, lightest on the right and
// bottom.
void DrawNC(HWND Wnd, TColor Color, int Offset);

// DrawNC around a client rectangle of the caller's choice (window client
// coordinates), for windows whose border is measured outside a part of the
// client area such as a scroll bar.
void DrawNCAround(HWND Wnd, TColor Color, int Offset, RECT Client);
