#pragma once
// The receiver API library OVK7510API: its records, callbacks and the 95
// stdcall exports. Clients bind the exports by name with GetProcAddress, e.g.
//   auto open = reinterpret_cast<decltype(&K7Open)>(GetProcAddress(lib, "K7Open"));
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "levelcal.h"  // LEVEL_RECORD
#include "ovk_abi.h"

#ifdef OVK7510API_BUILD
#define OVKAPI extern "C" __declspec(dllexport)
#else
#define OVKAPI extern "C"
#endif

// Values and behaviours that the library, the simulator, the application and
// the plug-in all rely on, fixed here in one place:
//  - Calibration guard words (K7WrCalib, K7WrCalib2): the two constants below.
//    The older one also guards the first-IF calibration of K7WrCalib2.
//  - FFT output of the runtime library: non-negative power per bin (squared
//    magnitude, not normalised); window type 4 is a Hann window.
//  - levelcal's GetCS reports a filled record by returning exactly -1.
//  - DSP sideband word: 1 in LSB, 0xFFFF in every other mode.
//  - DSP word 0x4021 at the end of a demodulator start: 4096 (the FFT length).
//  - dspBoot: a record that does not fit the word budget (header included)
//    ends the boot with 1, like the end marker.
//  - DefaultEeprom description: zero-terminated at byte 34, 0xFF from 35 to 63.
//  - Demo K7GetSSPipelined caches the pending frequency, as hardware does.
//  - GetNoiseBlanker stores the blanker level through both of its pointers.
//  - SOFT_AGC_PARAMS: first time constant = attack, second = decay.
//  - The library's "OVK751.INI" and the application's "ovk751.ini" are one
//    file in the Windows folder; they use different sections.
inline constexpr uint16_t K7_CALIB_GUARD = 0x4B37;      // current 22-byte layout
inline constexpr uint16_t K7_CALIB_GUARD_OLD = 0x4B31;  // older 18-byte layout, first-IF guard

inline constexpr int K7_MAX_RECEIVERS = 16;

#pragma pack(push, 1)

// The receiver's 256-byte EEPROM image.
struct OV_K7_EEPROM {
  char description[64];
  uint16_t layoutVersion;
  uint8_t bandCount;
  uint8_t vcoCount;
  uint32_t minFrequency;
  uint32_t maxFrequency;
  uint32_t firstIf;
  uint32_t ref1;
  uint32_t ref2;
  uint32_t bands[16];
  uint32_t vcos[8];
  uint8_t dac[8];  // dac[1] is the first-IF gain calibration value
  char model[8];   // "K7PCIv13"; bytes 2..4 read "USB" on a USB receiver
  char serial[8];
  uint32_t refClock[4];
  uint16_t refDivider[4];
  uint8_t pBits[4];
  uint8_t rssiType;
  uint8_t rssiFlags;
  uint8_t spare[2];
  uint16_t agcStart;
  uint16_t agcMid;
  uint16_t agcEnd;
  int16_t dropLevel;
  int16_t rssiTop;
  uint16_t rssiRef;
  int16_t rxGain;
  int16_t rssiRef2;
};
OVK_LAYOUT(sizeof(OV_K7_EEPROM) == 256);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, layoutVersion) == 64);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, minFrequency) == 68);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, firstIf) == 76);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, bands) == 88);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, vcos) == 152);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, dac) == 184);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, model) == 192);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, serial) == 200);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, refClock) == 208);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, refDivider) == 224);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, pBits) == 232);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, rssiType) == 236);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, agcStart) == 240);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, dropLevel) == 246);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, rxGain) == 252);
OVK_LAYOUT(offsetof(OV_K7_EEPROM, rssiRef2) == 254);

