// TmyK7: calibrated levels through levelcal and the receiver's calibration
// words in its EEPROM.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "TmyK7.h"
#include "levelcal.h"

namespace {

// Offset counts bytes from the start of the record; copying the bytes avoids a misaligned read
// through a cast pointer.
uint16_t EepromWord(const OV_K7_EEPROM& e, size_t offset) {
  uint16_t w;
  std::memcpy(&w, reinterpret_cast<const uint8_t*>(&e) + offset, sizeof w);
  return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Levels

double TmyK7::Calibrate(int Raw, int64_t Hz) {
  // The file is loaded on the first call that needs it. Without the library, a handle or an
  // accepted result, the base class's straight-line formula answers instead.
  auto load = LevelCal<LoadCALFileFn>("LoadCALFile");
  if (load) {
    if (FCalHandle < 0) {
      FCalHandle = load(FCalibrationFile.c_str());
      if (FCalHandle < 0) {
        // Later calls try again with the empty name and fail the same way.
        FCalibrationFile.clear();
        return TmyReceiver::Calibrate(Raw, Hz);
      }
    }
    if (auto getCS = LevelCal<GetCSFn>("GetCS")) {
      LEVEL_RECORD record{};
      record.size = sizeof record;
      record.raw = static_cast<uint8_t>(std::clamp(Raw, 0, 255));
      const int64_t at = Hz ? Hz : FFrequency;
      const int result = getCS(FCalHandle, CalibSection.c_str(), -1, static_cast<uint64_t>(at), &record);
      // The record's dbm counts only when the low byte of the result is 0xFF; the higher bits are
      // ignored.
      if ((result & 0xFF) == 0xFF) return record.dbm;
    }
  }
  return TmyReceiver::Calibrate(Raw, Hz);
}

// Maps -140..-20 dB onto raw 0..255, so -80 dB gives 127. The clamped int selects the other
// overload; a double here would call this method again.
double TmyK7::Calibrate(double Db, int64_t Hz) {
  const int raw = static_cast<int>((Db + 140.0) * 255.0 / 120.0);
  return Calibrate(std::clamp(raw, 0, 255), Hz);
}

void TmyK7::UnloadCalibration() {
  if (auto unload = LevelCal<UnloadFn>("Unload")) {
    unload(FCalHandle);
    // A negative handle is what makes the next Calibrate load a file again.
    FCalHandle = LEVELCAL_NO_HANDLE;
  }
}

void TmyK7::SetCalFile(const AnsiString& Name) {
  UnloadCalibration();
  FCalibrationFile = Name;
}

// ---------------------------------------------------------------------------
// Receiver gain

double TmyK7::ReceiverGain(int A, int B, int C, int D, int E) const {
  const double x = FInternalRSSI >> 16;
  // A calibration record set by a plug-in may hold equal words.
  const double ab = std::max(A - B, 1);
  const double bc = std::max(B - C, 1);
  // Works in tenths and the pieces meet at B, where both give E - 50. With A=800, B=600, C=400,
  // D=-800, E=100, an x of 700 gives 75, returned as 7.5, and an x of 500 gives -160, returned as
  // -16.0.
  double g;
  if (x >= A) g = E;
  else if (x >= B) g = (x - B) * 50.0 / ab + (E - 50);
  else g = (1.0 - (x - C) / bc) * (D + 380) + (E - 50);
  return std::floor(g + 0.5) * 0.1;
}

void TmyK7::CalcRecGain() {
  const uint16_t* w = FCalib.words;
  // The fourth word is signed: 0xFCE0 means -800. GainWord counts from 1, hence the - 1.
  RecGain = ReceiverGain(w[0], w[1], w[2], static_cast<int16_t>(w[3]), w[GainWord() - 1]);
}

// ---------------------------------------------------------------------------
// Calibration words

bool TmyK7::ReadEepromOrWarn(OV_K7_EEPROM& Eeprom) {
  if (GetEEPROM(&Eeprom)) return true;
  Warn("Unable to read the EEPROM !", "K7 HW error");
  return false;
}

bool TmyK7::ReadCalibration() {
  OV_K7_EEPROM eeprom{};
  if (!ReadEepromOrWarn(eeprom)) return false;
  // Eight consecutive 16-bit words, at byte offsets 240 to 254. A failed read has already
  // returned, leaving FCalib as it was.
  for (int i = 0; i < 8; ++i) FCalib.words[i] = EepromWord(eeprom, 240 + 2 * i);
  std::memcpy(&FCalib.refClock, reinterpret_cast<const uint8_t*>(&eeprom) + 208, sizeof FCalib.refClock);
  return true;
}

bool TmyK7::RefusesCalibrationEdit() {
  if (GetProductName().find("USB") == AnsiString::npos) return false;
  Warn("Editing not permitted via USB", "Error");
  return true;
}

// A zero word skips the checks it takes part in, so a record of zeros passes. Otherwise 800, 600,
// 400 is accepted, while 800, 600, 600 fails because the order must fall strictly.
bool TmyK7::CalibrationValid(const OV_K7_CALIB& Record) {
  const int a = Record.words[0], b = Record.words[1], c = Record.words[2];
  const int d = static_cast<int16_t>(Record.words[3]);
  const int w6 = Record.words[5];
  if (w6 != 0 && (w6 < 3 || w6 > 1023)) return false;
  if (a && b && c && !(c < b && b < a)) return false;
  if (a && c && !(c >= 256 && a < 1024)) return false;
  if (d != 0 && (d < -1100 || d >= -599)) return false;
  return true;
}

bool TmyK7::WriteCalibration(OV_K7_CALIB* Record) {
  if (RefusesCalibrationEdit()) return false;
  if (!Record || !CalibrationValid(*Record)) {
    Warn("Bad calibrating values !", "K7 error");
    return false;
  }
  auto write = Api(OVK_EXPORT(K7WrCalib));
  if (!write) {
    Warn("Incorrect K7 API !", "K7 error");
    return false;
  }
  if (!write(FRadio, Record)) {
    Warn("Writing the EEPROM data failed !", "K7 error");
    return false;
  }
  // Reading back makes FCalib show what the EEPROM now holds; false here can also mean that only
  // this read failed.
  return ReadCalibration();
}

bool TmyK7::WriteCalib2(uint8_t Value) {
  if (RefusesCalibrationEdit() || Value >= 64) return false;
  auto write = Api(OVK_EXPORT(K7WrCalib2));
  return write && write(FRadio, FCalib.guard, Value) != 0;
}
