/*
 * Adapts the K7 code to a receiver whose level is supplied from outside: GetSS and GetLastSS only
 * return the stored level, while UpdateNow makes the library measure and refreshes the RSSI word
 * and receiver gain. Plug-ins share this state: NotifyReceiver changes the IF gain, recording
 * state and, for a demo, the RSSI word and calibration, and GetSettings reads them back.
 */
#include "TmyK758.h"

#include <cstring>

namespace {

// Receiver-gain calibration (words A to E) used when the EEPROM holds none
// that makes sense.
constexpr uint16_t kDefaultA = 855, kDefaultB = 757, kDefaultC = 537, kDefaultE = 700;
constexpr int16_t kDefaultD = -850;
constexpr int kCalibWordsBytes = 18;  // guard word and eight calibration words

// The defaults satisfy these rules: 855 > 757 > 537, with D at -850 and E at 700.
bool GainWordsValid(int a, int b, int c, int d, int e) {
  return e >= 600 && e <= 850 && a > b && b > c && c >= 300 && a <= 990 && d >= -950 && d <= -700;
}

// Maps dB to the 0 to 100 gain scale in integer steps that meet without falling back: 10 gives 20,
// 11 gives 21, 30 and 31 both give 35, 109 gives 74, 110 gives 76 and 119 gives 94.
int IfGainFromDb(int db) {
  if (db >= 120) return 100;
  if (db >= 110) return (db - 109) * 2 + 74;
  if (db >= 31) return db / 2 + 20;
  if (db >= 11) return db * 7 / 10 + 14;
  return db * 2;
}

}  // namespace

TmyK758::TmyK758(TComponent* AOwner) : TmyK7(AOwner) {
  CalibSection = "OV-K751";
  FCalibrationFile = "ovk7510.cal";
  // Puts 700 in the upper 16 bits. UpdateNow replaces it for a real receiver; a demo keeps it
  // until a plug-in sends another.
  FInternalRSSI = 700u << 16;
}

void TmyK758::FillModes() {
  static constexpr int modes[] = {1, 8, 4, 5, 13, 14, 0, 2};
  // The facilities are private to TmyK7, so they are copied, given this mode list and written
  // back.
  TK7Facilities f;
  f.Assign(K7Facilities());
  f.ModesCount = static_cast<int>(std::size(modes));
  for (int i = 0; i < f.ModesCount; ++i) f.SetModes(i, modes[i]);
  SetK7Facilities(f);
}

// The main window feeds the levels it measures through SetSignalDb.
double TmyK758::GetSS() { return FLevel; }
double TmyK758::GetLastSS() { return FLevel; }
double TmyK758::GetOldSS() { return TmyK7::GetSS(); }

void TmyK758::UpdateNow() {
  auto measure = Api(OVK_EXPORT(GetRawSignalStrength));
  if (!measure) return;
  measure(FRadio);  // the library measures and keeps the level
  if (auto rssi = Api(OVK_EXPORT(K7GetInternalRSSI)); rssi && !FDemo) {
    FInternalRSSI = rssi(FRadio);
    if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_RSSI, FInternalRSSI, sizeof FCalib, &FCalib);
  }
  CalcRecGain();
}

void TmyK758::CalcRecGain() { TmyK7::CalcRecGain(); }

bool TmyK758::ReadCalibration() {
  OV_K7_EEPROM eeprom{};
  if (!ReadEepromOrWarn(eeprom)) return false;
  const int a = eeprom.agcStart, b = eeprom.agcMid, c = eeprom.agcEnd, d = eeprom.dropLevel;
  const int e = static_cast<uint16_t>(eeprom.rxGain);
  // The five words stand or fall together: one bad word brings in all the defaults, so a curve
  // never mixes both sources.
  const bool valid = GainWordsValid(a, b, c, d, e);
  FCalib.words[0] = valid ? a : kDefaultA;
  FCalib.words[1] = valid ? b : kDefaultB;
  FCalib.words[2] = valid ? c : kDefaultC;
  // D is negative but stored unsigned: -850 becomes 64686, and CalibrationValid casts it back to a
  // signed 16-bit value.
  FCalib.words[3] = static_cast<uint16_t>(valid ? d : kDefaultD);
  FCalib.words[4] = valid ? e : kDefaultE;
  return true;
}

