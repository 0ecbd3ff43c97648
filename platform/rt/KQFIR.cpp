// The runtime's FIR filter objects: their settings and their taps.
#include "KQFIR.h"

#include <algorithm>
#include <cmath>

#include "FirDesign.h"

namespace {

int16_t ToQ15(double v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 32767.0 / 32768.0) * 32768.0));
}

void Redesign(KQFIR* fir) {
  if (fir->firType == KQFIR_NONE) return;
  const auto h = ovkrt::DesignFir(fir->firType, fir->cutOffLow, fir->cutOffHigh, fir->samplingRate, fir->tapsNum);
  for (uint32_t n = 0; n < fir->tapsNum; ++n) fir->taps16[n] = ToQ15(h[n]);
}

float ClampCutOff(const KQFIR* fir, float hz) {
  if (!(hz > 0.0f)) return 0.0f;
  return std::min(hz, fir->samplingRate / 2.0f);
}

}  // namespace

KQFIR* KQFIR1616_Construct(KQFIR* fir) {
  if (!fir) fir = new KQFIR;
  *fir = KQFIR{};
  fir->samplingRate = 48000.0f;
  fir->tapsNum = 256;
  fir->bufferSize = 1;
  fir->tapBits = 16;
  fir->taps16 = new int16_t[fir->tapsNum]();
  return fir;
}

void KQFIR_Destruct(KQFIR* fir, int freeIt) {
  if (!fir) return;
  delete[] fir->taps16;
  *fir = KQFIR{};
  if (freeIt) delete fir;
}

void KQFIR_BufferSize(KQFIR* fir, uint32_t samples) {
  if (fir) fir->bufferSize = std::max<uint32_t>(samples, 1);
}

void KQFIR_FIRType(KQFIR* fir, int32_t type) {
  if (!fir || type < KQFIR_NONE || type > KQFIR_BAND_STOP) return;
  fir->firType = type;
  Redesign(fir);
}

void KQFIR_SamplingRate(KQFIR* fir, float hz) {
  if (!fir || !(hz > 0.0f)) return;
  fir->samplingRate = hz;
  fir->cutOffLow = ClampCutOff(fir, fir->cutOffLow);
  fir->cutOffHigh = ClampCutOff(fir, fir->cutOffHigh);
  Redesign(fir);
}

void KQFIR_TapsNum(KQFIR* fir, uint32_t taps) {
  if (!fir) return;
  taps = std::max<uint32_t>(taps, 1);
  if (taps != fir->tapsNum) {
    auto* fresh = new int16_t[taps]();
    std::copy_n(fir->taps16, std::min(taps, fir->tapsNum), fresh);
    delete[] fir->taps16;
    fir->taps16 = fresh;
    fir->tapsNum = taps;
  }
  Redesign(fir);
}

void KQFIR_CutOffLow(KQFIR* fir, float hz) {
  if (!fir) return;
  fir->cutOffLow = ClampCutOff(fir, hz);
  Redesign(fir);
}

void KQFIR_CutOffHigh(KQFIR* fir, float hz) {
  if (!fir) return;
  fir->cutOffHigh = ClampCutOff(fir, hz);
  Redesign(fir);
}

void KQFIR_LoadTaps(KQFIR* fir, const float* taps) {
  if (!fir || !taps) return;
  for (uint32_t n = 0; n < fir->tapsNum; ++n) fir->taps16[n] = ToQ15(taps[n]);
}
