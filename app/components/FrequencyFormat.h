#pragma once
// The window-free core of the frequency entry field: the choice of the
// display unit, the texts shown while editing and while painting, the split
// into big and small digits, the reading of a typed number and the key
// filter. Frequencies are signed 64-bit numbers of hertz; kHz, MHz and GHz
// texts are formatted from the integer exactly (halves rounded away from
// zero), never through a double, so ties round the way the digits read.
#include <cstdint>

#include "vcl/System.h"

enum TFrequencyUnit { fuHz, fukHz, fuMHz, fuGHz, fuUndef };
// The resolution that a displayed number always shows.
enum TFixedPoint { fpNone, fp1Hz, fp10Hz, fp100Hz, fp1kHz };

// " Hz ", " kHz", " MHz", " GHz" and four blanks for fuUndef.
const AnsiString& FrequencyUnitSuffix(TFrequencyUnit Unit);

// The unit a value shows in: ShowUnit, or with fuUndef the first unit whose
// range (HzLimit times 1, 1000, 1,000,000) holds |Value|.
TFrequencyUnit ChooseFrequencyUnit(int64_t Value, TFrequencyUnit ShowUnit, int64_t HzLimit);

// What the user edits: every digit down to 1 Hz is kept.
AnsiString FrequencyEditText(int64_t Value, TFrequencyUnit Unit, TFixedPoint FixedPoint);
// What the field shows without the focus: rounded (truncated in Hz) to the
// FixedPoint resolution.
AnsiString FrequencyPaintText(int64_t Value, TFrequencyUnit Unit, TFixedPoint FixedPoint);

// Where the digit of 10^Power sits in a paint text of that unit: its index,
// below 0 for a leading digit the value does not have (-1 right before the
// text), the text's size or more for one finer than the text shows.
int DigitIndex(const AnsiString& PaintText, TFrequencyUnit Unit, int Power);

// A paint text split into the big digits and the trailing small ones.
struct TFrequencyDigits {
  AnsiString Big;
  AnsiString Small;
};
TFrequencyDigits SplitSmallDigits(const AnsiString& PaintText, TFixedPoint FixedPoint, TFixedPoint SmallFixedPoint);

// The typed number read in Unit (fuHz and fuUndef read hertz), rounded to
// the nearest hertz, halves to even; beyond the 64-bit range it saturates.
// False when the text is not a finite number.
bool ParseFrequency(const AnsiString& Text, TFrequencyUnit Unit, int64_t& Value);

// One unit finer (GHz to MHz, MHz to kHz, kHz to Hz); Hz and fuUndef stay.
TFrequencyUnit StepUnitDown(TFrequencyUnit Unit);

// The key filter of the field: the key that goes on to the edit (0 when
// dropped). Unless ReadOnly, ',' and '.' become the decimal separator and a
// unit letter (g, h, k, m in either case) is reported in UnitRequest (else
// fuUndef); the letter itself is dropped.
char FilterFrequencyKey(char Key, const AnsiString& Text, bool ReadOnly, TFrequencyUnit& UnitRequest);

// A frequency as text with the unit that suits its size, for labels:
// "1499 Hz", "14.2 MHz", "2 GHz".
AnsiString Freq2str(int64_t Hz);
