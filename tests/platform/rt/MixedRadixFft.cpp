#include "MixedRadixFft.h"

#include <algorithm>
#include <numbers>

namespace ovkrt {
namespace {

std::vector<size_t> Factorise(size_t n) {
  std::vector<size_t> factors;
  for (size_t p : {4u, 2u, 3u, 5u})
    while (n % p == 0) {
      factors.push_back(p);
      n /= p;
    }
  for (size_t p = 7; p * p <= n; p += 2)
    while (n % p == 0) {
      factors.push_back(p);
      n /= p;
    }
  if (n > 1) factors.push_back(n);
  return factors;
}

}  // namespace

MixedRadixFft::MixedRadixFft(size_t length) : length_(length), factors_(Factorise(length)) {
  twiddles_.resize(length_);
  for (size_t j = 0; j < length_; ++j)
    twiddles_[j] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(length_));
  size_t largest = 1;
  for (size_t f : factors_) largest = std::max(largest, f);
  scratch_.resize(largest);
}

void MixedRadixFft::Transform(const std::complex<double>* in, std::complex<double>* out) {
  if (length_ == 1) {
    out[0] = in[0];
    return;
  }
  Stage(out, in, 1, 0, length_);
}

// Decimation in time: transforms the radix sub-sequences of in (every
// stride-th value) into consecutive parts of out, then combines them.
void MixedRadixFft::Stage(std::complex<double>* out, const std::complex<double>* in, size_t stride,
                          size_t factorIndex, size_t n) {
  const size_t radix = factors_[factorIndex];
  const size_t m = n / radix;
  if (m == 1) {
    for (size_t q = 0; q < radix; ++q) out[q] = in[q * stride];
  } else {
    for (size_t q = 0; q < radix; ++q) Stage(out + q * m, in + q * stride, stride * radix, factorIndex + 1, m);
  }
  Butterfly(out, stride, radix, m);
}

// Plain products: std::complex's operator* goes through the library's
// NaN-and-infinity recovery, several times slower than these four products.
inline std::complex<double> Mul(std::complex<double> a, std::complex<double> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// -i z
inline std::complex<double> MinusI(std::complex<double> z) { return {z.imag(), -z.real()}; }

void MixedRadixFft::Butterfly(std::complex<double>* out, size_t stride, size_t radix, size_t m) {
  // Twiddle indices q k stride stay below radix m stride = length.
  std::complex<double>* s = scratch_.data();
  for (size_t k = 0; k < m; ++k) {
    s[0] = out[k];
    for (size_t q = 1; q < radix; ++q) s[q] = Mul(out[k + q * m], twiddles_[q * k * stride]);
    switch (radix) {
      case 2:
        out[k] = s[0] + s[1];
        out[k + m] = s[0] - s[1];
        break;
      case 3: {
        constexpr double kHalfRoot3 = 0.86602540378443864676;
        const std::complex<double> t = s[1] + s[2], d = MinusI(s[1] - s[2]) * kHalfRoot3;
        const std::complex<double> c = s[0] - 0.5 * t;
        out[k] = s[0] + t;
        out[k + m] = c + d;
        out[k + 2 * m] = c - d;
        break;
      }
      case 4: {
        const std::complex<double> a = s[0] + s[2], b = s[0] - s[2], c = s[1] + s[3], d = MinusI(s[1] - s[3]);
        out[k] = a + c;
        out[k + m] = b + d;
        out[k + 2 * m] = a - c;
        out[k + 3 * m] = b - d;
        break;
      }
      default: {
        const size_t rootStep = length_ / radix;  // twiddle index of e^(-2 pi i / radix)
        for (size_t u = 0; u < radix; ++u) {
          std::complex<double> sum = s[0];
          for (size_t q = 1; q < radix; ++q) sum += Mul(s[q], twiddles_[(u * q % radix) * rootStep]);
          out[k + u * m] = sum;
        }
      }
    }
  }
}

}  // namespace ovkrt
