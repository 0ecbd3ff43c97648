/*
 * Works out which probe points are live, moves the two chosen points onto live ones, and derives
 * rates, FFT lengths, marker bins and level and phase differences. Bit n of the live mask, the
 * probe numbers that SnapProbes adjusts and the index into kProbes all mean the same point. The
 * functions keep no state between calls.
 */
#include "StudyRules.h"

#include <cmath>
#include <initializer_list>

namespace study {

// Points 5 and 7 share selection bit 4, and points 6 and 8 share bit 5, so a selection bit does
// not identify one point.
const ProbePoint kProbes[kProbeCount] = {
    {42, 82, -1}, {197, 16, 0},  {197, 155, 1}, {300, 16, 2}, {300, 155, 3}, {510, 84, 4},
    {570, 84, 5}, {510, 154, 4}, {570, 154, 5}, {510, 16, 6}, {570, 16, 7},
};

uint32_t LiveProbeMask(const ProbeState& s) {
  struct Masks {
    uint32_t plain, isb;
  };
  // Read as sets of points, 127 is 0 to 6, and 1943 is 0, 1, 2, 4 and 7 to 10.
  Masks m{127, 1943};
  if (s.usbReceiver) {
    if (s.playDown) m = {65, 1281};
  } else if (s.recordDown && !s.ifDown) {
    m = {33, 641};
  } else if (s.secondaryAudio) {
    m = {33, 641};
  } else if (s.playDown && !s.ifDown) {
    m = {16, 320};
  }
  return s.isb ? m.isb : m.plain;
}

void SnapProbes(uint32_t mask, int32_t& probeA, int32_t& probeB) {
  if (!mask) return;
  auto live = [mask](int32_t n) { return n >= 0 && n < kProbeCount && (mask >> n & 1u); };
  if (!live(probeA)) {
    for (int32_t n = 0; n < kProbeCount; ++n)
      if (live(n)) {
        probeA = n;
        break;
      }
  }
  // B comes after A because its search starts from A's settled place. With mask 33, A = 3 and B =
  // 4 move to 0 and 5.
  if (!live(probeB)) {
    probeB = probeA;
    for (int32_t n = probeA + 1; n < kProbeCount; ++n)
      if (live(n)) {
        probeB = n;
        break;
      }
  }
}

double ProbeRate(int32_t probe) { return probe == 0 ? 48000.0 : 16000.0; }

uint32_t ProbeFftLength(int32_t probe) {
  const auto rate = static_cast<uint32_t>(ProbeRate(probe));
  // Multiplying before dividing keeps this exact: 48000 gives 1536 and 16000 gives 512.
  return 2 * (rate * 768 / 48000);
}

uint32_t ProbeSampleCount(int32_t probe) {
  uint32_t n = 1;
  while (n < ProbeFftLength(probe)) n <<= 1;
  return n;
}

uint32_t SelectionWord(int32_t probeA, int32_t probeB) {
  uint32_t s = 0;
  // Point 0 must stay out, since its bit of -1 is no valid shift count.
  for (int32_t p : {probeA, probeB})
    if (p > 0 && p < kProbeCount) s |= 1u << kProbes[p].selectionBit;
  return s;
}

uint32_t MarkerBin(uint32_t fftLength, double frequency, double rate) {
  if (fftLength < 2 || rate <= 0) return 0;
  const double k = std::trunc(fftLength * frequency / rate);
  const double top = fftLength / 2 - 1;
  return static_cast<uint32_t>(k < 0 ? 0 : k > top ? top : k);
}

double LevelDifference(double p1, double p2) {
  // The reference is tested first, so two zero powers read +100.
  if (p2 == 0) return 100.0;
  if (p1 == 0) return -100.0;
  return 10.0 * std::log10(p1 / p2);
}

double BinPhase(double re, double im) {
  if (re == 0 && im == 0) return 0.0;
  return std::atan2(im, re) * 57.29577951308232;
}

double PhaseDifference(double phase1, double phase2) {
  double d = phase1 - phase2;
  // One turn is enough for phases within -180 to 180: 170 minus -170 is 340 and folds to -20.
  if (d <= -180) d += 360;
  else if (d > 180) d -= 360;
  return d;
}

}  // namespace study
