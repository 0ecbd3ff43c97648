// The settings model of "ovk751.ini": defaults, round trip, section and key
// order, and the rules applied on loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "K7Settings.h"
#include "SettingsAwayFromDefaults.h"
#include "TempDir.h"
#include "vcl/FormatSettings.h"
#include "vcl/IniFile.h"

namespace {

// Saves and loads the settings through a real ini file in a temporary folder and checks the result
// from both sides. Read goes through ReadSettings, while a separate TIniFile on the same path
// plants single values beforehand or looks at the raw keys and texts afterwards. Section names end
// in the receiver's serial, so the tests build them from a prefix and SERIAL. A last test covers
// the resolution texts, which need no file.
const char* const SERIAL = "**DEMO**";
const char* const DEMODULATOR = "K751 Demodulator";
const char* const FOLDER = "C:\\prog\\";

class K7SettingsTest : public ::testing::Test {
 protected:
  ovktest::TempDir dir;
  // Members are initialised in the order they are declared: the folder has to exist before this
  // path is built, and the path before ini takes it.
  std::string file = dir.file("ovk751.ini");
  TIniFile ini{file};

  TK7Settings Read() const { return ReadSettings(file, SERIAL, DEMODULATOR, FOLDER); }
  // Takes the section's prefix, such as "Scope-", and returns the keys in the order ReadSection
  // lists them, so that comparing with a vector checks the order as well as the names.
  std::vector<std::string> Keys(const std::string& section) {
    TStringList keys;
    ini.ReadSection(section + SERIAL, &keys);
    std::vector<std::string> out;
    for (int i = 0; i < keys.Count(); ++i) out.push_back(keys[i]);
    return out;
  }
};

TEST_F(K7SettingsTest, MissingFileGivesTheDefaults) {
  TK7Settings expected;
  // The demodulator and the folder of the memory file come from the arguments of ReadSettings, so
  // a plain TK7Settings lacks them and they are filled in here.
  expected.Demodulator = DEMODULATOR;
  expected.MemoryFile = std::string(FOLDER) + "K7memory.k7m";
  EXPECT_EQ(Read(), expected);
  // The comparison above would still pass if a default changed in the struct, since both sides
  // would follow it; these literal values pin three of them down.
  EXPECT_EQ(expected.Frequency, 1000000);
  EXPECT_EQ(expected.ScopeHeight, 200);
  EXPECT_EQ(expected.DelayMs, 5000);
}

TEST_F(K7SettingsTest, SavedSettingsComeBack) {
  const TK7Settings s = settingstest::AwayFromDefaults();
  // The folder starts empty, so what is read back below can only come from this save or from the
  // defaults. Values away from the defaults make a key that is not saved or not read show up as a
  // difference.
  WriteSettings(file, SERIAL, s, false);

  TK7Settings back = Read();
  // Written only: the window takes mute from elsewhere. Volume and mode
  // come back to be written again by a run that never sets them.
  back.Mute = s.Mute;
  EXPECT_EQ(back, s);
}

TEST_F(K7SettingsTest, DefaultsAreWrittenSectionBySectionInOrder) {
  TK7Settings s;
  s.Demodulator = DEMODULATOR;
  s.MemoryFile = "K7memory.k7m";
  WriteSettings(file, SERIAL, s, false);

  TStringList sections;
  ini.ReadSections(&sections);
  // Comparing the whole text checks the order of the sections and also that no further one was
  // written.
  EXPECT_EQ(sections.Text(),
            "Receiver-**DEMO**\r\nApplication-**DEMO**\r\nScanner-**DEMO**\r\nScope-**DEMO**\r\n"
            "S-Meter-**DEMO**\r\nExclusions-**DEMO**\r\n");
  using Names = std::vector<std::string>;
  EXPECT_EQ(Keys("Receiver-"),
            (Names{"Freq", "CalFile", "AGC", "Atten", "Squelch", "Power", "IFGain", "Mute", "Volume", "Mode", "AFC"}));
  EXPECT_EQ(Keys("Application-"),
            (Names{"VFO1",        "VFO2",       "VFO3",   "VFO4",     "VFO1mode",  "VFO2mode",  "VFO3mode",
                   "VFO4mode",    "VFO1bw",     "VFO2bw", "VFO3bw",   "VFO4bw",    "VFO1shift", "VFO2shift",
                   "VFO3shift",   "VFO4shift",  "VFO",    "MHz",      "Stayontop", "Left",      "Top",
                   "Demodulator", "MemoryFile", "Step",   "AutoStep", "TimeSource"}));
  EXPECT_EQ(Keys("Scanner-"), (Names{"DelayTime", "OnLost", "MemGroups", "EnableGroups", "StopOnFound", "Mode"}));
  EXPECT_EQ(Keys("Scope-"),
            (Names{"Visible", "Height", "Start", "Stop", "VBW", "RBW", "Continuous", "ShowMin", "ShowMax", "ShowDiff",
                   "DoAvg", "ShowMarker", "MarkerZoom", "DeltaMode", "Period", "Gain"}));
  EXPECT_EQ(Keys("S-Meter-"), (Names{"Unit", "Peak", "Avg", "AvgTime"}));
  EXPECT_EQ(Keys("Exclusions-"), (Names{"Enable"}));

  struct Value {
    const char *section, *key, *text;
  };
  // These are the texts in the file, whose units can differ from the fields: a DelayMs of 5000 is
  // stored as DelayTime 5. The "?" fallback makes a missing key fail, as no expected text is "?".
  for (const Value v : {Value{"Receiver-", "Freq", "1000000"}, Value{"Receiver-", "CalFile", "ovk751.cal"},
                        Value{"Receiver-", "AGC", "2"},        Value{"Receiver-", "Atten", "0"},
                        Value{"Receiver-", "Squelch", "-130"}, Value{"Receiver-", "Power", "1"},
                        Value{"Receiver-", "IFGain", "60"},    Value{"Application-", "VFO", "1"},
                        Value{"Application-", "MHz", "1"},     Value{"Application-", "Top", "100"},
                        Value{"Application-", "Step", "1000"}, Value{"Application-", "TimeSource", "0"},
                        Value{"Scanner-", "DelayTime", "5"},   Value{"Scanner-", "OnLost", "1"},
                        Value{"Scope-", "Height", "200"},      Value{"Scope-", "Start", "500000"},
                        Value{"Scope-", "Stop", "1800000"},    Value{"Scope-", "VBW", "10000"},
                        Value{"Scope-", "ShowMarker", "1"},    Value{"Scope-", "Gain", "40"},
                        Value{"S-Meter-", "AvgTime", "1"},     Value{"Exclusions-", "Enable", "1"}})
    EXPECT_EQ(ini.ReadString(std::string(v.section) + SERIAL, v.key, "?"), v.text) << v.section << v.key;
}

TEST_F(K7SettingsTest, KeysThatAreLeftOutOfTheFile) {
  TK7Settings s;
  s.ActiveVfo = 0;     // no VFO button down
  s.Demodulator = "";  // none started
  // The alias is no part of the settings written below, so it is put in beforehand to show that a
  // save leaves a foreign key in the section alone.
  ini.WriteString(std::string("Application-") + SERIAL, "Alias", "Roof antenna");
  WriteSettings(file, SERIAL, s, /*slaveMode=*/true);

  const std::vector<std::string> keys = Keys("Application-");
  // Left and Top are written when the slave mode argument is false, as the key order test shows;
  // here it is true and they have to be missing.
  for (const char* absent : {"VFO", "Left", "Top", "Demodulator"})
    EXPECT_EQ(std::find(keys.begin(), keys.end(), absent), keys.end()) << absent;
  EXPECT_EQ(ReadAlias(file, SERIAL), "Roof antenna");
  // The alias belongs to one serial's section, so another receiver gets an empty one.
  EXPECT_EQ(ReadAlias(file, "00000001"), "");
}

TEST_F(K7SettingsTest, LoadRules) {
  struct Rule {
    const char *section, *key, *text;
    // A predicate instead of an expected text, because the rules look at fields of different types
    // and one of them checks two results: a Stop of 100 is kept in ScopeStop, while ScopePlotStop
    // answers 500000, the default Start.
    std::function<bool(const TK7Settings&)> holds;
  };
  // Out-of-range values meet two treatments. Some fall back to the default, as VFO 5 gives 1 and
  // OnLost 3 gives 1; others go to the nearest limit, as Height 100 gives 170, RBW 12 gives 9 and
  // RBW -1 gives 0. Flags differ too: Atten 5 counts as on, but MHz 2 as off. A bare memory file
  // name gets the program folder in front, while "sub\x.k7m", which has a backslash, stays as it
  // is. The VFO2 value equals 3000000000 - 4294967296 and is kept negative.
  const Rule rules[] = {
      {"Receiver-", "CalFile", "ovk742.cal", [](auto& s) { return s.CalFile == "ovk751.cal"; }},
      {"Receiver-", "CalFile", "", [](auto& s) { return s.CalFile == "ovk751.cal"; }},
      {"Receiver-", "CalFile", "lab.cal", [](auto& s) { return s.CalFile == "lab.cal"; }},
      {"Receiver-", "Atten", "5", [](auto& s) { return s.Attenuator; }},
      {"Receiver-", "Freq", "14250000", [](auto& s) { return s.Frequency == 14250000; }},
      {"Receiver-", "Freq", "1e300", [](auto& s) { return s.Frequency == 1000000; }},
      {"Application-", "VFO2", "-1294967296", [](auto& s) { return s.Vfo[1].Frequency == -1294967296; }},
      {"Application-", "VFO", "4", [](auto& s) { return s.ActiveVfo == 4; }},
      {"Application-", "VFO", "5", [](auto& s) { return s.ActiveVfo == 1; }},
      {"Application-", "VFO", "0", [](auto& s) { return s.ActiveVfo == 1; }},
      {"Application-", "MHz", "2", [](auto& s) { return !s.MHz; }},
      {"Application-", "Stayontop", "2", [](auto& s) { return !s.StayOnTop; }},
      {"Application-", "MemoryFile", "club.k7m", [](auto& s) { return s.MemoryFile == "C:\\prog\\club.k7m"; }},
      {"Application-", "MemoryFile", "", [](auto& s) { return s.MemoryFile == "C:\\prog\\K7memory.k7m"; }},
      {"Application-", "MemoryFile", "D:\\x.k7m", [](auto& s) { return s.MemoryFile == "D:\\x.k7m"; }},
      {"Application-", "MemoryFile", "sub\\x.k7m", [](auto& s) { return s.MemoryFile == "sub\\x.k7m"; }},
      {"Application-", "Demodulator", "", [](auto& s) { return s.Demodulator == ""; }},
      {"Scanner-", "DelayTime", "7", [](auto& s) { return s.DelayMs == 7000; }},
      {"Scanner-", "OnLost", "3", [](auto& s) { return s.ResumeRule == 1; }},
      {"Scanner-", "OnLost", "0", [](auto& s) { return s.ResumeRule == 0; }},
      {"Scanner-", "Mode", "2", [](auto& s) { return s.ScanKind == 2; }},
      {"Scanner-", "Mode", "3", [](auto& s) { return s.ScanKind == 0; }},
      {"Scope-", "Height", "100", [](auto& s) { return s.ScopeHeight == 170; }},
      {"Scope-", "Height", "171", [](auto& s) { return s.ScopeHeight == 171; }},
      {"Scope-", "RBW", "12", [](auto& s) { return s.RBW == 9; }},
      {"Scope-", "RBW", "-1", [](auto& s) { return s.RBW == 0; }},
      {"Scope-", "Stop", "100", [](auto& s) { return s.ScopeStop == 100 && s.ScopePlotStop() == 500000; }},
  };
  for (const Rule& r : rules) {
    // Every rule starts without a file, so that all other keys are at their defaults; the
    // ScopePlotStop rule, for one, relies on the default Start.
    DeleteFileA(file.c_str());
    ini.WriteString(std::string(r.section) + SERIAL, r.key, r.text);
    EXPECT_TRUE(r.holds(Read())) << r.section << r.key << "=" << r.text;
  }
}

TEST_F(K7SettingsTest, RulesHoldAcrossASave) {
  ini.WriteString(std::string("Scope-") + SERIAL, "RBW", "12");
  TK7Settings s = Read();
  // Set past the loading rules, so the 1 found in the file below shows that saving applies the
  // rule for OnLost itself.
  s.ResumeRule = 3;
  WriteSettings(file, SERIAL, s, false);
  EXPECT_EQ(ini.ReadString(std::string("Scope-") + SERIAL, "RBW", ""), "9");
  EXPECT_EQ(ini.ReadString(std::string("Scanner-") + SERIAL, "OnLost", ""), "1");
  EXPECT_EQ(Read().ResumeRule, 1);
}

TEST_F(K7SettingsTest, WriteFailureRaises) {
  // The folder in this path does not exist, so the file cannot be created and the failure has to
  // reach the caller as an exception.
  EXPECT_THROW(WriteSettings(dir.file("no such folder\\ovk751.ini"), SERIAL, TK7Settings{}, false), EIniFileException);
}

TEST(ResolutionTest, WholeKilohertzShowInKilohertz) {
  DecimalSeparator = '.';
  // Each step doubles the one before, 15.625 Hz times 2 to the power of i: index 5 gives 500 Hz
  // and index 6 gives 1000 Hz, the first shown in kHz.
  const char* const texts[] = {"15.625 Hz", "31.25 Hz", "62.5 Hz", "125 Hz", "250 Hz",
                               "500 Hz",    "1 kHz",    "2 kHz",   "4 kHz",  "8 kHz"};
  for (int i = 0; i < RESOLUTION_COUNT; ++i) EXPECT_EQ(ResolutionText(i), texts[i]) << i;
  // An index past the end takes the last entry, 9.
  EXPECT_EQ(ResolutionText(12), "8 kHz");
  // 15.625 is 125/8 and so exact in binary, which allows comparing without a tolerance.
  EXPECT_EQ(ResolutionHz(0), 15.625);
}

}  // namespace
