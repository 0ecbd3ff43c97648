/*
 * Computes FIR taps by sampling an ideal filter's impulse response around the middle of the row
 * and multiplying it by a Blackman window. DesignFir turns the cut-offs into fractions of the
 * rate, and Ideal builds each shape from low-pass responses. Low-pass and band-stop taps are
 * finally divided by their sum.
 */
#include "FirDesign.h"

#include <cmath>
#include <numbers>
#include <numeric>

#include "KQFIR.h"

namespace ovkrt {
namespace {

// Impulse response of an ideal low pass with cut-off f (a fraction of the
// sampling rate) at offset m from the centre.
double IdealLowPass(double f, double m) {
  // The limit at the centre, where the quotient below would be 0 / 0.
  if (m == 0.0) return 2.0 * f;
  return std::sin(2.0 * std::numbers::pi * f * m) / (std::numbers::pi * m);
}

double Blackman(uint32_t n, uint32_t taps) {
  // A single tap would make the divisor taps - 1 zero.
  if (taps == 1) return 1.0;
  const double x = 2.0 * std::numbers::pi * n / (taps - 1);
  return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
}

double Ideal(int32_t type, double low, double high, double m) {
  switch (type) {
    case KQFIR_LOW_PASS: return IdealLowPass(high, m);
    case KQFIR_HIGH_PASS: return IdealLowPass(0.5, m) - IdealLowPass(low, m);
    case KQFIR_BAND_PASS: return IdealLowPass(high, m) - IdealLowPass(low, m);
    case KQFIR_BAND_STOP: return IdealLowPass(low, m) + IdealLowPass(0.5, m) - IdealLowPass(high, m);
    default: return 0.0;
  }
}

}  // namespace

std::vector<double> DesignFir(int32_t type, double low, double high, double rate, uint32_t taps) {
  std::vector<double> h(taps, 0.0);
  if (rate <= 0.0 || taps == 0) return h;
  const double centre = (taps - 1) / 2.0;
  for (uint32_t n = 0; n < taps; ++n) h[n] = Ideal(type, low / rate, high / rate, n - centre) * Blackman(n, taps);
  if (type == KQFIR_LOW_PASS || type == KQFIR_BAND_STOP) {
    const double dc = std::accumulate(h.begin(), h.end(), 0.0);
    // A sum this close to zero is left unscaled.
    if (std::abs(dc) > 1e-12)
      for (double& v : h) v /= dc;
  }
  return h;
}

}  // namespace ovkrt
