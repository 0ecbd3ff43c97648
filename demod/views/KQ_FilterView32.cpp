// The filter editor over 32-bit taps, with the search for quantised taps.
#include "KQ_FilterView.h"

#include <algorithm>
#include <cstdint>
#include <limits>

KQ_FilterView32::KQ_FilterView32(KQ_Window* parentWindow, int px, int py, int w, int h)
    : KQ_FilterView(parentWindow, px, py, w, h, 32) {}

void KQ_FilterView32::GetTaps16(int16_t* out) { design.GetTaps16(out); }
void KQ_FilterView32::GetTaps32(int32_t* out) { design.GetTaps32(out); }

void KQ_FilterView32::Process(int16_t* out, const int16_t* in, uint32_t count, uint32_t step) {
  ProcessBlock(&KQFIR3232_Process_16_16, out, in, count, step, false);
}

// Nudges each symmetric pair of taps by one step of the kept bits while that
// brings the drawn response closer to the ideal one.
void KQ_FilterView32::OptimizeQuantizedTaps() {
  KQFIR* fir = Fir();
  if (!fir || fir->tapBits != 32 || fir->tapsNum == 0) return;
  const int64_t q = int64_t{1} << (32 - coefficientBits);
  const uint32_t n = fir->tapsNum;
  const auto setPair = [&](uint32_t k, int64_t v) {
    const auto t = static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    fir->taps32[k] = t;
    fir->taps32[n - 1 - k] = t;
    RequestRecalc();
    return t;
  };
  float best = ResponseError();
  for (bool changed = true; changed;) {
    changed = false;
    for (uint32_t k = 0; k <= (n - 1) / 2; ++k) {
      const int32_t t = fir->taps32[k];
      const int32_t up = setPair(k, int64_t{t} + q);
      const float ePlus = ResponseError();
      const int32_t down = setPair(k, int64_t{t} - q);
      const float eMinus = ResponseError();
      int32_t chosen = t;
      if (ePlus < best && ePlus < eMinus) {
        chosen = up;
        best = ePlus;
      } else if (eMinus < best && eMinus < ePlus) {
        chosen = down;
        best = eMinus;
      }
      setPair(k, chosen);
      changed = changed || chosen != t;
    }
  }
}
