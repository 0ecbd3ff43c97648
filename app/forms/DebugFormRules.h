#pragma once
// The service dialog's rules without a window: the controller's register
// names and where their labels sit, the EEPROM listing, the calibration
// record in its older layout and the reference-clock correction.
#include <cstdint>

#include <optional>
#include <vector>

#include "ovk7510api.h"
#include "vcl/System.h"
#include "vcl/Types.h"

inline constexpr int kPicRegisterCount = 64;
// Register 35 has no name.
extern const char PicRegisterNames[kPicRegisterCount][13];

namespace debugform {

// Name + ": " + the byte as two hexadecimal digits.
AnsiString RegisterText(int Index, uint8_t Value);
// Four columns of 16, with an extra 20 pixels after every fourth row.
TPoint RegisterPlace(int Index);

// The EEPROM image as the list shows it, one entry per line. The band and
// VCO lines stop at the ends of their tables whatever the counts say.
std::vector<AnsiString> EepromLines(const OV_K7_EEPROM& Image);

// What the dialog writes in the older calibration layout; the guard word is
// already in the record (InitCalibRecord).
struct OlderCalibration {
  uint16_t agcStart = 0;
  uint16_t agcMid = 0;
  uint16_t agcEnd = 0;
  int16_t dropLevel = 0;
  int16_t rxGain = 0;  // word 7
  uint16_t word8 = 0;
  uint32_t refClock = 0;
};
// The older layout has no struct of its own: words 1 to 4 at bytes 2 to 9,
// words 7 and 8 at bytes 10 to 13 and the clock at byte 14, where the
// current layout keeps words 5 to 8. The API library moves them itself.
void PutOlderLayout(OV_K7_CALIB& Record, const OlderCalibration& Values);

// The reference that would have made the measured error 0:
// Stored - Stored * Error / Test, truncated toward zero in 64 bits. None
// when the measurement cannot be one of the clock: a test frequency outside
// the receiver's Fmin..Fmax (0 among them; the receiver tuned elsewhere and
// the "error" is the distance to its edge), no stored reference, or a
// correction of more than 1 % where a real one is a few parts per million.
std::optional<int64_t> CorrectedReference(int64_t Stored, int64_t Error, int64_t Test, int64_t Fmin, int64_t Fmax);

}  // namespace debugform
