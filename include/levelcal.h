#pragma once
// The calibration library levelcal: turns a level on the receiver's 0..255
// scale into a calibrated level in dBm for a model and a frequency.
// Loaded by name ("levelcal.dll" / "LevelCal") and bound with GetProcAddress.
#include <cstdint>

#include "ovk_abi.h"

#pragma pack(push, 1)
struct LEVEL_RECORD {
  uint32_t size;  // 33
  uint8_t raw;    // level on the 0..255 scale (in)
  double dbm;     // calibrated level (out; valid when GetCS returns -1)
  uint8_t unused[20];
};
#pragma pack(pop)
OVK_LAYOUT(sizeof(LEVEL_RECORD) == 33);
OVK_LAYOUT(offsetof(LEVEL_RECORD, raw) == 4);
OVK_LAYOUT(offsetof(LEVEL_RECORD, dbm) == 5);

// GetCS's answer when it filled the record's level.
constexpr int LEVELCAL_FILLED = -1;
// A calibration handle that names no calibration (callers keep it when none is loaded).
constexpr int LEVELCAL_NO_HANDLE = -8;

// handle >= 0, or negative when the file cannot be read.
using LoadCALFileFn = int(__stdcall*)(const char* file);
// LEVELCAL_FILLED when rec->dBm was written, otherwise 0.
using GetCSFn = int(__stdcall*)(int handle, const char* modelKey, int reserved, uint64_t hz, LEVEL_RECORD* rec);
// Any handle is accepted; one that names no calibration is ignored.
using UnloadFn = void(__stdcall*)(int handle);
