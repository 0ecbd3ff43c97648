/*
 * Computes a complex DFT by splitting the length into factors. The constructor prepares the
 * factors, one full turn of twiddles and a scratch row as long as the largest factor. Transform
 * then recurses through Stage, and Butterfly combines the parts on the way back. The scratch row
 * is shared, so one object must not run two transforms at once.
 */
#include "MixedRadixFft.h"

#include <algorithm>
#include <numbers>

namespace ovkrt {
namespace {

// Needs n of at least 1, as zero would divide forever. For 24 it gives 4, 2, 3.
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
  // Length 1 has no factors, so Stage would have nothing to read.
  if (length_ == 1) {
    out[0] = in[0];
    return;
  }
  Stage(out, in, 1, 0, length_);
}

// Decimation in time: transforms the radix sub-sequences of in (every
// stride-th value) into consecutive parts of out, then combines them.
void MixedRadixFft::Stage(std::complex<double>* out, const std::complex<double>* in, size_t stride, size_t factorIndex,
                          size_t n) {
  const size_t radix = factors_[factorIndex];
  const size_t m = n / radix;
  if (m == 1) {
    for (size_t q = 0; q < radix; ++q) out[q] = in[q * stride];
  } else {
    for (size_t q = 0; q < radix; ++q) Stage(out + q * m, in + q * stride, stride * radix, factorIndex + 1, m);
  }
  Butterfly(out, stride, radix, m);
}

// Here stride times the sub-length radix * m equals length_, so q * k * stride indexes the right
// twiddle in the one full-length table. The inputs go to scratch_ first because the outputs
// overwrite them.
void MixedRadixFft::Butterfly(std::complex<double>* out, size_t stride, size_t radix, size_t m) {
  const size_t rootStep = length_ / radix;  // twiddle index of e^(-2 pi i / radix)
  for (size_t k = 0; k < m; ++k) {
    for (size_t q = 0; q < radix; ++q) scratch_[q] = out[k + q * m] * twiddles_[(q * k * stride) % length_];
    for (size_t u = 0; u < radix; ++u) {
      std::complex<double> sum = scratch_[0];
      for (size_t q = 1; q < radix; ++q) sum += scratch_[q] * twiddles_[(u * q % radix) * rootStep];
      out[k + u * m] = sum;
    }
  }
}

}  // namespace ovkrt