// A zero word skips the checks it takes part in, so a partly filled record can pass; A, B and C
// are compared for order only when all three are set.
bool TmyK758::CalibrationValid(const OV_K7_CALIB& Record) {
  const int a = Record.words[0], b = Record.words[1], c = Record.words[2];
  const int d = static_cast<int16_t>(Record.words[3]);
  const int e = Record.words[4];
  if (e != 0 && (e < 600 || e > 850)) return false;
  if (a && b && c && !(c < b && b < a)) return false;
  if (a && c && !(c >= 300 && a <= 990)) return false;
  if (d != 0 && (d < -950 || d > -700)) return false;
  return true;
}

void TmyK758::GetRadioDevCaps(RADIODEVCAPS** Block) {
  TmyK7::GetRadioDevCaps(Block);
  (*Block)->SignalScale = 120;
}

void TmyK758::SetIfGainDB(int Db) {
  // The dB value is kept because the conversion cannot be reversed: 40 and 41 both give a gain of
  // 40.
  FIfGainDB = Db;
  SetIFGain(IfGainFromDb(Db));
  if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_IF_GAIN_DB, static_cast<unsigned long>(Db), 0, nullptr);
  DoOnIFGainChanged();
}

// Hands the frequency straight to the library; the clamping, blocked bands and cached frequency of
// SetFreq play no part. A result of -1 can mean that the export is missing, in which case the host
// is not notified.
int TmyK758::SetFreqPipelined(unsigned long Hz, int Now, long Parameter) {
  auto tune = Api(OVK_EXPORT(K7SetFreqPipelined));
  if (!tune) return -1;
  const int result = tune(FRadio, static_cast<uint32_t>(Hz), Now, static_cast<uint32_t>(Parameter));
  if (PluginNotify.Assigned()) PluginNotify(QLX_NOTIFY_FREQUENCY, Hz, 0, nullptr);
  return result;
}

int TmyK758::GetSSPipelined(int* Dbm, unsigned char* Raw, int* RssiLow, int* RssiHigh) {
  auto get = Api(OVK_EXPORT(K7GetSSPipelined));
  return get ? get(FRadio, Dbm, Raw, RssiLow, RssiHigh) : -1;
}

void TmyK758::SetAdvancedMode(bool Value) {
  if (auto set = Api(OVK_EXPORT(SetAdvancedMode))) set(FRadio, Value, nullptr);
}

bool TmyK758::GetAdvancedMode() {
  auto get = Api(OVK_EXPORT(GetAdvancedMode));
  return get && get(FRadio) != 0;
}

int TmyK758::GetTuneError() {
  auto get = Api(OVK_EXPORT(GetTuneError));
  return get ? get(FRadio) : 0;
}

void TmyK758::DoOnRecording(CONST_DEMODSIGNAL State, RECORDINGPARAMS* Params) {
  if (OnRecording.Assigned()) OnRecording(this, State, Params);
}

int TmyK758::NotifyReceiver(int Cmd, unsigned long Value, int Size, void* Data) {
  switch (Cmd) {
    case QLX_CMD_SET_IF_GAIN_DB: SetIfGainDB(static_cast<int>(Value)); return 0;
    case QLX_CMD_SET_RSSI:
      // Only the demo receiver takes an RSSI word and calibration from a plug-in.
      if (FDemo) {
        FInternalRSSI = Value;
        if (Data && Size >= static_cast<int>(sizeof FCalib)) std::memcpy(&FCalib, Data, sizeof FCalib);
        CalcRecGain();
      }
      return 0;
    case QLX_CMD_RECORDING: {
      const auto state = static_cast<CONST_DEMODSIGNAL>(Value);
      // Repeating the current state fires no event. A parameter block that is absent or too small
      // reaches the handler as null.
      if (state != FRecording) {
        FRecording = state;
        auto* params =
            Data && Size >= static_cast<int>(sizeof(RECORDINGPARAMS)) ? static_cast<RECORDINGPARAMS*>(Data) : nullptr;
        DoOnRecording(state, params);
      }
      return 0;
    }
    default: return TmyK7::NotifyReceiver(Cmd, Value, Size, Data);
  }
}

int TmyK758::GetSettings(unsigned long Code, int Size, void* Data) {
  ApplyPendingFrequency();
  switch (static_cast<int>(Code)) {
    case QLX_GET_IF_GAIN_DB: return FIfGainDB;
    case QLX_GET_RSSI:
      // A buffer shorter than 18 bytes is left untouched, but the RSSI word is still returned.
      if (Data && Size >= kCalibWordsBytes) std::memcpy(Data, &FCalib, kCalibWordsBytes);
      return static_cast<int>(FInternalRSSI);
    case QLX_GET_RECORDING: return FRecording;
    default: return CommonQuery(Code, Size, Data);
  }
}
