// A receiver serial as part of file and section names: the serials receivers
// give stay as they are; a damaged one (any bytes from the EEPROM) neither
// leaves the program folder, nor breaks or grows the settings file, nor loses
// its receiver's settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AutoStepList.h"
#include "ExclusionList.h"
#include "K7Settings.h"
#include "ListFileFixture.h"
#include "SerialName.h"
#include "SettingsAwayFromDefaults.h"
#include "TempDir.h"
#include "vcl/IniFile.h"
#include "vcl/StringList.h"

using namespace filestest;

namespace {

TEST(SerialNameTest, SerialsOfRealReceiversStayAsTheyAre) {
  for (const char* serial : {"12345678", "K7AB0042", "ab-_ 9Z", ""}) {
    EXPECT_EQ(SerialName(serial, TSerialUse::Section), serial);
    EXPECT_EQ(SerialName(serial, TSerialUse::FileName), serial);
  }
  // The demo receiver's sections keep their names; its files are "demo".
  EXPECT_EQ(SerialName("**DEMO**", TSerialUse::Section), "**DEMO**");
  EXPECT_EQ(ListFileSerial("**DEMO**", true), "demo");
  EXPECT_EQ(ListFileSerial("12345678", false), "12345678");
}

// Serials as a damaged EEPROM may give them.
const std::vector<std::string> kDamaged = {
    "..\\..\\x", "a\r\nb]c", "C:x", "a*b", "a?b", "a|b", "a/b", "[x]", "a=b", "\xC4\xD6", std::string("a\0b", 3),
    "#6162",  // looks like a name made from another serial
};

TEST(SerialNameTest, DamagedSerialsGetDistinctSafeNames) {
  std::set<std::string> names;
  for (const std::string& serial : kDamaged) {
    const AnsiString file = SerialName(serial, TSerialUse::FileName);
    EXPECT_EQ(file.find_first_not_of("#0123456789ABCDEF"), std::string::npos) << file;
    EXPECT_EQ(file, ListFileSerial(serial, false));
    EXPECT_TRUE(names.insert(file).second) << file;
  }
  EXPECT_EQ(SerialName("..\\x", TSerialUse::FileName), "#2E2E5C78");
  EXPECT_EQ(SerialName("a*b", TSerialUse::Section), "a*b");
  EXPECT_FALSE(names.count(SerialName("6162", TSerialUse::FileName)));
}

TEST(SerialNameTest, ListFilesOfADamagedSerialAreWrittenInTheirFolders) {
  for (const std::string& serial : kDamaged) {
    ListFolders f;
    f.names.Serial = ListFileSerial(serial, false);
    TList list;
    EXPECT_TRUE(SaveAutoSteps(f.names, list)) << f.names.AutoSteps();
    EXPECT_TRUE(SaveExclusions(f.names, list)) << f.names.Exclusions();
    for (const AnsiString& file : {f.names.AutoSteps(), f.names.Exclusions()}) {
      char full[MAX_PATH] = {};
      char* name = nullptr;
      ASSERT_NE(GetFullPathNameA(file.c_str(), MAX_PATH, full, &name), 0u);
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(std::string(full, name), f.program.path() + "\\") << file;
      EXPECT_NE(GetFileAttributesA(full), INVALID_FILE_ATTRIBUTES) << file;
    }
    // The ranges file lives in the current folder.
    EXPECT_EQ(f.names.Ranges().find_first_of("\\/:"), std::string::npos);
  }
}

TEST(SerialNameTest, SettingsOfADamagedSerialComeBackAndTheFileDoesNotGrow) {
  const TK7Settings s = settingstest::AwayFromDefaults();
  for (const std::string& serial : kDamaged) {
    ovktest::TempDir dir;
    const std::string file = dir.file("ovk751.ini");
    WriteSettings(file, serial, s, false);
    const size_t size = ovktest::ReadFileBytes(file).size();
    WriteSettings(file, serial, s, false);
    EXPECT_EQ(ovktest::ReadFileBytes(file).size(), size) << serial;
    TStringList sections;
    TIniFile(file).ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 6) << serial;
    TK7Settings back = ReadSettings(file, serial, s.Demodulator, "C:\\prog\\");
    back.Mute = s.Mute;  // written only
    EXPECT_EQ(back, s) << serial;
  }
}

}  // namespace
