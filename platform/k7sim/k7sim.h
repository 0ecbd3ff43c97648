#pragma once
// The simulated receiver device behind the API library's device seam, with the
// controls that tests use to set it up and to watch what the library sends.
// Its state lives in a named mapping, so every process of a test sees the same
// devices.
#include <cstdint>

#include <windows.h>

#include "ovk7510api.h"

#ifdef K7SIM_BUILD
#define K7SIM_API extern "C" __declspec(dllexport)
#else
#define K7SIM_API extern "C" __declspec(dllimport)
#endif

inline constexpr int kSimMaxDevices = 20;
inline constexpr int kSimLogSize = 512;
inline constexpr int kSimLevelScriptSize = 64;

// A device's registers, as the driver would keep them.
struct SimRegisters {
  uint32_t power;
  uint32_t frequency;
  uint32_t attenuator;
  uint32_t agc;
  uint32_t ifGain;
  uint32_t if1Gain;
  uint32_t if2Frequency;
  uint32_t refClock;
  uint32_t refSource;
  uint32_t lockStatus;
  uint32_t busy;
  uint32_t rssi;  // GET_INTERNAL_RSSI answer
  int32_t level;  // dBm x 10 at frequencies without a scripted level
  uint8_t debug[64];
};

// One driver request as the simulator saw it.
struct SimCall {
  uint32_t pid;
  int32_t device;
  uint32_t code;
  uint32_t inValue;  // "neither" requests: the input pointer; else the first input word
  uint32_t inSize;
  uint32_t outSize;
  uint32_t result;
  uint32_t bytes;
  uint8_t in[24];  // the first input bytes of a buffered request
};

// Devices: added plugged, in order; the index names them in the other calls.
K7SIM_API void SimReset();
K7SIM_API int SimAddDevice(const char* serial, BOOL usb);
K7SIM_API void SimSetEeprom(int device, const OV_K7_EEPROM* image);
K7SIM_API void SimGetPath(int device, char* buffer, uint32_t size);
K7SIM_API SimRegisters* SimRegs(int device);
K7SIM_API BOOL SimIsOpen(int device);
// Level in dBm x 10 answered at one frequency (TUNE_AND_MEASURE, QUERY_LEVEL).
K7SIM_API void SimScriptLevel(int device, uint32_t hz, int32_t level);

// Faults: the detail query of one interface index fails; enumerating one index
// fails with an error other than "no more items"; a code fails n times (-1 =
// always, 0 = never again).
K7SIM_API void SimFailDetail(int index);
K7SIM_API void SimFailEnumeration(int index);
K7SIM_API void SimFailCode(uint32_t code, int times);

// Streams (0 = first, 1 = second) of a device opened by this process. The
// ring is the one the driver maps: header, then the data area.
struct SimRing {
  uint32_t size;
  volatile uint32_t write;
  volatile uint32_t read;
  volatile LONG overruns;
  uint8_t data[1];
};
K7SIM_API SimRing* SimStreamRing(int device, int stream);
K7SIM_API BOOL SimStreamActive(int device, int stream);
// Writes data into a running stream's ring (counting an overrun when it is
// full) and signals the stream's event; returns the bytes written.
K7SIM_API uint32_t SimStreamPush(int device, int stream, const void* data, uint32_t bytes);

// Hot-plug: the device goes or comes back, and this process's hidden
// "__OVK751API__" window hears of it.
K7SIM_API void SimUnplug(int device);
K7SIM_API void SimPlug(int device);

// Each measuring TUNE_AND_MEASURE takes this long.
K7SIM_API void SimSetMeasureDelay(uint32_t ms);

// How many times a process opened the receivers' interface list.
K7SIM_API LONG SimEnumerationCount();

// The request log (all processes, oldest first).
K7SIM_API int SimLogCount();
K7SIM_API BOOL SimLogEntry(int index, SimCall* call);
K7SIM_API void SimClearLog();
