#pragma once
// The rules of the demodulator structure window that need no window: which
// probe points can be looked at in the panel's present state, how the two
// chosen points move to live ones, what each display is set to, the probe
// selection word, and the level and phase read-outs.
#include <cstdint>

namespace study {

constexpr int kProbeCount = 11;

struct ProbePoint {
  int32_t x, y;          // top-left of the 5 x 5 mark, relative to the diagram origin (4, 26)
  int32_t selectionBit;  // bit of the probe selection word; -1 for the IF input
};
extern const ProbePoint kProbes[kProbeCount];

// What decides which probe points carry a signal.
struct ProbeState {
  bool usbReceiver;  // the samples come over the USB stream
  bool isb;          // the demodulator runs ISB
  bool playDown, recordDown, ifDown;
  bool secondaryAudio;  // the secondary output carries audio
};

// Bit n set: probe point n is live.
uint32_t LiveProbeMask(const ProbeState& s);

// Moves A to the lowest live point when its own is not live, and B to the
// next live point above A (or to A itself) when its own is not live.
void SnapProbes(uint32_t mask, int32_t& probeA, int32_t& probeB);

// A display's sample rate and FFT length for a probe point.
double ProbeRate(int32_t probe);
uint32_t ProbeFftLength(int32_t probe);
// Samples a probe's display takes per frame: the FFT length the display ends
// up with (1536 rounds up to 2048 at the IF input).
uint32_t ProbeSampleCount(int32_t probe);

// The probe selection word of two points; the IF input adds nothing.
uint32_t SelectionWord(int32_t probeA, int32_t probeB);

// The FFT bin of a frequency, kept within the length / 2 bins.
uint32_t MarkerBin(uint32_t fftLength, double frequency, double rate);

// Level difference in dB of two powers: +100 without a reference, -100
// without a signal.
double LevelDifference(double p1, double p2);
// Phase of one bin in degrees (0 for an empty bin), and the difference of two
// folded into (-180, 180].
double BinPhase(double re, double im);
double PhaseDifference(double phase1, double phase2);

// The read-outs move a tenth of the way to each new value.
inline double Smooth(double present, double fresh) { return 0.9 * present + 0.1 * fresh; }

}  // namespace study
