// The runtime's notch: a biquad with its zeros on the unit circle at the
// notch frequency and its poles inside at a radius that gives the width.
#include "KQNotchFilter2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool Designed(const KQNotchFilter2* n) {
  return n->designed[0] == n->samplingRate && n->designed[1] == n->frequency && n->designed[2] == n->width;
}

bool Active(const KQNotchFilter2* n) {
  return n->samplingRate > 0.0f && n->frequency > 0.0f && n->frequency < n->samplingRate / 2 && n->width > 0.0f;
}

// Q = frequency / width; unity gain at 0 Hz and at half the rate.
void Design(KQNotchFilter2* n) {
  n->designed[0] = n->samplingRate;
  n->designed[1] = n->frequency;
  n->designed[2] = n->width;
  if (!Active(n)) return;
  const double w0 = 2.0 * std::numbers::pi * n->frequency / n->samplingRate;
  const double alpha = std::sin(w0) * n->width / (2.0 * n->frequency);
  const double a0 = 1.0 + alpha;
  n->b0 = n->b2 = 1.0 / a0;
  n->b1 = n->a1 = -2.0 * std::cos(w0) / a0;
  n->a2 = (1.0 - alpha) / a0;
}

}  // namespace

KQNotchFilter2* KQNotchFilter2_Construct(KQNotchFilter2* n) {
  if (!n) n = new KQNotchFilter2;
  *n = KQNotchFilter2{};
  n->samplingRate = 48000.0f;
  Design(n);
  return n;
}

void KQNotchFilter2_Destruct(KQNotchFilter2* n, int freeIt) {
  if (n && freeIt) delete n;
}

void KQNotchFilter2_Process16(KQNotchFilter2* n, int16_t* samples, uint32_t count) {
  if (!n || !samples) return;
  if (!Designed(n)) Design(n);
  if (!Active(n)) {
    n->x1 = n->x2 = n->y1 = n->y2 = 0.0;
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const double x = samples[i];
    double y = n->b0 * x + n->b1 * n->x1 + n->b2 * n->x2 - n->a1 * n->y1 - n->a2 * n->y2;
    if (std::abs(y) < 1e-20) y = 0.0;  // no denormal tail after silence
    n->x2 = n->x1;
    n->x1 = x;
    n->y2 = n->y1;
    n->y1 = y;
    samples[i] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
  }
}