// Receiver information built from the EEPROM image; the first word is the size
// of the valid part. The older list record is its first 172 bytes.
struct RADIO_INFO {
  uint32_t size;
  char serial[9];
  char model[9];
  uint32_t minFrequency;
  uint32_t maxFrequency;
  uint8_t bandCount;
  uint8_t bands[64];
  uint32_t firstIf;
  uint8_t vcoCount;
  uint8_t vcos[32];
  uint16_t zero132;
  uint8_t refDividers[8];
  uint8_t unused142[6];
  uint8_t zero148;
  uint8_t pBits[4];
  uint8_t unused153[3];
  uint32_t refClock;
  uint32_t refClock1;
  uint8_t dac[8];
  uint32_t agcStart;
  uint32_t agcMid;
  uint32_t agcEnd;
  int32_t dropLevel;
  int32_t rssiTop;
  uint32_t rssiRef;
};
OVK_LAYOUT(sizeof(RADIO_INFO) == 196);
OVK_LAYOUT(offsetof(RADIO_INFO, serial) == 4);
OVK_LAYOUT(offsetof(RADIO_INFO, model) == 13);
OVK_LAYOUT(offsetof(RADIO_INFO, minFrequency) == 22);
OVK_LAYOUT(offsetof(RADIO_INFO, maxFrequency) == 26);
OVK_LAYOUT(offsetof(RADIO_INFO, bandCount) == 30);
OVK_LAYOUT(offsetof(RADIO_INFO, bands) == 31);
OVK_LAYOUT(offsetof(RADIO_INFO, firstIf) == 95);
OVK_LAYOUT(offsetof(RADIO_INFO, vcoCount) == 99);
OVK_LAYOUT(offsetof(RADIO_INFO, vcos) == 100);
OVK_LAYOUT(offsetof(RADIO_INFO, zero132) == 132);
OVK_LAYOUT(offsetof(RADIO_INFO, refDividers) == 134);
OVK_LAYOUT(offsetof(RADIO_INFO, zero148) == 148);
OVK_LAYOUT(offsetof(RADIO_INFO, pBits) == 149);
OVK_LAYOUT(offsetof(RADIO_INFO, refClock) == 156);
OVK_LAYOUT(offsetof(RADIO_INFO, refClock1) == 160);
OVK_LAYOUT(offsetof(RADIO_INFO, dac) == 164);
OVK_LAYOUT(offsetof(RADIO_INFO, agcStart) == 172);
OVK_LAYOUT(offsetof(RADIO_INFO, dropLevel) == 184);
OVK_LAYOUT(offsetof(RADIO_INFO, rssiRef) == 192);
inline constexpr uint32_t RADIO_INFO_LIST_SIZE = 172;

// Calibration record of K7WrCalib (current layout). The older layout is 18
// bytes: guard, words 1 to 4, words 7 and 8, clock at 14.
struct OV_K7_CALIB {
  uint16_t guard;
  uint16_t words[8];  // EEPROM words 240..254
  uint32_t refClock;
};
OVK_LAYOUT(sizeof(OV_K7_CALIB) == 22);
OVK_LAYOUT(offsetof(OV_K7_CALIB, refClock) == 18);

// Driver requests sent and received whole.
struct FREQUENCY_REQUEST {
  uint64_t hz;
  uint32_t operation;  // K7_FREQ_*; in the reply non-zero = done
  uint32_t reserved;
};
OVK_LAYOUT(sizeof(FREQUENCY_REQUEST) == 16);

struct REFCLOCK_REQUEST {
  uint32_t one;     // 1; in the reply of a set non-zero = accepted
  uint32_t source;  // K7_REFCLOCK_INTERNAL / K7_REFCLOCK_EXTERNAL
  uint32_t hz;      // K7_REFCLOCK_OWN_VALUE or Hz; the clock in a get's reply
};
OVK_LAYOUT(sizeof(REFCLOCK_REQUEST) == 12);

// The event handle and the reply's ring address are 32-bit fields of the
// driver protocol (the 64-bit build carries them as pointer-sized integers).
struct STREAM2_START_REQUEST {
  uintptr_t event;
  uintptr_t ringSizeOrAddress;  // 256,000 in, ring address out
  uint16_t values[3];
  uint16_t unused;
};
OVK_LAYOUT32(sizeof(STREAM2_START_REQUEST) == 16);

struct DSP_TRANSFER_REQUEST {
  uint32_t mask;
  uint32_t selection;
  uint32_t address;
};
OVK_LAYOUT(sizeof(DSP_TRANSFER_REQUEST) == 12);

struct SOFT_AGC_PARAMS {
  uint32_t size;
  uint32_t maxGainDb;  // 0 = soft AGC off
  uint32_t attackMs;
  uint32_t decayMs;
};
OVK_LAYOUT(sizeof(SOFT_AGC_PARAMS) == 16);

#pragma pack(pop)

// Callbacks, called on the library's own threads with the caller's user value.
typedef void(__stdcall* STREAM_CALLBACK)(void* user);
typedef void(__stdcall* DSP_CALLBACK)(void* user);
typedef void(__stdcall* DEMOD_STREAM_CALLBACK)(void* user, const int16_t* samples, uint32_t bytes, uint32_t sampleRate);
typedef void(__stdcall* VECTOR_CALLBACK)(void* user, const int16_t* samples, uint32_t sampleCount);
struct VECTOR_CONTEXT;

