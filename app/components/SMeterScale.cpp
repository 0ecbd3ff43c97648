/*
 * Maps levels in dBm to scale positions, S-unit labels and voltages, and back from microvolts to
 * dBm. The two voltage conversions are inverses across 50 ohms and share one peak-to-peak factor.
 */
#include "SMeterScale.h"

#include <cmath>
#include <numbers>

#include "vcl/SysUtils.h"

namespace smeter {

const double kSUnitLevels[kSUnitCount] = {-120, -114, -108, -102, -96, -90, -84, -78,
                                          -72,  -62,  -52,  -42,  -32, -22, -12};
const char* const kSUnitLabels[kSUnitCount] = {"1", "2",      "3",      "4",      "5",      "6",      "7",     "8",
                                               "9", "9+10dB", "9+20dB", "9+30dB", "9+40dB", "9+50dB", "9+60dB"};

namespace {
constexpr double kPeakToPeak = 2 * std::numbers::sqrt2;
}

double Fraction(double P, double Min, double Max) {
  if (std::isnan(P)) P = Min;
  if (!(Max != Min)) return 0;
  return (P - Min) / (Max - Min);
}

double MicrovoltLevel(double Microvolts, bool PeakToPeak) {
  const double u = PeakToPeak ? Microvolts / kPeakToPeak : Microvolts;
  // The power of u microvolts across 50 ohms, in mW.
  return 10 * std::log10(20e-12 * u * u);
}

AnsiString SUnitText(double Position) {
  if (Position < kSUnitLevels[0]) return "S0";
  int below = 0;
  // Counts the levels strictly below Position. At exactly -72 there are eight, so index 7 gives
  // "S8"; exactly -120 has none and still reads "S1".
  for (double level : kSUnitLevels) below += level < Position;
  return AnsiString("S") + kSUnitLabels[below > 0 ? below - 1 : 0];
}

AnsiString VoltageText(double Position, bool PeakToPeak) {
  // 10^(Position/10) is in milliwatts; 0.05 combines 50 ohms with the 0.001 to watts. 0 dBm gives
  // about 0.2236 V, shown as "223.6 mV".
  double volts = std::sqrt(std::pow(10.0, Position / 10) * 0.05);
  if (PeakToPeak) volts *= kPeakToPeak;
  // "µ" in the ANSI code page the texts are drawn in.
  if (volts >= 0.002) return FormatFloat("0.0", volts * 1000) + " mV";
  return FormatFloat("0.0", volts * 1e6) + " \xB5V";
}

AnsiString ReadoutText(double Position, bool ShowDBM, bool ShowSUnits, bool ShowUV, bool ShowPP) {
  if (ShowDBM) return FormatFloat("0", Position) + " dBm";
  if (ShowSUnits) return SUnitText(Position);
  if (ShowUV) return VoltageText(Position, ShowPP);
  return {};
}

}  // namespace smeter
