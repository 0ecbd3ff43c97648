// A stand-in for a receiver API library: the exports the receiver classes
// and the plug-in's clients bind, each logged, with results the test sets
// through control exports; DSP writes are kept word by word for the test.
// Built whole (also as the other models' libraries), with FAKE_PARTIAL
// without the getters, the level reads, the connection test, the tuning and
// the calibration write, and with FAKE_BARE also without the information
// record, the closes, the DSP write and the stream start.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define OVK7510API_BUILD
#include "../FakeCallLog.h"
#include "ovk7510api.h"
#include "ovk7xx_models_api.h"

// Answers API calls from state that the test controls. A typical export appends its arguments to
// callLog and returns Result under its own name, which is the test's value if fakeSetResult stored
// one and a built-in fallback otherwise. Radio and EEPROM records are copied from info and eeprom,
// while callbacks handed to the opening and start calls wait in a map until fakeFire runs them.
// All of this is global to the loaded library, so a test must call fakeReset to get rid of what an
// earlier one left.
#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

// Guards results, callbacks and dspWrites. It is not recursive, so code that holds it must not
// call Result or Register.
std::mutex lock;
FakeCallLog callLog;
// Keyed by export name, apart from "RecordSize", which sets the record size that K7GetRadioList2
// reports.
std::map<std::string, int> results;
std::map<std::string, std::pair<STREAM_CALLBACK, void*>> callbacks;  // by the export that took it
RADIO_INFO info{};
OV_K7_EEPROM eeprom{};
// Every DSP write as address, word count, then the words.
std::vector<uint32_t> dspWrites;

// A later registration under the same name replaces the earlier one. The close and stop calls do
// not remove it, so fakeFire can still run a callback after them.
void Register(const char* name, STREAM_CALLBACK callback, void* user) {
  std::lock_guard<std::mutex> guard(lock);
  callbacks[name] = {callback, user};
}

// The lookup goes by presence, so a stored 0 counts as a result and does not give way to the
// fallback.
int Result(const char* name, int fallback) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = results.find(name);
  return it == results.end() ? fallback : it->second;
}

// Arguments that are not given appear as 0: K7WaitFreqAsync on handle 3 logs "K7WaitFreqAsync 3
// 0". The long long parameters keep frequencies above 2147483647 Hz positive.
void Log(const char* name, long long a = 0, long long b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, "%s %lld %lld", name, a, b);
  callLog.Append(line);
}

}  // namespace

// A library that fails to load while the test sets this variable.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Called without a buffer, GetEnvironmentVariableA returns the size needed including the
  // terminator, so 0 means that the variable does not exist. Even an empty value makes the load
  // fail.
  return reason != DLL_PROCESS_ATTACH || GetEnvironmentVariableA("FAKE_API_REFUSE_LOAD", nullptr, 0) == 0;
}

// --- Control ---

FAKE_EXPORT void __stdcall fakeReset() {
  callLog.Clear();
  std::lock_guard<std::mutex> guard(lock);
  results.clear();
  callbacks.clear();
  dspWrites.clear();
  std::memset(&info, 0, sizeof info);
  std::memset(&eeprom, 0, sizeof eeprom);
}

// The value stays until fakeReset or another call with the same name. A name that no export looks
// up is stored without effect.
FAKE_EXPORT void __stdcall fakeSetResult(const char* name, int value) {
  std::lock_guard<std::mutex> guard(lock);
  results[name] = value;
}

FAKE_EXPORT void __stdcall fakeSetInfo(const RADIO_INFO* value) { info = *value; }
FAKE_EXPORT void __stdcall fakeSetEeprom(const OV_K7_EEPROM* value) { eeprom = *value; }

// Thread procedures are stdcall in 32 bits, which a lambda cannot be.
static DWORD WINAPI RunStreamCallback(void* p) {
  auto* c = static_cast<std::pair<STREAM_CALLBACK, void*>*>(p);
  c->first(c->second);
  return 0;
}

// Calls the callback that this export registered, on a thread of the
// library's own, and returns when it has run (FALSE without one).
FAKE_EXPORT BOOL __stdcall fakeFire(const char* name) {
  // A copy on this stack, which the new thread reads through a pointer; it stays valid because the
  // function waits for the thread. The lock is released before the callback starts, so the
  // callback may call exports that take it.
  std::pair<STREAM_CALLBACK, void*> callback;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = callbacks.find(name);
    if (it == callbacks.end()) return FALSE;
    callback = it->second;
  }
  HANDLE thread = CreateThread(nullptr, 0, &RunStreamCallback, &callback, 0, nullptr);
  if (!thread) return FALSE;
  // This wait handles no window messages. A callback that sends one to a window of the calling
  // thread would never return, and neither would this call.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return TRUE;
}

