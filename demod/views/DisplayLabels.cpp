/*
 * Turns axis settings into finished label texts and, for the frequency axis, their left ends in
 * window coordinates. The numbers pass through the toolkit's string formatting and come back as
 * std::string, so callers own plain copies. Nothing is drawn or kept between calls; the caller's
 * width function is the only link to a font.
 */
#include "DisplayLabels.h"

#include <cmath>

#include "FormatNumber.h"

namespace {

// Formats through the toolkit's formatting into a plain string.
template <typename Format>
std::string Formatted(Format&& format) {
  KQString text{};
  KQString_Construct(&text);
  format(&text);
  std::string result = text.text ? text.text : "";
  KQString_Destruct(&text, 0);
  return result;
}

std::string FrequencyText(double hertz, bool signedLabels) {
  return Formatted([&](KQString* t) { FormatFrequency(t, hertz, signedLabels ? 1 : 0, 0, 0); });
}

}  // namespace

std::vector<std::string> LevelLabelTexts(int32_t dbFloor, bool linear, float linearTop, float linearBottom) {
  // A floor of -80 gives n = 4 and five labels; a linear axis from 1 down to 0 then reads 1, 0.75,
  // 0.5, 0.25, 0.
  const int32_t n = -(dbFloor / 20);
  std::vector<std::string> labels;
  for (int32_t i = 0; i <= n; ++i) {
    if (linear) {
      const double v = static_cast<double>(n - i) * (linearTop - linearBottom) / n + linearBottom;
      labels.push_back(Formatted([&](KQString* t) { FormatNumber(t, "%.4lf", v); }));
    } else {
      labels.push_back(Formatted([&](KQString* t) { FormatNumber(t, "%ddB", -20 * i); }));
    }
  }
  return labels;
}

std::vector<AxisLabel> FrequencyLabels(const FrequencyAxis& axis, int32_t left, int32_t usableWidth,
                                       const TextWidthFunction& textWidth) {
  std::vector<AxisLabel> labels;
  const int32_t rightEnd = left + usableWidth - 2;
  if (axis.step == 0.0 || axis.markersShown) {
    // Only the two ends, and where zero lies between them a "0".
    const std::string low = FrequencyText(axis.minimum + axis.offset, axis.signedLabels);
    const std::string high = FrequencyText(axis.maximum + axis.offset, axis.signedLabels);
    labels.push_back({low, left + 2});
    labels.push_back({high, rightEnd - textWidth(high.c_str())});
    const double zero = -axis.offset;
    if (zero > axis.minimum && zero < axis.maximum && !axis.markersExist)
      labels.push_back({"0", (2 * left + usableWidth - textWidth("0")) / 2});
    return labels;
  }
  const int32_t divisions = axis.divisions < 1 ? 1 : axis.divisions;
  for (int32_t i = divisions; i >= 0; --i) {
    // Truncating to whole hertz first lets fmod compare exactly: 0 to 24000 Hz in 16 divisions
    // gives steps of 1500, and a label step of 3000 keeps every second one.
    const double f = std::trunc((axis.maximum - axis.minimum) * i / divisions + axis.offset + axis.minimum);
    if (std::fmod(f, axis.step) != 0.0) continue;
    const std::string text = f == 0.0 ? "0" : FrequencyText(f, axis.signedLabels);
    const int32_t width = textWidth(text.c_str());
    const int32_t centre = left + static_cast<int32_t>((static_cast<int64_t>(usableWidth - 1) * i) / divisions);
    int32_t x = centre - width / 2;
    if (x < left + 2) x = left + 2;
    // Tested last, so a text wider than the plot keeps to the right end.
    if (x + width >= rightEnd) x = rightEnd - width;
    labels.push_back({text, x});
  }
  return labels;
}

double RoundToHundredthsOfDivision(double seconds, double timePerDivision) {
  // With 0.01 s per division, -0.01234 s is 123.4 hundredths and becomes -0.0123 s.
  const double hundredths = std::trunc(std::fabs(seconds) * 100.0 / timePerDivision);
  return (seconds < 0 ? -hundredths : hundredths) * timePerDivision * 0.01;
}
