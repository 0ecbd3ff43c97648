#pragma once
// The marker label of the tool windows' spectrum displays: the level at
// marker 0 in dB over its frequency, in white, to the right of the marker
// or, above 6,500 Hz, to its left.
#include <cstdint>

#include "ovk751rt.h"

class SignalDisplay;

// A label hook body: draws for marker 0 (item kind 1) and answers 1; any
// other item answers 0 and the display draws its own label. The two texts
// are the caller's scratch strings.
int DrawMarkerLevelLabel(SignalDisplay* display, int kind, int32_t index, int x, int y, KQString* levelText,
                         KQString* frequencyText);
