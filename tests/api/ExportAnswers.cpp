/*
 * Builds the table of calls that the tests run against one handle, each paired with the answer due
 * on the demo receiver and the one due for a bad handle. The rows run from top to bottom on the
 * same handle, so what a setter stores is what a later getter reports, and the close comes last
 * because it gives the handle up. Calls that fill buffers or return levels are reduced to one
 * number, so that a plain comparison is enough.
 */
#include "ExportAnswers.h"

#include <cstring>

namespace apitest {

// The functions capture nothing and get the library and handle as arguments, so one table serves
// any loaded variant and a child process as well.
std::vector<ExportAnswer> ExportAnswers() {
  using L = const ApiLibrary&;
  // Moving a row can change the answers: GetIF2Frequency stands here twice, with 16000 before the
  // setter and 21000 after it. A setter's success does not always show in its getter: the demo
  // accepts a reference clock of 10000000 and still reports 20000000.
  return {
      {"SetFrequency(1 MHz)", [](L a, int h) { return API_FN(a, SetFrequency)(h, 1000000); }, 1, 0},
      {"GetFrequency", [](L a, int h) { return API_FN(a, GetFrequency)(h); }, 1000000, 0},
      {"K7SetFreqAsync", [](L a, int h) { return API_FN(a, K7SetFreqAsync)(h, 2000000); }, 1, 0},
      {"K7WaitFreqAsync", [](L a, int h) { return API_FN(a, K7WaitFreqAsync)(h); }, 1, 0},
      {"K7SetFreqPipelined", [](L a, int h) { return API_FN(a, K7SetFreqPipelined)(h, 3000000, 0, 0); }, 0, 2},
      {"K7GetSSPipelined",
       [](L a, int h) {
         // The start values lie outside what the check accepts, so an output that the call leaves
         // untouched shows up as a failure.
         int dbm = 1, low = 7, high = 7;
         uint8_t raw = 0;
         const int r = API_FN(a, K7GetSSPipelined)(h, &dbm, &raw, &low, &high);
         const bool inRange = dbm >= -1300 && dbm <= -300 && low == 0 && high == 0;
         // A bad handle's 4 is passed on without looking at the outputs. Otherwise code and check
         // share one number: code 0 with good outputs gives 1, code 0 with bad ones 0, and code 3
         // gives 30 or 31, so only full success matches the expected 1.
         return r == 4 ? 4 : r * 10 + inRange;
       },
       1, 4},
      {"SetAtten(1)", [](L a, int h) { return API_FN(a, SetAtten)(h, 1); }, 1, 0},
      {"GetAtten", [](L a, int h) { return API_FN(a, GetAtten)(h); }, -1, 0},
      {"SetPower(1)", [](L a, int h) { return API_FN(a, SetPower)(h, 1); }, 1, 0},
      {"GetPower", [](L a, int h) { return API_FN(a, GetPower)(h); }, -1, 0},
      {"SetAGC(3)", [](L a, int h) { return API_FN(a, SetAGC)(h, 3); }, 1, 0},
      {"GetAGC", [](L a, int h) { return API_FN(a, GetAGC)(h); }, 3, -1},
      {"SetIFGain(7)", [](L a, int h) { return API_FN(a, SetIFGain)(h, 7); }, 1, 0},
      {"GetIFGain", [](L a, int h) { return API_FN(a, GetIFGain)(h); }, 7, -1},
      {"GetIF2Frequency", [](L a, int h) { return API_FN(a, GetIF2Frequency)(h); }, 16000, 0},
      {"SetIF2Frequency", [](L a, int h) { return API_FN(a, SetIF2Frequency)(h, 21000); }, 1, 0},
      {"GetIF2Frequency", [](L a, int h) { return API_FN(a, GetIF2Frequency)(h); }, 21000, 0},
      {"SetIF1ManGain", [](L a, int h) { return API_FN(a, SetIF1ManGain)(h, 9); }, 1, 0},
      {"GetIF1ManGain", [](L a, int h) { return API_FN(a, GetIF1ManGain)(h); }, 9, 0},
      {"K7GetLock", [](L a, int h) { return API_FN(a, K7GetLock)(h, 1); }, 255, 0},
      {"K7IsBusy", [](L a, int h) { return API_FN(a, K7IsBusy)(h); }, 0, 0},
      {"K7GetDebug",
       [](L a, int h) {
         uint8_t b[64];
         return API_FN(a, K7GetDebug)(h, b);
       },
       0, 0},
      {"K7GetInternalRSSI", [](L a, int h) { return API_FN(a, K7GetInternalRSSI)(h); }, 0, 0},
      {"K7SetRefClock", [](L a, int h) { return API_FN(a, K7SetRefClock)(h, 10000000); }, 1, 0},
      {"K7GetRefClock", [](L a, int h) { return API_FN(a, K7GetRefClock)(h); }, 20000000, -1},
      {"K7WrCalib2", [](L a, int h) { return API_FN(a, K7WrCalib2)(h, K7_CALIB_GUARD_OLD, 0x1A5); }, 1, 0},
      {"K7WrCalib",
       [](L a, int h) {
         OV_K7_CALIB c{};
         c.guard = K7_CALIB_GUARD;
         return API_FN(a, K7WrCalib)(h, &c);
       },
       1, 0},
      {"GetSignalStrengthdBm",
       [](L a, int h) {
         const int v = API_FN(a, GetSignalStrengthdBm)(h);
         // The failure value -1 lies outside the accepted range and is kept apart, which leaves
         // three results: -1 for a refusal, 1 for a plausible level, 0 for any other.
         return v == -1 ? -1 : int64_t{v >= -1300 && v <= -300};
       },
       1, -1},
      {"K7GetLastSSdBm",
       [](L a, int h) {
         const int v = API_FN(a, K7GetLastSSdBm)(h);
         return v == -1 ? -1 : int64_t{v >= -1300 && v <= -300};
       },
       1, -1},
      {"GetRawSignalStrength",
       [](L a, int h) {
         const int v = API_FN(a, GetRawSignalStrength)(h);
         return v == -1 ? -1 : int64_t{v >= 0 && v <= 255};
       },
       1, -1},
      {"K7GetLastRawSS",
       [](L a, int h) {
         const int v = API_FN(a, K7GetLastRawSS)(h);
         return v == -1 ? -1 : int64_t{v >= 0 && v <= 255};
       },
       1, -1},
      {"K7GetEEP",
       [](L a, int h) {
         uint8_t e[256];
         return API_FN(a, K7GetEEP)(h, e);
       },
       1, 0},
      {"K7GetInfo",
       [](L a, int h) {
         RADIO_INFO i{};
         i.size = sizeof i;
         return API_FN(a, K7GetInfo)(h, &i);
       },
       1, 0},
      {"K7GetPath",
       [](L a, int h) {
         char p[260];
         return API_FN(a, K7GetPath)(h, p, sizeof p);
       },
       1, 0},
      {"K7GetPath2", [](L a, int h) { return int64_t{API_FN(a, K7GetPath2)(h) != nullptr}; }, 1, 0},
      {"IsDeviceConnected", [](L a, int h) { return API_FN(a, IsDeviceConnected)(h); }, 1, 0},
      {"CloseRadioDevice", [](L a, int h) { return API_FN(a, CloseRadioDevice)(h); }, 1, 0},
  };
}

}  // namespace apitest