FAKE_EXPORT int __stdcall fakeGetLog(char* buffer, int size) { return callLog.CopyTo(buffer, size); }

FAKE_EXPORT void __stdcall fakeClearDspWrites() {
  std::lock_guard<std::mutex> guard(lock);
  dspWrites.clear();
}

// The DSP write records, as much as fits; answers the whole length.
FAKE_EXPORT int __stdcall fakeGetDspWrites(uint32_t* buffer, int size) {
  // A null buffer copies nothing, so a caller can ask for the length first and fetch the words
  // with a second call.
  std::lock_guard<std::mutex> guard(lock);
  if (buffer)
    for (int i = 0; i < size && static_cast<size_t>(i) < dspWrites.size(); ++i)
      buffer[i] = dspWrites[static_cast<size_t>(i)];
  return static_cast<int>(dspWrites.size());
}

// --- Opening, listing, closing ---

int __stdcall K7Open(const char* serial) {
  // Logs only whether a serial was given, 1 or 0, not its text.
  Log("K7Open", serial ? 1 : 0);
  return Result("K7Open", 3);
}

int __stdcall OpenRadioDevice(int n) {
  Log("OpenRadioDevice", n);
  return Result("OpenRadioDevice", 5);
}

#ifndef FAKE_BARE
BOOL __stdcall CloseRadioDevice(int handle) {
  Log("CloseRadioDevice", handle);
  return TRUE;
}
#endif

int __stdcall K7GetRadioList2(RADIO_INFO* list, uint32_t size, uint32_t* recordSize) {
  Log("K7GetRadioList2", size);
  const int count = Result("K7GetRadioList2", 0);
  *recordSize = static_cast<uint32_t>(Result("RecordSize", sizeof(RADIO_INFO)));
  // Fills only whole records that fit but still answers the full count: with three radios and room
  // for two, two records are written and 3 is returned.
  for (int i = 0; i < count && (i + 1) * sizeof(RADIO_INFO) <= size; ++i) {
    list[i] = info;
    // Gives each copy of the same record its own serial by writing the index as a digit, which
    // works for up to ten radios.
    list[i].serial[7] = static_cast<char>('0' + i);
  }
  return count;
}

#ifndef FAKE_BARE
BOOL __stdcall K7GetInfo(int handle, RADIO_INFO* out) {
  // The size is the one the caller put into its record, so it has to be logged before the copy
  // overwrites it.
  Log("K7GetInfo", handle, out->size);
  if (!Result("K7GetInfo", 1)) return FALSE;
  *out = info;
  return TRUE;
}
#endif

BOOL __stdcall K7GetEEP(int handle, void* out) {
  Log("K7GetEEP", handle);
  if (!Result("K7GetEEP", 1)) return FALSE;
  // Writes a whole OV_K7_EEPROM through an untyped pointer, so the caller's buffer must be at
  // least that large.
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
  // The log line has room for two numbers, so the handle is left out and two arguments share one:
  // now = 1 with parameter 5 logs 1005. They can be told apart while the parameter stays below
  // 1000.
  Log("K7SetFreqPipelined", hz, now * 1000 + parameter);
  return Result("K7SetFreqPipelined", 2);
}

int __stdcall K7GetSSPipelined(int handle, int* dbm, uint8_t* raw, int* lo, int* hi) {
  // The four outputs below are fixed and are written whatever answer the test has set.
  Log("K7GetSSPipelined", handle);
  *dbm = -800;
  *raw = 85;
  *lo = 1;
  *hi = 2;
  return Result("K7GetSSPipelined", 0);
}

