/*
 * Computes the colours of printed lines and cuts a frequency range into strips laid out down
 * successive pages.
 */
#include "FreqGraphPrint.h"

#include <algorithm>
#include <cmath>

namespace freqgraphprint {

TColor BlendColor(TColor Color, double Factor) {
  const double f = std::fabs(Factor);
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = (Color >> shift) & 0xFF;
    // A Factor of 0 takes the darkening branch and changes nothing. At -0.5, 255 loses
    // trunc(127.5) = 127 and becomes 128; the clamp below holds the byte when |Factor| exceeds 1.
    const int v =
        Factor > 0 ? c + static_cast<int>(std::trunc((255 - c) * f)) : c - static_cast<int>(std::trunc(c * f));
    out |= std::clamp(v, 0, 255) << shift;
  }
  return out;
}

std::vector<TStrip> PrintStrips(int64_t Start, int64_t Stop, int64_t Length, int64_t Step, int PageHeight,
                                int StripHeight, int RowHeight) {
  std::vector<TStrip> strips;
  if (Length <= 0 || Step <= 0 || Stop <= Start) return strips;
  int page = 0, y = 0;
  for (int64_t pos = Start; pos < Stop; pos += Length + Step) {
    // With PageHeight 100, StripHeight 40 and RowHeight 5, strips land at y 0 and 50; the third
    // would end at 140, so it opens page 1.
    if (y > 0 && PageHeight < y + StripHeight) {
      ++page;
      y = 0;
    }
    // The scroll bar keeps the view inside the range.
    strips.push_back({std::max(Start, std::min(pos, Stop - Length)), page, y});
    y += 2 * RowHeight + StripHeight;
    if (Stop - pos <= Length + Step) break;  // no overflow past the end
  }
  return strips;
}

}  // namespace freqgraphprint
