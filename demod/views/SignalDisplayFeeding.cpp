// Feeding samples: each feeder clears the traces, copies what fits and asks
// for a re-plot with new samples. Runs on the painting thread, without the
// window lock.
#include <cmath>
#include <cstring>

#include "SignalDisplay.h"

namespace {

template <typename T>
int32_t ReadInteger(const void* source, size_t i) {
  return static_cast<const T*>(source)[i];
}

// Float samples scaled to full scale, truncated toward zero and saturated:
// a value of 1.0 or more must not overflow the int32 store.
int32_t ScaledToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double FloatScale(int32_t sampleBits) { return std::ldexp(1.0, sampleBits - 1) - 1.0; }

// Float and double samples share one store; the scale travels with the data
// because the store loop takes a plain function.
template <typename T>
struct ScaledSource {
  const T* data;
  double scale;
  static int32_t Read(const void* p, size_t i) {
    const auto* src = static_cast<const ScaledSource*>(p);
    return ScaledToInt(src->data[i] * src->scale);
  }
};

}  // namespace

template <typename T>
void SignalDisplay::StoreScaled(const T* source, uint32_t count, uint32_t stride) {
  const ScaledSource<T> s{source, FloatScale(sampleBits)};
  StoreSamples(count, stride, &ScaledSource<T>::Read, &s);
}

void SignalDisplay::StoreSamples(uint32_t count, uint32_t stride, int32_t (*read)(const void*, size_t),
                                 const void* source) {
  if (stride == 0) stride = 1;  // a zero stride would divide by zero
  ClearSamples();
  const uint64_t limit = static_cast<uint64_t>(fftLength) * stride;
  if (count > limit) count = static_cast<uint32_t>(limit);
  const uint64_t values = static_cast<uint64_t>(count) * traceCount / stride;
  for (uint64_t i = 0; i < values; ++i) samples[i] = read(source, static_cast<size_t>(i * stride));
  RequestUpdate(SDR_REPLOT | SDR_NEWSAMPLES);
}

void SignalDisplay::SetSamples16(const int16_t* source, uint32_t count, uint32_t stride) {
  StoreSamples(count, stride, ReadInteger<int16_t>, source);
}

void SignalDisplay::SetSamples32(const int32_t* source, uint32_t count, uint32_t stride) {
  StoreSamples(count, stride, ReadInteger<int32_t>, source);
}

void SignalDisplay::SetSamplesFloat(const float* source, uint32_t count, uint32_t stride) {
  StoreScaled(source, count, stride);
}

void SignalDisplay::SetSamplesDouble(const double* source, uint32_t count, uint32_t stride) {
  StoreScaled(source, count, stride);
}

void SignalDisplay::SetSamples16Stereo(const int16_t* a, const int16_t* b, uint32_t count, uint32_t stride) {
  if (traceCount != 2) return;
  if (stride == 0) stride = 1;
  ClearSamples();
  const uint64_t limit = static_cast<uint64_t>(fftLength) * stride;
  if (count > limit) count = static_cast<uint32_t>(limit);
  const uint32_t pairs = count / stride;
  for (uint32_t i = 0; i < pairs; ++i) {
    samples[2 * static_cast<size_t>(i)] = a[static_cast<size_t>(i) * stride];
    samples[2 * static_cast<size_t>(i) + 1] = b[static_cast<size_t>(i) * stride];
  }
  RequestUpdate(SDR_REPLOT | SDR_NEWSAMPLES);
}
