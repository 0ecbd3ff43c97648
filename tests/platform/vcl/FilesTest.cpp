/*
 * Checks the classes that store settings and lists, mostly by writing through one and reading the
 * result back. Ini files and string lists work on files in a temporary folder, where the raw bytes
 * can be compared as well. The registry test uses a key of its own under the current user and
 * removes it before and after. The rest covers the pointer list and the record of registered
 * components.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "vcl/IniFile.h"
#include "vcl/List.h"
#include "vcl/Registration.h"
#include "vcl/Registry.h"
#include "vcl/StringList.h"
#include "vcl/SysUtils.h"

namespace {

TEST(IniFile, RoundTripsValuesInTheUsersNumberFormat) {
  ovktest::TempDir dir;
  // The separator is a global that other code reads too, so it is saved here and put back after
  // the float checks.
  const char saved = DecimalSeparator;
  TIniFile ini(dir.file("ovk.ini"));
  ini.WriteString("Receiver-1234", "Name", "K751 demo");
  ini.WriteInteger("Receiver-1234", "Mode", -5);
  ini.WriteBool("Scope-1234", "Grid", true);
  DecimalSeparator = ',';
  ini.WriteFloat("Scope-1234", "Level", -97.25);
  // The file must hold the number as the user would write it, so -97.25 is stored as -97,25 while
  // the separator is a comma.
  EXPECT_EQ(ovktest::ReadFileBytes(dir.file("ovk.ini")).find("Level=-97,25") != std::string::npos, true);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Scope-1234", "Level", 0), -97.25);
  DecimalSeparator = '.';
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Scope-1234", "Level", 1.5), 1.5);  // not a number in this format
  DecimalSeparator = saved;

  EXPECT_EQ(ini.ReadString("Receiver-1234", "Name", ""), "K751 demo");
  EXPECT_EQ(ini.ReadString("Receiver-1234", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Receiver-1234", "Mode", 0), -5);
  // The stored text is no integer, so the default 77 comes back instead of an error.
  EXPECT_EQ(ini.ReadInteger("Receiver-1234", "Name", 77), 77);
  EXPECT_TRUE(ini.ReadBool("Scope-1234", "Grid", false));
  EXPECT_TRUE(ini.SectionExists("Scope-1234"));
  // Names match without regard to case: the value was written as Mode.
  EXPECT_TRUE(ini.ValueExists("Receiver-1234", "mode"));
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 2);
  ini.EraseSection("Scope-1234");
  EXPECT_FALSE(ini.SectionExists("Scope-1234"));
  // Long enough to be cut by a read that uses a small fixed buffer.
  const AnsiString longText(5000, 'x');
  ini.WriteString("S", "Long", longText);
  EXPECT_EQ(ini.ReadString("S", "Long", ""), longText);
}

TEST(IniFile, AFailedWriteRaises) {
  TIniFile ini("C:\\no\\such\\folder\\ovk.ini");
  EXPECT_THROW(ini.WriteString("A", "B", "C"), EIniFileException);
}

TEST(IniFile, ABareNameLivesInTheWindowsFolder) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const AnsiString path = AnsiString(windows) + "\\ovkvcl_selftest.ini";
  // Removes what an earlier run may have left, so that the file found below was written by this
  // one.
  DeleteFileA(path.c_str());
  {
    TIniFile ini("ovkvcl_selftest.ini");
    ini.WriteString("A", "B", "C");
    ini.UpdateFile();
  }
  EXPECT_TRUE(FileExists(path));
  DeleteFileA(path.c_str());
}

TEST(Registry, ReadOnlyOpenNeverCreates) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // A key left over from a stopped run would make the open below succeed.
  reg.DeleteKey("Software\\OvkVclSelfTest");
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\OvkVclSelfTest"));
  EXPECT_FALSE(reg.KeyExists("Software\\OvkVclSelfTest"));
  ASSERT_TRUE(reg.OpenKey("Software\\OvkVclSelfTest", true));
  reg.WriteString("SearchPath", "C:\\plugins");
  reg.WriteInteger("Count", 3);
  reg.CloseKey();

  TRegistry reader;
  // No root is set on this reader, so the open relies on the default being the current user's
  // root. The leading backslash must be accepted as well.
  ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\OvkVclSelfTest"));
  EXPECT_TRUE(reader.ValueExists("SearchPath"));
  EXPECT_EQ(reader.ReadString("SearchPath"), "C:\\plugins");
  EXPECT_EQ(reader.ReadString("Absent"), "");
  EXPECT_EQ(reader.ReadInteger("Count"), 3);
  // Count was stored as an integer, and reading it as a string raises instead of converting.
  EXPECT_THROW(reader.ReadString("Count"), ERegistryException);
  EXPECT_THROW(reader.WriteString("X", "Y"), ERegistryException);  // read-only
  reader.CloseKey();
  reg.DeleteKey("Software\\OvkVclSelfTest");
}

TEST(StringList, EditsAndFiles) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.Add("b");
  list.Insert(0, "a");
  list.Add("C");
  // The search ignores case, so c finds the C that was added last.
  EXPECT_EQ(list.IndexOf("c"), 2);
  EXPECT_EQ(list.IndexOf("zz"), -1);
  list.Exchange(0, 2);
  // The list was a, b, C before the first and last entries changed places.
  EXPECT_EQ(list.Text(), "C\r\nb\r\na\r\n");
  list.Delete(1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_THROW(list.Strings(2), EListError);
  // Two adds, one insert, one exchange and one delete make five; the read that raised adds none.
  EXPECT_EQ(changes, 5);

  ovktest::TempDir dir;
  // Mixes both line endings, an empty line and a last line without an ending. Loading must give
  // five entries, and saving writes each with CR LF.
  ovktest::WriteFileBytes(dir.file("bands.csv"), "one\r\ntwo\nthree\n\nfive");
  list.LoadFromFile(dir.file("bands.csv"));
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[1], "two");
  EXPECT_EQ(list[3], "");
  EXPECT_EQ(list[4], "five");
  list.SaveToFile(dir.file("out.txt"));
  EXPECT_EQ(ovktest::ReadFileBytes(dir.file("out.txt")), "one\r\ntwo\r\nthree\r\n\r\nfive\r\n");
  EXPECT_THROW(list.LoadFromFile(dir.file("missing.txt")), EFOpenError);
}

TEST(List, PointersStayWhereTheyAre) {
  TList list;
  int a = 1, b = 2, c = 3;
  list.Add(&a);
  list.Add(&b);
  list.Insert(0, &c);
  EXPECT_EQ(list.IndexOf(&b), 2);
  EXPECT_EQ(list.Remove(&c), 0);
  EXPECT_EQ(list.Remove(&c), -1);
  list.Exchange(0, 1);
  // The list was c, a, b; without c it is a, b, and the exchange turns that into b, a.
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_THROW(list.Items(5), EListError);
}

TEST(Registration, RecordsPagesAndClasses) {
  // The record is global and may already hold entries from elsewhere, so the test compares with
  // the count before.
  const size_t before = RegisteredComponents().size();
  RegisterComponents("QDComponents", {"TqdEdit", "TqdAlignEdit"});
  ASSERT_EQ(RegisteredComponents().size(), before + 1);
  EXPECT_EQ(RegisteredComponents().back().Page, "QDComponents");
  EXPECT_EQ(RegisteredComponents().back().ClassNames.size(), 2u);
}

}  // namespace
