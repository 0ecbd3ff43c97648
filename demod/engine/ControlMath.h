#pragma once
// The arithmetic behind the panel's controls and its IF display: how a
// dragged value snaps, where a zoom puts the display's range, and the text
// of the carrier frequency label. Pure functions, so they can be checked by
// table.
#include <cstdint>
#include <string>

namespace controlmath {

struct Snapped {
  double value;
  int32_t dragStep;
};
// The drag step for a value, and the value as a drag leaves it. Width edits
// (IF bandwidth, notch width) step by 10 up to 200 and leave values of 1 and
// below alone; the others step by 10 from -200 to 200.
Snapped SnapValue(double value, bool widthEdit, bool dragging);

// A new span of the IF display and where it lies, in Hz relative to the IF
// centre. direction -1 narrows by 2000 Hz (not below 4000), +1 widens (not
// above 20000), 0 keeps the span; the range is cut to steps of span / 20
// around the passband centre and kept within -10000 .. 10000.
struct ZoomRange {
  int32_t span, low, high;
  uint32_t fftLength;  // what the display is asked for, before its rounding
};
ZoomRange ZoomFor(int32_t span, int direction, int32_t centreOffset);

// The carrier frequency label: the first part, the finer digits shown in
// another colour (MHz form only) and the unit.
struct CarrierLabel {
  std::string first, fine, unit;
};
CarrierLabel CarrierLabelText(int64_t hertz, bool showKhz, char separator);

}  // namespace controlmath
