/*
 * Turns raw receiver data into text and coordinates, and works out two kinds of calibration value,
 * with no window or device involved. The functions share no changing state: each works from its
 * arguments and the constant name table, so calls may come in any order. The EEPROM image and the
 * calibration record are both handled as bytes at fixed offsets, because their layout matters and
 * not their alignment. The caller has to keep register numbers in range.
 */
#include "DebugFormRules.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "ScanDialogParts.h"
#include "vcl/SysUtils.h"

// The position in the table is the register number, so entries must not be reordered or dropped. A
// row of 13 bytes holds at most 12 characters and the terminating zero.
const char PicRegisterNames[kPicRegisterCount][13] = {
    "VERSION",    "FIRMWARE", "FEATURES1",   "FEATURES2",  "STATUS",   "PWR_CTL",  "INT_MSK",  "INT_REQ",
    "PLL_STATUS", "EE_ADR",   "EE_DAT",      "EXECUTE",    "EXECUTE2", "TIMER",    "HWCHG",    "HWCHG2",
    "RSSI1_LO",   "RSSI1_HI", "RSSI2_LO",    "RSSI2_HI",   "ADC3_LO",  "ADC3_HI",  "ADC4_LO",  "ADC4_HI",
    "ADC5_LO",    "ADC5_HI",  "FMW_CONTROL", "FMW_STATUS", "AUD_SRC",  "AUD_L",    "AUD_R",    "I2C_ERROR",
    "RF1_BAND",   "RF2_BAND", "BP_CLKSEL",   "",           "RF2_PLL1", "RF2_PLL2", "RF2_PLL3", "RF2_PLL4",
    "IF1_DAC1",   "IF1_DAC2", "IF1_DAC3",    "IF1_DAC4",   "IF1_DAC5", "IF1_DAC6", "IF1_DAC7", "IF1_DAC8",
    "PLL_PLL1",   "PLL_PLL2", "PLL_PLL3",    "PLL_PLL4",   "PLL_DDS1", "PLL_DDS2", "PLL_DDS3", "PLL_DDS4",
    "IF2_PLL1",   "IF2_PLL2", "IF2_PLL3",    "IF2_PLL4",   "IF2_DDS1", "IF2_DDS2", "IF2_DDS3", "IF2_DDS4"};

