#pragma once
// The texts and places of the display's axis labels, computed before any
// drawing so that they can be checked without fonts: the caller supplies the
// width of a text in its font.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AxisLabel {
  std::string text;
  int32_t x;  // left end of the text, window coordinates
};

using TextWidthFunction = std::function<int32_t(const char* text)>;

// Level labels from the top down: "%ddB" from 0 to the floor in 20 dB steps,
// or with a linear axis "%.4lf" from top to bottom.
std::vector<std::string> LevelLabelTexts(int32_t dbFloor, bool linear, float linearTop, float linearBottom);

// What the frequency axis shows.
struct FrequencyAxis {
  double minimum = 0, maximum = 0;  // Hz
  double offset = 0;                // added for the labels only
  double step = 0;                  // label only whole multiples; 0: the two ends
  int32_t divisions = 16;
  bool signedLabels = false;
  bool markersShown = false;  // markers exist and are listed in the read-out
  bool markersExist = false;
};

// Labels under a plot whose usable width starts at left.
std::vector<AxisLabel> FrequencyLabels(const FrequencyAxis& axis, int32_t left, int32_t usableWidth,
                                       const TextWidthFunction& textWidth);

// A time rounded toward zero to hundredths of a division.
double RoundToHundredthsOfDivision(double seconds, double timePerDivision);
