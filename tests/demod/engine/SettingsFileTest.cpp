// Loading and saving a receiver's settings in the plug-in folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "KeyedRecordFile.h"
#include "SettingsFile.h"
#include "TempDir.h"

namespace {

using ovktest::ReadFileBytes;
using ovktest::TempDir;
using ovktest::WriteFileBytes;

std::string Int32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string RecordBytes(const SettingsRecord& s, size_t n = sizeof(SettingsRecord)) {
  return std::string(reinterpret_cast<const char*>(&s), n);
}

class SettingsFileTest : public testing::Test {
 protected:
  SettingsFileTest() { KQString_Construct(&configPath); }
  ~SettingsFileTest() override { KQString_Destruct(&configPath, 0); }

  void Load() { LoadSettings(&settings, folder.c_str(), key, &configPath); }
  std::string File() const { return ReadFileBytes(folder + kSettingsFileName); }
  std::string Stored(const SettingsRecord& s) const { return Int32(int32_t(key)) + Int32(4712) + RecordBytes(s); }
  // Saves the loaded record with another volume: the file then holds just
  // that record, and the next load reads it back.
  void ExpectSavedAndReadBack(int32_t volume) {
    settings.VolumeLevel = volume;
    EXPECT_EQ(SaveSettings(settings, configPath.text, key), 1);
    EXPECT_EQ(File(), Stored(settings));
    SettingsRecord again{};
    LoadSettings(&again, folder.c_str(), key, &configPath);
    EXPECT_EQ(again.VolumeLevel, volume);
  }

  TempDir dir;
  std::string folder = dir.path() + "\\Plugins\\";
  uint32_t key = SerialKey("12345678");
  SettingsRecord settings{};
  KQString configPath;
};

TEST_F(SettingsFileTest, AFreshFolderEndsWithOneConvertedRecord) {
  Load();
  EXPECT_EQ(std::string(configPath.text), folder + "K751Demod_Config.dat");
  EXPECT_EQ(std::string(settings.RecordFileName), folder + "..\\Recordings\\untitled.wav");
  EXPECT_EQ(settings.ConfigConversionFlag, 1);
  EXPECT_EQ(settings.ModeSettings[0].AudioGain, 32);
  EXPECT_EQ(settings.ModeSettings[7].AudioGain, 64);

  const std::string file = File();
  ASSERT_EQ(file.size(), 4720u);
  EXPECT_EQ(file.substr(0, 8), std::string("\x78\x56\x74\x10", 4) + Int32(4712));
  EXPECT_EQ(file, Stored(settings));
}

TEST_F(SettingsFileTest, GainsAreConvertedExactlyOnce) {
  SettingsRecord stored = DefaultSettings;
  stored.ModeSettings[4].AudioGain = 5;
  struct Row {
    uint8_t flag;
    double want;
  };
  for (const Row& r : {Row{1, 5}, Row{0, 80}}) {
    stored.ConfigConversionFlag = r.flag;
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(folder + kSettingsFileName, Stored(stored)));
    Load();
    EXPECT_EQ(settings.ModeSettings[4].AudioGain, r.want) << int(r.flag);
    Load();  // the second start finds the converted record
    EXPECT_EQ(settings.ModeSettings[4].AudioGain, r.want) << int(r.flag);
    EXPECT_EQ(settings.ModeSettings[7].AudioGain, r.flag ? 4 : 64);
  }
}

TEST_F(SettingsFileTest, AnOlderShortRecordKeepsDefaultsBehindItAndGrows) {
  SettingsRecord older = DefaultSettings;
  older.VolumeLevel = 20;
  older.LoopPlayback = 1;  // beyond the 4,000 stored bytes
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string other = Int32(7) + Int32(3) + "xyz";
  ASSERT_TRUE(
      WriteFileBytes(folder + kSettingsFileName, Int32(int32_t(key)) + Int32(4000) + RecordBytes(older, 4000) + other));
  Load();
  EXPECT_EQ(settings.VolumeLevel, 20);
  EXPECT_EQ(settings.LoopPlayback, 0);
  EXPECT_EQ(settings.ModeSettings[0].AudioGain, 32);
  EXPECT_EQ(File(), other + Stored(settings));
}

