// Colour arithmetic on 0x00BBGGRR values, channel by channel, in integers:
// the toolkit's drawings pick weights whose results are exact.
#include <algorithm>

#include "ovk751rt.h"

namespace {

int32_t Channel(uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }

template <typename F>
uint32_t PerChannel(F f) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= static_cast<uint32_t>(std::clamp<int64_t>(f(shift), 0, 255)) << shift;
  return out;
}

}  // namespace

uint32_t ColorPonderate(uint32_t c, int32_t w, int32_t t) {
  if (t == 0) return c & 0xFFFFFF;
  return PerChannel([&](int shift) { return int64_t{Channel(c, shift)} * w / t; });
}

uint32_t ColorInterpolate(uint32_t a, uint32_t b, int32_t n, int32_t i) {
  if (n == 0) return a;
  if (n < 0) {
    n = -n;
    i = -i;
  }
  i = std::clamp(i, 0, n);
  return PerChannel([&](int shift) {
    const int64_t from = Channel(a, shift);
    return from + (Channel(b, shift) - from) * i / n;
  });
}
