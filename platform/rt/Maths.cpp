// Logarithms and the exponential for the plug-in's scales: every input gives a
// finite result without a floating-point trap, since callers feed them
// measured powers that may be 0.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ovk751rt.h"

int32_t Log10_F80_I32(long double x) {
  if (!(x > 0.0L) || !std::isfinite(x)) return 0;
  auto k = static_cast<int32_t>(std::floor(std::log10(x)));
  // log10 may land just beside a power of ten; settle on the exact side.
  if (std::pow(10.0L, static_cast<long double>(k + 1)) <= x) ++k;
  else if (std::pow(10.0L, static_cast<long double>(k)) > x) --k;
  return k;
}

// The displays take this for every bin of every spectrum they draw: it works
// from the exponent and an odd series in the mantissa, in double precision,
// at a fraction of the library call's cost. The float it gives is the
// correctly rounded logarithm for all but about one normal input in a
// billion, which it misses by one unit in the last place.
float Log10_F32_Fxx(float x) {
  if (std::isnan(x) || x <= 0.0f) return std::log10(FLT_TRUE_MIN);
  if (std::isinf(x)) return std::log10(FLT_MAX);
  if (x < FLT_MIN) return std::log10(x);  // subnormal: no exponent to split off
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
  const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
  float mantissa;
  std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
  // m in [sqrt(1/2), sqrt(2)): ln m = 2 atanh s with s = (m - 1) / (m + 1),
  // |s| < 0.172, so eight terms of the series leave no error a float sees.
  double m = mantissa;
  if (m > 1.41421356237309504880) {
    m *= 0.5;
    ++exponent;
  }
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  const double series =
      1.0 +
      s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13 + s2 / 15))))));
  const double ln = 2.0 * s * series + exponent * 0.69314718055994530942;
  return static_cast<float>(ln * 0.43429448190325182765);
}

float Exp_Float(float x) {
  if (std::isnan(x)) return 0.0f;
  if (x >= std::log(FLT_MAX)) return FLT_MAX;
  return std::exp(x);
}