namespace debugform {

namespace {

// Widening to long long first keeps a large uint32_t positive: 4000000000 is printed as that and
// not as a negative number.
AnsiString Num(long long Value) { return IntToStr(Value); }

// "Prefix" + i + ": " + entry i of the table of T at Offset, for each i
// below Count. The image is packed: its tables are read byte-wise.
template <class T>
void IndexedLines(std::vector<AnsiString>& Lines, const char* Prefix, const OV_K7_EEPROM& E, size_t Offset, int Count) {
  // The offset counts bytes, so it has to be added to a byte pointer; memcpy then reads each entry
  // without needing it aligned.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&E) + Offset;
  for (int i = 0; i < Count; ++i) {
    T value;
    std::memcpy(&value, bytes + i * sizeof value, sizeof value);
    Lines.push_back(Prefix + Num(i) + ": " + Num(value));
  }
}

}  // namespace

AnsiString RegisterText(int Index, uint8_t Value) {
  // Index is not checked and must be 0 to 63. For the nameless register 35 the text starts with
  // the colon.
  return AnsiString(PicRegisterNames[Index]) + ": " + IntToHex(Value, 2);
}

// The divisions drop their remainders. Index 21 is row 5 of column 1: x = 1 * 120 + 10 = 130, y =
// 5 * 20 + 1 * 20 + 10 = 130.
TPoint RegisterPlace(int Index) {
  const int row = Index % 16;
  return TPoint(Index / 16 * 120 + 10, row * 20 + row / 4 * 20 + 10);
}

std::vector<AnsiString> EepromLines(const OV_K7_EEPROM& E) {
  constexpr int kBands = sizeof E.bands / sizeof E.bands[0];
  constexpr int kVcos = sizeof E.vcos / sizeof E.vcos[0];
  std::vector<AnsiString> l;
  l.push_back("Radio description: " + scandlg::FixedText(E.description, sizeof E.description));
  l.push_back("Table layout version: " + Num(E.layoutVersion));
  // One line more than the count says, as the receiver's maker lists them.
  l.push_back("NumBands: " + Num(E.bandCount));
  // The smaller value wins, so a count of kBands - 1 or more lists the whole table and reads
  // nothing behind it.
  IndexedLines<uint32_t>(l, "   Band #", E, offsetof(OV_K7_EEPROM, bands), std::min(E.bandCount + 1, kBands));
  l.push_back("NumVCO: " + Num(E.vcoCount));
  IndexedLines<uint32_t>(l, "   VCO #", E, offsetof(OV_K7_EEPROM, vcos), std::min(E.vcoCount + 1, kVcos));
  l.push_back("Min freq: " + Num(E.minFrequency));
  l.push_back("Max freq: " + Num(E.maxFrequency));
  l.push_back("IF1 freq: " + Num(E.firstIf));
  l.push_back("Ref1: " + Num(E.ref1));
  l.push_back("Ref2: " + Num(E.ref2));
  AnsiString dac = "Default DAC values: ";
  for (uint8_t b : E.dac) dac += IntToHex(b, 2) + " ";
  l.push_back(dac);
  l.push_back("Model name: " + scandlg::FixedText(E.model, sizeof E.model));
  l.push_back("Serial number: " + scandlg::FixedText(E.serial, sizeof E.serial));
  IndexedLines<uint32_t>(l, "Ref clock #", E, offsetof(OV_K7_EEPROM, refClock), 4);
  IndexedLines<uint16_t>(l, "Ref DIV #", E, offsetof(OV_K7_EEPROM, refDivider), 4);
  IndexedLines<uint8_t>(l, "P bits #", E, offsetof(OV_K7_EEPROM, pBits), 4);
  l.push_back("RSSI type: " + Num(E.rssiType));
  l.push_back("RSSI flags: " + Num(E.rssiFlags));
  l.push_back("Spare: " + Num(E.spare[0]) + " " + Num(E.spare[1]));
  l.push_back("AGC start: " + Num(E.agcStart));
  l.push_back("AGC mid: " + Num(E.agcMid));
  l.push_back("AGC end: " + Num(E.agcEnd));
  l.push_back("Drop level: " + Num(E.dropLevel));
  l.push_back("RSSI top: " + Num(E.rssiTop));
  l.push_back("RSSI ref: " + Num(E.rssiRef));
  l.push_back("RX Gain: " + Num(E.rxGain));
  l.push_back("RSSI ref2: " + Num(E.rssiRef2));
  return l;
}

void PutOlderLayout(OV_K7_CALIB& Record, const OlderCalibration& V) {
  auto* bytes = reinterpret_cast<uint8_t*>(&Record);
  // The number of bytes written follows the type of the value passed. Changing a field's type in
  // OlderCalibration would therefore move the end of that write into its neighbour or leave old
  // bytes behind.
  auto put = [bytes](size_t Offset, auto Value) { std::memcpy(bytes + Offset, &Value, sizeof Value); };
  put(2, V.agcStart);
  put(4, V.agcMid);
  put(6, V.agcEnd);
  put(8, V.dropLevel);
  put(10, V.rxGain);
  put(12, V.word8);
  put(14, V.refClock);
}

std::optional<int64_t> CorrectedReference(int64_t Stored, int64_t Error, int64_t Test, int64_t Fmin, int64_t Fmax) {
  // This has to come before the division, which a test frequency of 0 would break. Both limits
  // themselves are accepted.
  if (Test <= 0 || Test < Fmin || Test > Fmax || Stored <= 0) return std::nullopt;
  // Stored 76800000, Error 100 and Test 100000000 give 7680000000 / 100000000 = 76, so the result
  // is 76799924. The product no longer fits 32 bits, and dividing first would lose the correction.
  // A negative error raises the reference.
  const int64_t corrected = Stored - Stored * Error / Test;
  // Multiplying by 100 avoids a fraction. A change of exactly 1 % passes: for 1000 a difference of
  // 10 is accepted and 11 refused.
  if (std::abs(corrected - Stored) * 100 > Stored) return std::nullopt;
  return corrected;
}

}  // namespace debugform
