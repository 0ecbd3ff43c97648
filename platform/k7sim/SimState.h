#pragma once
#include "k7sim.h"

inline constexpr char kSimStateName[] = "OVK751K7SimState";

struct SimLevel {
  uint32_t hz;
  int32_t level;
};

struct SimDevice {
  int32_t plugged;
  volatile LONG openPid;
  int32_t usb;
  char path[128];
  OV_K7_EEPROM eeprom;
  SimRegisters regs;
  int32_t levelCount;
  SimLevel levels[kSimLevelScriptSize];
};

struct SimState {
  int32_t deviceCount;
  SimDevice devices[kSimMaxDevices];
  int32_t failDetailIndex;
  int32_t failEnumIndex;
  uint32_t failCode;
  volatile LONG failTimes;
  volatile LONG enumerations;
  uint32_t measureDelayMs;
  volatile LONG logCount;
  SimCall log[kSimLogSize];
};

// The state shared by every process of a test; null when it cannot be mapped.
SimState* Sim();

SimDevice* SimDeviceAt(int index);
