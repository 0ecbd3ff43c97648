/*
 * Builds a receiver's settings in layers: the defaults, then a recording name under the plug-in
 * folder, then the stored record over both. LoadSettings reads, converts old gains, saves and
 * reads again, so the second read shows whether the save took.
 */
#include "SettingsFile.h"

#include <windows.h>

#include <algorithm>

#include "KeyedRecordFile.h"

namespace {

// The defaults, with the recording name in the plug-in's own tree, overlaid
// by what the file holds for this key.
void ReadRecord(SettingsRecord* settings, const char* pluginFolder, const char* path, uint32_t key) {
  *settings = DefaultSettings;
  char* name = settings->RecordFileName;
  const size_t room = sizeof settings->RecordFileName - 1;
  // folder + tail is at most 1,023, so the terminator stays inside the 1,024-byte field even with
  // an overlong folder.
  const size_t folder = std::min(StringLength(pluginFolder), room);
  MemoryCopy(name, pluginFolder, folder);
  const size_t tail = std::min(sizeof kDefaultRecordingName - 1, room - folder);
  MemoryCopy(name + folder, kDefaultRecordingName, tail);
  name[folder + tail] = '\0';
  ReadKeyedRecord(path, settings, sizeof(SettingsRecord), &key, sizeof key);
  CheckLoadedSettings(settings);
}

}  // namespace

void LoadSettings(SettingsRecord* settings, const char* pluginFolder, uint32_t key, KQString* configPath) {
  if (!pluginFolder) pluginFolder = "";
  KQString_Set_String(configPath, pluginFolder);
  KQString_Add_String(configPath, kSettingsFileName);
  ReadRecord(settings, pluginFolder, configPath->text, key);
  if (settings->ConfigConversionFlag == 0) ConvertAudioGains(settings);
  SaveSettings(*settings, configPath->text, key);
  ReadRecord(settings, pluginFolder, configPath->text, key);
  // ReadRecord starts from the defaults, whose flag is 0; a flag still 0 here means the converted
  // record did not come back.
  if (settings->ConfigConversionFlag == 0) {
    DeleteFileA(configPath->text);
    ConvertAudioGains(settings);
  }
  ClampLoadedValues(settings);
}

int32_t SaveSettings(const SettingsRecord& settings, const char* configPath, uint32_t key) {
  return WriteKeyedRecord(configPath, &settings, sizeof(SettingsRecord), &key, sizeof key);
}
