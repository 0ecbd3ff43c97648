/*
 * Works from the arguments alone: dragged values and the display's lower limit are cut to steps by
 * division truncating toward zero, and the carrier text is split by integer quotient and
 * remainder.
 */
#include "ControlMath.h"

#include <cmath>
#include <cstdio>

namespace controlmath {

Snapped SnapValue(double value, bool widthEdit, bool dragging) {
  const bool fine = widthEdit ? value <= 200 : (value >= -200 && value <= 200);
  const int32_t step = fine ? 10 : 100;
  if (!dragging) return {value, step};
  // Cutting to hundreds would put a drag from 200 to 210 back at 200 and hold it there, so the gap
  // is jumped.
  if (value > 200 && value < 300) return {300, step};
  if (widthEdit && value <= 1) return {value, step};
  return {std::trunc(value / step) * step, step};
}

ZoomRange ZoomFor(int32_t span, int direction, int32_t centreOffset) {
  if (direction < 0 && span - 2000 >= 4000) span -= 2000;
  if (direction > 0 && span + 2000 <= 20000) span += 2000;
  if (span < 20) span = 20;  // a display with no range still gets a step
  const int32_t step = span / 20;
  // With span 4000 and offset 1500 the step is 200: -500 / 200 truncates to -2, giving -400 to
  // 3600.
  int32_t low = ((centreOffset - span / 2) / step) * step;
  int32_t high = low + span;
  while (low < -10000) low += step, high += step;
  while (high > 10000) low -= step, high -= step;
  // Spans above 7812 take the floor of 1536.
  const uint32_t fft = static_cast<uint32_t>(12000000 / span);
  return {span, low, high, fft < 1536 ? 1536u : fft};
}

namespace {
std::string Printed(const char* format, long long a) {
  char text[32];
  std::snprintf(text, sizeof text, format, a);
  return text;
}
std::string Fraction(char separator, long long digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%03lld", separator, digits);
  return text;
}
}  // namespace

CarrierLabel CarrierLabelText(int64_t hertz, bool showKhz, char separator) {
  CarrierLabel label;
  if (hertz < 3000001 && showKhz) {
    label.first = Printed("%lld", hertz / 1000);
    if (hertz % 1000 != 0) label.first += Fraction(separator, hertz % 1000);
    label.unit = " kHz";
    return label;
  }
  const int64_t r = hertz % 1000000;
  label.first = Printed("%lld", hertz / 1000000);
  // Inner zeros stay: 7000050 Hz gives 7, the separator and 000 here, then 050 in fine.
  if (r != 0) label.first += Fraction(separator, r / 1000);
  if (r % 1000 != 0) label.fine = Printed("%03lld", r % 1000);
  label.unit = " MHz";
  return label;
}

}  // namespace controlmath
