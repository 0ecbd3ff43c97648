#pragma once
// How the components place a single line of text in a rectangle.
#include <windows.h>

#include "vcl/ControlTypes.h"

// DrawText flags of one line placed by Alignment (horizontally) and Layout
// (vertically); Abbreviate ends a text that does not fit with an ellipsis.
UINT CaptionTextFlags(TAlignment Alignment, TTextLayout Layout, bool Abbreviate);
// DrawText flags of the horizontal placement alone (text of several lines).
UINT AlignmentTextFlags(TAlignment Alignment);
