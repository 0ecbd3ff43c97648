#pragma once
// The window-free arithmetic of printing the spectrum scope plot: the
// strips the range is cut into, where they land on the pages and the colour
// of printed lines.
#include <cstdint>
#include <vector>

#include "vcl/Colors.h"

namespace freqgraphprint {

// Each RGB byte moved towards white (Factor > 0) or towards black (else) by
// |Factor| of its distance; -0.5 halves a colour.
TColor BlendColor(TColor Color, double Factor);

struct TStrip {
  int64_t Position;  // the view's left frequency
  int Page;          // 0-based
  int Y;             // top of the strip on its page
};

// The strips of a print: views from Start in steps of Length + Step while
// below Stop, each kept inside the range; a strip that does not fit below
// the previous one (Y + Height beyond the page) starts a new page. A strip
// at a page's top stays there even when it is taller than the page.
std::vector<TStrip> PrintStrips(int64_t Start, int64_t Stop, int64_t Length, int64_t Step, int PageHeight,
                                int StripHeight, int RowHeight);

}  // namespace freqgraphprint
