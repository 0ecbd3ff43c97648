#pragma once
// Test tones and their measurement for the runtime's signal tests.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace rttest {

inline std::vector<int16_t> Tone(size_t n, double hz, double rate, double amplitude, double phase = 0.0) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz / rate * i + phase)));
  return s;
}

// Amplitude of the component at hz in s[from..], by correlation with a sine
// and a cosine.
inline double AmplitudeAt(const std::vector<int16_t>& s, double hz, double rate, size_t from = 0) {
  double c = 0.0, q = 0.0;
  for (size_t i = from; i < s.size(); ++i) {
    const double w = 2 * std::numbers::pi * hz / rate * i;
    c += s[i] * std::cos(w);
    q += s[i] * std::sin(w);
  }
  return 2.0 * std::hypot(c, q) / static_cast<double>(s.size() - from);
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio + 1e-12); }

}  // namespace rttest
