// A stand-in for a receiver API library: the exports the receiver classes
// bind, each logged, with results the test sets through control exports.
// Built twice: whole, and with FAKE_PARTIAL without the getters, the level
// reads, the connection test and the calibration write.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#define OVK7510API_BUILD
#include "ovk7510api.h"
#include "../FakeCallLog.h"

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

std::mutex lock;
FakeCallLog callLog;
std::map<std::string, int> results;
RADIO_INFO info{};
OV_K7_EEPROM eeprom{};

int Result(const char* name, int fallback) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = results.find(name);
  return it == results.end() ? fallback : it->second;
}

void Log(const char* name, long long a = 0, long long b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, "%s %lld %lld", name, a, b);
  callLog.Append(line);
}

}  // namespace

// --- Control ---

FAKE_EXPORT void __stdcall fakeReset() {
  callLog.Clear();
  std::lock_guard<std::mutex> guard(lock);
  results.clear();
  std::memset(&info, 0, sizeof info);
  std::memset(&eeprom, 0, sizeof eeprom);
}

FAKE_EXPORT void __stdcall fakeSetResult(const char* name, int value) {
  std::lock_guard<std::mutex> guard(lock);
  results[name] = value;
}

FAKE_EXPORT void __stdcall fakeSetInfo(const RADIO_INFO* value) { info = *value; }
FAKE_EXPORT void __stdcall fakeSetEeprom(const OV_K7_EEPROM* value) { eeprom = *value; }

FAKE_EXPORT int __stdcall fakeGetLog(char* buffer, int size) { return callLog.CopyTo(buffer, size); }

// --- Opening, listing, closing ---

int __stdcall K7Open(const char* serial) {
  Log("K7Open", serial ? 1 : 0);
  return Result("K7Open", 3);
}

int __stdcall OpenRadioDevice(int n) {
  Log("OpenRadioDevice", n);
  return Result("OpenRadioDevice", 5);
}

BOOL __stdcall CloseRadioDevice(int handle) {
  Log("CloseRadioDevice", handle);
  return TRUE;
}

int __stdcall K7GetRadioList2(RADIO_INFO* list, uint32_t size, uint32_t* recordSize) {
  Log("K7GetRadioList2", size);
  const int count = Result("K7GetRadioList2", 0);
  *recordSize = static_cast<uint32_t>(Result("RecordSize", sizeof(RADIO_INFO)));
  for (int i = 0; i < count && (i + 1) * sizeof(RADIO_INFO) <= size; ++i) {
    list[i] = info;
    list[i].serial[7] = static_cast<char>('0' + i);
  }
  return count;
}

BOOL __stdcall K7GetInfo(int handle, RADIO_INFO* out) {
  Log("K7GetInfo", handle, out->size);
  if (!Result("K7GetInfo", 1)) return FALSE;
  *out = info;
  return TRUE;
}

BOOL __stdcall K7GetEEP(int handle, void* out) {
  Log("K7GetEEP", handle);
  if (!Result("K7GetEEP", 1)) return FALSE;
  std::memcpy(out, &eeprom, sizeof eeprom);
  return TRUE;
}

#ifndef FAKE_PARTIAL
BOOL __stdcall IsDeviceConnected(int handle) {
  Log("IsDeviceConnected", handle);
  return Result("IsDeviceConnected", 1);
}
#endif

// --- Tuning and front end ---

#ifndef FAKE_PARTIAL
BOOL __stdcall SetFrequency(int handle, uint32_t hz) {
  Log("SetFrequency", handle, hz);
  return TRUE;
}
#endif

BOOL __stdcall K7SetFreqAsync(int handle, uint32_t hz) {
  Log("K7SetFreqAsync", handle, hz);
  return Result("K7SetFreqAsync", 1);
}

BOOL __stdcall K7WaitFreqAsync(int handle) {
  Log("K7WaitFreqAsync", handle);
  return TRUE;
}

int __stdcall K7SetFreqPipelined(int, uint32_t hz, BOOL now, uint32_t parameter) {
  Log("K7SetFreqPipelined", hz, now * 1000 + parameter);
  return Result("K7SetFreqPipelined", 2);
}

int __stdcall K7GetSSPipelined(int handle, int* dbm, uint8_t* raw, int* lo, int* hi) {
  Log("K7GetSSPipelined", handle);
  *dbm = -800;
  *raw = 85;
  *lo = 1;
  *hi = 2;
  return Result("K7GetSSPipelined", 0);
}