// The stringized name serves as both the log entry and the result key, so the two match the
// export. SetAGC and SetIFGain are written out because they take an int and answer TRUE regardless
// of any stored result.
#define FAKE_SETTER(name)                       \
  BOOL __stdcall name(int handle, BOOL value) { \
    Log(#name, handle, value);                  \
    return Result(#name, 1);                    \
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
// These getters do not follow the setters: after SetPower with 0, GetPower still answers -1 unless
// the test stores another result. They also leave no line in the log.
int __stdcall GetAtten(int) { return Result("GetAtten", -1); }
int __stdcall GetPower(int) { return Result("GetPower", -1); }
int __stdcall GetAGC(int) { return Result("GetAGC", 2); }
int __stdcall GetIFGain(int) { return Result("GetIFGain", 77); }
#endif

int __stdcall K7IsBusy(int) { return Result("K7IsBusy", 1); }
BOOL __stdcall K7GetDebug(int, void* buffer) {
  // The caller's buffer must hold at least 64 bytes.
  std::memset(buffer, 0x11, 64);
  return TRUE;
}
#ifndef FAKE_PARTIAL
// The fallback carries 800 in the upper 16 bits and zero in the lower ones.
uint32_t __stdcall K7GetInternalRSSI(int) { return static_cast<uint32_t>(Result("K7GetInternalRSSI", 800 << 16)); }
#endif
BOOL __stdcall K7SetRefClock(int handle, uint32_t hz) {
  Log("K7SetRefClock", handle, hz);
  return TRUE;
}
int __stdcall K7GetRefClock(int) { return Result("K7GetRefClock", 20000000); }
#ifndef FAKE_PARTIAL
BOOL __stdcall K7WrCalib(int handle, OV_K7_CALIB* calib) {
  // Of the calibration block only words[4] reaches the log, so a test cannot see the other words
  // here.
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
  // Records only the count and the message number. The frequency list is not read and no message
  // is posted, so a test has to produce scan results itself.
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

int __stdcall K7GetLock(int handle, BOOL flag) {
  Log("K7GetLock", handle, flag);
  return Result("K7GetLock", 3);
}
int __stdcall GetSignalStrengthdBm(int handle) {
  Log("GetSignalStrengthdBm", handle);
  return Result("GetSignalStrengthdBm", -800);
}

// --- The library's demodulator ---

BOOL __stdcall SetVolume(int handle, uint32_t volume) {
  Log("SetVolume", handle, volume);
  return Result("SetVolume", 1);
}
BOOL __stdcall SetNoiseBlanker(int handle, BOOL on, uint32_t level) {
  Log("SetNoiseBlanker", on, level);
  (void)handle;
  return Result("SetNoiseBlanker", 1);
}
BOOL __stdcall SetSoftAGC(int handle, SOFT_AGC_PARAMS* params) {
  // Reads the record without a check, so params must not be null; its size and gain take the place
  // of the handle in the log.
  Log("SetSoftAGC", params->size, params->maxGainDb);
  (void)handle;
  return Result("SetSoftAGC", 1);
}

// --- DSP access and streams ---

uint32_t __stdcall dspOpen(int handle, uint32_t mask, DSP_CALLBACK callback, void* user) {
  Log("dspOpen", handle, mask);
  Register("dspOpen", callback, user);
  // Unless the test says otherwise, the answer is the requested mask itself. The callback has been
  // registered by then, so it can be fired even when the test makes the open fail.
  return static_cast<uint32_t>(Result("dspOpen", static_cast<int>(mask)));
}
#ifndef FAKE_BARE
BOOL __stdcall dspClose(int handle, uint32_t mask) {
  Log("dspClose", handle, mask);
  return Result("dspClose", 1);
}
uint32_t __stdcall dspWrite(int, uint32_t, uint32_t, uint32_t address, const uint16_t* words, uint32_t count) {
  // Held over the whole record, so writes from several threads cannot mix. Address 0x100 with the
  // words 7 and 8 adds 0x100, 2, 7, 8; a reader needs the count to find the next record. These
  // writes do not appear in callLog.
  std::lock_guard<std::mutex> guard(lock);
  dspWrites.push_back(address);
  dspWrites.push_back(count);
  for (uint32_t i = 0; i < count; ++i) dspWrites.push_back(words[i]);
  return count;
}
int __stdcall StreamingStart(int handle, STREAM_CALLBACK callback, void* user) {
  Log("StreamingStart", handle);
  Register("StreamingStart", callback, user);
  return Result("StreamingStart", -1);
}
#endif

// --- Codec and wide FM of the other models' libraries ---

int __stdcall CodecRead(int handle, uint32_t first, uint32_t second) {
  // Packs both arguments into one number: first = 2 and second = 5 log 2005.
  Log("CodecRead", handle, first * 1000 + second);
  return Result("CodecRead", 77);
}
int __stdcall CodecStart(int handle, STREAM_CALLBACK callback, void* user) {
  Log("CodecStart", handle);
  // Kept apart from the StreamingStart entry, so a test can hold both callbacks and fire either
  // one.
  Register("CodecStart", callback, user);
  return Result("CodecStart", -1);
}
BOOL __stdcall CodecStop(int handle) {
  Log("CodecStop", handle);
  return Result("CodecStop", 1);
}
BOOL __stdcall SetFMW(int handle, int on) {
  Log("SetFMW", handle, on);
  return Result("SetFMW", 1);
}
