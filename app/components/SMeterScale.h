#pragma once
// The numbers of the S-meter's scale and readout, apart from any drawing:
// the S-unit table, microvolt levels and the readout texts.
#include "vcl/System.h"

namespace smeter {

// S1 .. S9 six dB apart, then S9 plus 10 .. 60 dB (dBm).
constexpr int kSUnitCount = 15;
extern const double kSUnitLevels[kSUnitCount];
extern const char* const kSUnitLabels[kSUnitCount];
// The first level above S9, where the scale's marks turn red.
constexpr double kS9Plus10 = -62;
// The S-unit marks move down by this much below 30 MHz.
constexpr double kUnder30MHzShift = 20;
// The microvolt marks of the scale.
constexpr double kMicrovoltMarks[] = {0.1, 1, 10, 100};

// Where P lies between Min (0) and Max (1); not limited to 0..1. A NaN
// counts as Min; an empty range puts everything at 0.
double Fraction(double P, double Min, double Max);
// The level (dBm) of an RMS voltage across 50 ohms; a peak-to-peak reading
// is divided by 2 * sqrt(2) first.
double MicrovoltLevel(double Microvolts, bool PeakToPeak);
// "S0" below S1, else "S" and the label of the highest table level below P.
AnsiString SUnitText(double Position);
// The voltage of a level in mV from 2 mV up, else in µV, one decimal.
AnsiString VoltageText(double Position, bool PeakToPeak);
// The readout: dBm, else S units, else the voltage; empty with none shown.
AnsiString ReadoutText(double Position, bool ShowDBM, bool ShowSUnits, bool ShowUV, bool ShowPP);

}  // namespace smeter