// --- Opening, listing and closing receivers ---
OVKAPI int __stdcall K7Open(const char* serial);
OVKAPI int __stdcall OpenRadioDevice(int n);
OVKAPI BOOL __stdcall CloseRadioDevice(int handle);
OVKAPI int __stdcall K7GetRadioList(void* buffer, uint32_t size);
OVKAPI int __stdcall K7GetRadioList2(RADIO_INFO* list, uint32_t size, uint32_t* recordSize);
OVKAPI BOOL __stdcall K7GetInfo(int handle, RADIO_INFO* info);
OVKAPI BOOL __stdcall K7GetEEP(int handle, void* eeprom256);
OVKAPI BOOL __stdcall K7GetPath(int handle, char* buffer, uint32_t size);
OVKAPI const char* __stdcall K7GetPath2(int handle);
OVKAPI BOOL __stdcall IsDeviceConnected(int handle);

// --- Tuning and front-end controls ---
OVKAPI BOOL __stdcall SetFrequency(int handle, uint32_t hz);
OVKAPI BOOL __stdcall K7SetFreqAsync(int handle, uint32_t hz);
OVKAPI BOOL __stdcall K7WaitFreqAsync(int handle);
OVKAPI int __stdcall K7SetFreqPipelined(int handle, uint32_t hz, BOOL now, uint32_t parameter);
OVKAPI int __stdcall K7GetSSPipelined(int handle, int* dbm, uint8_t* raw, int* rssiLow, int* rssiHigh);
OVKAPI BOOL __stdcall SetAtten(int handle, BOOL on);
OVKAPI BOOL __stdcall SetPower(int handle, BOOL on);
OVKAPI BOOL __stdcall SetAGC(int handle, int agc);
OVKAPI BOOL __stdcall SetIFGain(int handle, int gain);
OVKAPI BOOL __stdcall SetIF1ManGain(int handle, int gain);
OVKAPI BOOL __stdcall SetIF2Frequency(int handle, uint32_t hz);
OVKAPI uint32_t __stdcall GetFrequency(int handle);
OVKAPI int __stdcall GetAtten(int handle);
OVKAPI int __stdcall GetPower(int handle);
OVKAPI int __stdcall GetAGC(int handle);
OVKAPI int __stdcall GetIFGain(int handle);
OVKAPI uint32_t __stdcall GetIF2Frequency(int handle);
OVKAPI int __stdcall GetIF1ManGain(int handle);
OVKAPI int __stdcall K7GetLock(int handle, BOOL flag);
OVKAPI int __stdcall K7IsBusy(int handle);
OVKAPI BOOL __stdcall K7GetDebug(int handle, void* buffer64);
OVKAPI uint32_t __stdcall K7GetInternalRSSI(int handle);
OVKAPI BOOL __stdcall K7SetRefClock(int handle, uint32_t hz);
OVKAPI int __stdcall K7GetRefClock(int handle);
OVKAPI BOOL __stdcall K7WrCalib(int handle, OV_K7_CALIB* calib);
OVKAPI BOOL __stdcall K7WrCalib2(int handle, uint32_t guard, uint32_t value);

// --- Signal level ---
OVKAPI int __stdcall GetSignalStrengthdBm(int handle);
OVKAPI int __stdcall GetRawSignalStrength(int handle);
OVKAPI int __stdcall K7GetLastSSdBm(int handle);
OVKAPI int __stdcall K7GetLastRawSS(int handle);

// --- Background block scan ---
OVKAPI BOOL __stdcall K7BlockScan(int handle, uint32_t* frequencies, uint32_t count, int threshold, uint32_t intervalMs,
                                  HWND window, uint32_t message);
OVKAPI BOOL __stdcall K7StopBlockScan(int handle);
OVKAPI BOOL __stdcall K7PauseBlockScan(int handle);
OVKAPI BOOL __stdcall K7ResumeBlockScan(int handle);

// --- Sample streams ---
OVKAPI int __stdcall StreamingStart(int handle, STREAM_CALLBACK callback, void* user);
OVKAPI BOOL __stdcall StreamingStop(int handle);
OVKAPI uint32_t __stdcall StreamingRead(int handle, void* buffer, uint32_t bytes);
OVKAPI uint32_t __stdcall StreamingErrors(int handle);
OVKAPI BOOL __stdcall StreamingFlush(int handle);
OVKAPI int __stdcall Streaming2Start(int handle, uint16_t v1, uint16_t v2, uint16_t v3, STREAM_CALLBACK callback,
                                     void* user);
