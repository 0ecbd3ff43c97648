#pragma once
// Where and how a panel keeps its receiver's SettingsRecord: one entry of
// K751Demod_Config.dat in the plug-in folder, keyed by SerialKey.
#include <cstdint>

#include "SettingsRecord.h"
#include "ovk751rt.h"

constexpr char kSettingsFileName[] = "K751Demod_Config.dat";
constexpr char kDefaultRecordingName[] = "..\\Recordings\\untitled.wav";

// Loads the record of a receiver when its panel is built. pluginFolder ends
// in a backslash; configPath receives the settings file's path. A record of
// the older gain unit is converted and written back, which also creates the
// file on a first start. When the record does not read back, the file is
// deleted and the panel runs on the converted values until it saves.
void LoadSettings(SettingsRecord* settings, const char* pluginFolder, uint32_t key, KQString* configPath);

// Stores the record under key: 1 when written.
int32_t SaveSettings(const SettingsRecord& settings, const char* configPath, uint32_t key);
