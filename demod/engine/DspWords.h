#pragma once
// The words the panel writes to the demodulator program, computed from the
// values the user sets. Pure functions: the panel's handlers decide when a
// word is written, these decide what it is.
#include <cstdint>

namespace dspwords {

// What decides the control word besides the probe selection.
struct ControlInputs {
  bool playing;       // the play button is down
  bool ifPlayback;    // ... and the IF button too
  bool generator;     // the test window's hidden generator feeds the IF
  bool filterUpdate;  // restart once after the input changed
  bool unsynced;      // the stream is not synchronised (always on PCI)
  bool scanning;      // the host scans
};

// The probe selection with bits 10 to 15 cleared and a lone probe bit or an
// empty selection widened to its pair.
uint32_t NormaliseSelection(uint32_t selection);
// The whole control word for a selection.
uint32_t ControlWord(uint32_t selection, const ControlInputs& in);

// AGC maximum gain for a reference level in dB: 32767 x 10^(dB / 10),
// 0x7FFF where that does not fit a signed word.
uint16_t AgcMaxGain(double referenceDb);
// AGC attack or decay coefficient for a time constant (at least 1 ms).
int32_t AgcTimeCoefficient(double seconds);
// The 32-bit tone frequency word of a frequency in Hz.
int32_t ToneFrequencyWord(int32_t hertz);
// The IF shift word of a point of the 48 kHz IF in Hz.
int16_t IfShiftWord(int32_t point);
// The passband offset word of an offset in Hz.
int16_t PassbandWord(int32_t offset);
// The noise blanker word: the threshold in percent, or 0x7FFF when off.
uint16_t BlankerWord(bool on, double thresholdPercent);
// The notch coefficients b0, b2, b1, a2, a1 as ten words (low word first);
// pass-through when off.
void NotchWords(bool on, double frequency, double width, uint16_t out[10]);
// The volume word: knob level times 16 with the software AGC, else times the
// mode's audio gain; 0 when silenced; halved for audio playback in AM modes.
int32_t VolumeWord(int32_t level, bool silenced, bool sagcGain, int32_t audioGain, bool halve);

}  // namespace dspwords
