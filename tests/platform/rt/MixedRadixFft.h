#pragma once
// A complex FFT of any length: Cooley-Tukey over the length's prime factors
// (4 and 2 first), with a plain DFT butterfly for factors above 5.
#include <complex>
#include <cstddef>
#include <vector>

namespace ovkrt {

class MixedRadixFft {
 public:
  explicit MixedRadixFft(size_t length);
  size_t length() const { return length_; }
  // out[k] = sum in[n] e^(-2 pi i n k / length); in and out must not overlap.
  void Transform(const std::complex<double>* in, std::complex<double>* out);

 private:
  void Stage(std::complex<double>* out, const std::complex<double>* in, size_t stride, size_t factorIndex, size_t n);
  void Butterfly(std::complex<double>* out, size_t stride, size_t radix, size_t m);

  size_t length_;
  std::vector<size_t> factors_;
  std::vector<std::complex<double>> twiddles_;  // e^(-2 pi i j / length)
  std::vector<std::complex<double>> scratch_;
};

}  // namespace ovkrt
