// Logarithms and the exponential for the plug-in's scales: every input gives a
// finite result without a floating-point trap, since callers feed them
// measured powers that may be 0.
#include <cfloat>
#include <cmath>

#include "ovk751rt.h"

int32_t Log10_F80_I32(long double x) {
  if (!(x > 0.0L) || !std::isfinite(x)) return 0;
  auto k = static_cast<int32_t>(std::floor(std::log10(x)));
  // log10 may land just beside a power of ten; settle on the exact side.
  if (std::pow(10.0L, static_cast<long double>(k + 1)) <= x) ++k;
  else if (std::pow(10.0L, static_cast<long double>(k)) > x) --k;
  return k;
}

float Log10_F32_Fxx(float x) {
  if (std::isnan(x) || x <= 0.0f) return std::log10(FLT_TRUE_MIN);
  if (std::isinf(x)) return std::log10(FLT_MAX);
  return std::log10(x);
}

float Exp_Float(float x) {
  if (std::isnan(x)) return 0.0f;
  if (x >= std::log(FLT_MAX)) return FLT_MAX;
  return std::exp(x);
}