#define FAKE_SETTER(name)                          \
  BOOL __stdcall name(int handle, BOOL value) {    \
    Log(#name, handle, value);                     \
    return Result(#name, 1);                       \
  }
FAKE_SETTER(SetAtten)
FAKE_SETTER(SetPower)
BOOL __stdcall SetAGC(int handle, int value) {
  Log("SetAGC", handle, value);
  return TRUE;
}
BOOL __stdcall SetIFGain(int handle, int value) {
  Log("SetIFGain", handle, value);
  return TRUE;
}
BOOL __stdcall SetIF2Frequency(int handle, uint32_t hz) {
  Log("SetIF2Frequency", handle, hz);
  return TRUE;
}
uint32_t __stdcall GetIF2Frequency(int) { return static_cast<uint32_t>(Result("GetIF2Frequency", 10700000)); }

#ifndef FAKE_PARTIAL
int __stdcall GetAtten(int) { return Result("GetAtten", -1); }
int __stdcall GetPower(int) { return Result("GetPower", -1); }
int __stdcall GetAGC(int) { return Result("GetAGC", 2); }
int __stdcall GetIFGain(int) { return Result("GetIFGain", 77); }
#endif

int __stdcall K7IsBusy(int) { return Result("K7IsBusy", 1); }
BOOL __stdcall K7GetDebug(int, void* buffer) {
  std::memset(buffer, 0x11, 64);
  return TRUE;
}
#ifndef FAKE_PARTIAL
uint32_t __stdcall K7GetInternalRSSI(int) { return static_cast<uint32_t>(Result("K7GetInternalRSSI", 800 << 16)); }
#endif
BOOL __stdcall K7SetRefClock(int handle, uint32_t hz) {
  Log("K7SetRefClock", handle, hz);
  return TRUE;
}
int __stdcall K7GetRefClock(int) { return Result("K7GetRefClock", 20000000); }
#ifndef FAKE_PARTIAL
BOOL __stdcall K7WrCalib(int handle, OV_K7_CALIB* calib) {
  Log("K7WrCalib", handle, calib->words[4]);
  return Result("K7WrCalib", 1);
}
#endif
BOOL __stdcall K7WrCalib2(int, uint32_t guard, uint32_t value) {
  Log("K7WrCalib2", guard, value);
  return TRUE;
}

// --- Signal level ---

#ifndef FAKE_PARTIAL
int __stdcall GetRawSignalStrength(int handle) {
  Log("GetRawSignalStrength", handle);
  return Result("GetRawSignalStrength", 100);
}
int __stdcall K7GetLastRawSS(int handle) {
  Log("K7GetLastRawSS", handle);
  return Result("K7GetLastRawSS", 51);
}
#endif

// --- Block scan ---

BOOL __stdcall K7BlockScan(int handle, uint32_t*, uint32_t count, int threshold, uint32_t interval, HWND window,
                           uint32_t message) {
  Log("K7BlockScan", count, message);
  (void)handle, (void)threshold, (void)interval, (void)window;
  return Result("K7BlockScan", 1);
}
BOOL __stdcall K7StopBlockScan(int handle) {
  Log("K7StopBlockScan", handle);
  return TRUE;
}
BOOL __stdcall K7PauseBlockScan(int handle) {
  Log("K7PauseBlockScan", handle);
  return TRUE;
}
BOOL __stdcall K7ResumeBlockScan(int handle) {
  Log("K7ResumeBlockScan", handle);
  return TRUE;
}

// --- Advanced mode ---

BOOL __stdcall SetAdvancedMode(int handle, BOOL on, const char* file) {
  Log("SetAdvancedMode", on, file ? 1 : 0);
  (void)handle;
  return TRUE;
}
int __stdcall GetAdvancedMode(int) { return Result("GetAdvancedMode", 1); }
int __stdcall GetTuneError(int) { return Result("GetTuneError", -12); }

// --- Exports of the other models' libraries ---

FAKE_EXPORT BOOL __stdcall GetFilterTbl(int handle, int index, void*) {
  Log("GetFilterTbl", handle, index);
  return TRUE;
}
FAKE_EXPORT BOOL __stdcall SetFilterTbl(int handle, int index, void*) {
  Log("SetFilterTbl", handle, index);
  return TRUE;
}
FAKE_EXPORT BOOL __stdcall SetFilterVal(int handle, int value) {
  Log("SetFilterVal", handle, value);
  return Result("SetFilterVal", 1);
}
FAKE_EXPORT int __stdcall GetFilterVal(int handle) {
  Log("GetFilterVal", handle);
  return Result("GetFilterVal", 0x1234);
}
#ifndef FAKE_PARTIAL
FAKE_EXPORT BOOL __stdcall SetRFAmp(int handle, int value) {
  Log("SetRFAmp", handle, value);
  return Result("SetRFAmp", 1);
}
FAKE_EXPORT int __stdcall GetRFAmp(int) { return Result("GetRFAmp", 1); }
#endif