TEST_F(SettingsFileTest, StoredFieldsAreCheckedBeforeUse) {
  SettingsRecord stored = DefaultSettings;
  stored.ConfigConversionFlag = 1;
  stored.ModeId = 40;
  stored.SagcSpeed = 9;
  stored.SecondaryOutput = 7;
  std::memset(stored.RecordFileName, 'r', sizeof stored.RecordFileName);
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(folder + kSettingsFileName, Stored(stored)));
  Load();
  EXPECT_EQ(settings.ModeId, 0);
  EXPECT_EQ(settings.SagcSpeed, 0);
  EXPECT_EQ(settings.SecondaryOutput, 0);
  EXPECT_EQ(std::strlen(settings.RecordFileName), 1023u);
}

// A damaged or foreign file must not reach the integer conversions: values
// are brought into the edits' ranges, and one that is no number takes its
// default.
TEST_F(SettingsFileTest, LoadedValuesAreClampedToTheEditsRanges) {
  SettingsRecord stored = DefaultSettings;
  stored.ConfigConversionFlag = 1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  stored.CwToneFrequency = 1000000;
  stored.ModeSettings[0].AudioGain = 1e300;
  stored.ModeSettings[1].AudioGain = nan;
  stored.ModeSettings[2].AudioGain = -5;
  stored.ModeSettings[0].IfPresets[3] = 1e12;
  stored.ModeSettings[0].IfPresets[4] = nan;
  stored.ModeSettings[0].IfPresets[5] = -1;
  stored.ModeSettings[0].IfBandwidth = std::numeric_limits<double>::infinity();
  stored.ModeSettings[4].IfBandwidth = 1e9;
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(folder + kSettingsFileName, Stored(stored)));
  Load();
  EXPECT_EQ(settings.CwToneFrequency, 8000);
  EXPECT_EQ(settings.ModeSettings[0].AudioGain, 2047);
  EXPECT_EQ(settings.ModeSettings[1].AudioGain, 32);  // the default, converted
  EXPECT_EQ(settings.ModeSettings[2].AudioGain, 1);
  EXPECT_EQ(settings.ModeSettings[0].IfPresets[3], 15000);
  EXPECT_EQ(settings.ModeSettings[0].IfPresets[4], 5000);
  EXPECT_EQ(settings.ModeSettings[0].IfPresets[5], 1);
  EXPECT_EQ(settings.ModeSettings[0].IfBandwidth, 3000);
  EXPECT_EQ(settings.ModeSettings[4].IfBandwidth, 7500);
  stored.CwToneFrequency = -3;
  ASSERT_TRUE(WriteFileBytes(folder + kSettingsFileName, Stored(stored)));
  Load();
  EXPECT_EQ(settings.CwToneFrequency, 0);
}

// A file cut short inside its only record: the load gives the defaults, and
// the record saved then (and at the close) reads back whole, not as a
// record shifted behind the damaged head.
TEST_F(SettingsFileTest, ACutShortFileEndsWithOneWholeRecord) {
  const std::string whole = Stored(DefaultSettings);
  const std::string cut[] = {whole.substr(0, 8), whole.substr(0, whole.size() - 1)};
  for (const std::string& content : cut) {
    SCOPED_TRACE(content.size());
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(folder + kSettingsFileName, content));
    Load();
    EXPECT_EQ(settings.ModeSettings[0].IfBandwidth, 3000);
    EXPECT_EQ(settings.ModeSettings[0].AudioGain, 32);
    EXPECT_EQ(settings.CwToneFrequency, 800);
    EXPECT_EQ(settings.VolumeLevel, 10);
    ExpectSavedAndReadBack(4);
  }
}

TEST_F(SettingsFileTest, SaveRewritesTheRecordInPlace) {
  Load();
  ExpectSavedAndReadBack(3);
  SettingsRecord again{};
  // The demo receiver's record sits beside it under its own key.
  LoadSettings(&again, folder.c_str(), SerialKey("**DEMO**"), &configPath);
  EXPECT_EQ(File().size(), 2 * 4720u);
}

// A record that cannot be written back (here the file's name is taken by a
// folder) does not read back: the panel still runs on converted gains.
TEST_F(SettingsFileTest, ARecordThatDoesNotReadBackStillRunsConverted) {
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + kSettingsFileName).c_str(), nullptr);
  Load();
  EXPECT_EQ(settings.ConfigConversionFlag, 1);
  EXPECT_EQ(settings.ModeSettings[0].AudioGain, 32);
  EXPECT_EQ(std::string(settings.RecordFileName), folder + "..\\Recordings\\untitled.wav");
}

}  // namespace