OVKAPI BOOL __stdcall Streaming2Stop(int handle);
OVKAPI uint32_t __stdcall Streaming2Read(int handle, void* buffer, uint32_t bytes);
OVKAPI BOOL __stdcall Streaming2Flush(int handle);

// --- DSP access and boot ---
OVKAPI uint32_t __stdcall dspOpen(int handle, uint32_t mask, DSP_CALLBACK callback, void* user);
OVKAPI BOOL __stdcall dspClose(int handle, uint32_t mask);
OVKAPI uint32_t __stdcall dspReset(int handle, uint32_t first, uint32_t second);
OVKAPI uint32_t __stdcall dspWrite(int handle, uint32_t mask, uint32_t mask2, uint32_t address, const uint16_t* words,
                                   uint32_t count);
OVKAPI uint32_t __stdcall dspRead(int handle, uint32_t mask, uint32_t mask2, uint32_t address, uint16_t* words,
                                  uint32_t count);
OVKAPI BOOL __stdcall dspBoot(int handle, uint32_t mask, uint32_t mask2, const uint16_t* image, uint32_t words);

// --- DSP demodulator (advanced mode) ---
OVKAPI BOOL __stdcall SetAdvancedMode(int handle, BOOL on, const char* calibrationFile);
OVKAPI int __stdcall GetAdvancedMode(int handle);
OVKAPI BOOL __stdcall SetupStreams(int handle, DEMOD_STREAM_CALLBACK ifCallback, void* ifUser,
                                   DEMOD_STREAM_CALLBACK audioCallback, void* audioUser);
OVKAPI BOOL __stdcall SetMode(int handle, int mode);
OVKAPI int __stdcall GetMode(int handle);
OVKAPI BOOL __stdcall SetIFBandwidth(int handle, uint32_t hz);
OVKAPI uint32_t __stdcall GetIFBandwidth(int handle);
OVKAPI BOOL __stdcall SetIFShift(int handle, int hz);
OVKAPI int __stdcall GetIFShift(int handle);
OVKAPI BOOL __stdcall SetPassbandOffset(int handle, int hz);
OVKAPI int __stdcall GetPassbandOffset(int handle);
OVKAPI BOOL __stdcall SetAudioBandwidth(int handle, uint32_t hz);
OVKAPI uint32_t __stdcall GetAudioBandwidth(int handle);
OVKAPI BOOL __stdcall SetAudioGain(int handle, int gain);
OVKAPI int __stdcall GetAudioGain(int handle);
OVKAPI BOOL __stdcall SetVolume(int handle, uint32_t volume);
OVKAPI uint32_t __stdcall GetVolume(int handle);
OVKAPI BOOL __stdcall SetSoftAGC(int handle, SOFT_AGC_PARAMS* params);
OVKAPI BOOL __stdcall GetSoftAGC(int handle, SOFT_AGC_PARAMS* params);
OVKAPI BOOL __stdcall SetNotchFilter(int handle, BOOL on, int hz, uint32_t width);
OVKAPI int __stdcall GetNotchFilter(int handle, int* hz, int* width);
OVKAPI BOOL __stdcall SetNoiseBlanker(int handle, BOOL on, uint32_t level);
OVKAPI int __stdcall GetNoiseBlanker(int handle, int* level, int* level2);
OVKAPI BOOL __stdcall SetFMAFSquelchLevel(int handle, uint32_t level);
OVKAPI uint32_t __stdcall GetFMAFSquelchLevel(int handle);
OVKAPI BOOL __stdcall SetISBAudioChannel(int handle, int channel);
OVKAPI int __stdcall GetISBAudioChannel(int handle);
OVKAPI BOOL __stdcall SetCWTone(int handle, uint32_t hz);
OVKAPI uint32_t __stdcall GetCWTone(int handle);
OVKAPI int __stdcall GetTuneError(int handle);
OVKAPI int __stdcall GetFrequencyDeviation(int handle);
OVKAPI int __stdcall GetAMDepth(int handle);

// --- Multi-receiver vector acquisition ---
OVKAPI VECTOR_CONTEXT* __stdcall VectorOpen(const char** serials, uint32_t count, VECTOR_CALLBACK callback, void* user,
                                            int* failedMember);
OVKAPI void __stdcall VectorClose(VECTOR_CONTEXT* context);
OVKAPI BOOL __stdcall VectorSetFrequency(VECTOR_CONTEXT* context, uint32_t hz, uint32_t unused);
OVKAPI BOOL __stdcall VectorSetPower(VECTOR_CONTEXT* context, BOOL on);
