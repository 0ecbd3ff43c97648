// Some other program's file named as the memory file (by the Open dialog, a
// plug-in or the settings) is never taken over: Open and the plug-in's switch
// refuse it with a message, and one named by the settings is left as it was
// by the close. Each start in a process of its own.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "FakePlugins.h"
#include "K7Settings.h"
#include "MemoryList.h"
#include "StartedWindow.h"
#include "TempDir.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"

namespace {

using formtest::ForgetReceiver;
using ovktest::ReadFileBytes;

constexpr const char* kSerial = "71717171";
constexpr int kNotHandled = static_cast<int>(QLX_NOT_HANDLED);

// A calibration file: text, not a whole number of channel records.
std::string CalibrationBytes() {
  std::string text;
  for (int i = 0; text.size() < 536; ++i) text += "[Point" + std::to_string(i) + "]\r\nLevel=-73\r\n";
  text.resize(536);
  return text;
}

void SaveChannel(const std::string& File, int Number) {
  TList list;
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = 7000000 + Number;
  list.Add(m);
  SaveMemories(File, list);
  FreeMemories(list);
}

OVK_CHILD(foreign_file_refused) {
  char folder[MAX_PATH] = {};
  GetEnvironmentVariableA("QLX_PLUGIN_PATH", folder, MAX_PATH);
  const hosttest::FakePlug tool(std::string(folder) + "\\tool.qlx");
  ovktest::TempDir dir;
  const std::string channels = dir.file("channels.k7m"), calibration = dir.file("ovk751.cal"),
                    other = dir.file("other.k7m");
  const std::string cal = CalibrationBytes();
  ovktest::WriteFileBytes(calibration, cal);
  SaveChannel(other, 8);
  {
    formtest::Started s(kSerial);
    TK7formParts& w = s.w();
    w.MemoryFileName = channels;
    auto* three = new TMemoryRecord;
    InitMemoryRecord(*three);
    three->Number = 3;
    w.Memories.Add(three);

    // Open: refused with a message; the list stays with its file.
    vcltest::FileDialogResponder files;
    files.Choose(calibration);
    size_t boxes = s.boxes.Count();
    s.boxes.Answer(IDOK);
    w.Find<TMenuItem>("Open1")->Click();
    EXPECT_EQ(s.boxes.Count(), boxes + 1);
    if (s.boxes.Count() == boxes + 1) {
      EXPECT_NE(s.boxes.Last().Text.find(calibration), std::string::npos);
    }
    EXPECT_EQ(w.MemoryFileName, channels);
    EXPECT_EQ(w.Memories.Count(), 1);

    // The plug-in's switch: refused likewise.
    boxes = s.boxes.Count();
    s.boxes.Answer(IDOK);
    EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_SET_FILE, 0, static_cast<int>(calibration.size()),
                        const_cast<char*>(calibration.c_str())),
              kNotHandled);
    EXPECT_EQ(s.boxes.Count(), boxes + 1);
    EXPECT_EQ(w.MemoryFileName, channels);
    EXPECT_EQ(w.Memories.Count(), 1);

    // A memory file is still taken, by both.
    EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_SET_FILE, 0, static_cast<int>(other.size()), const_cast<char*>(other.c_str())),
              0);
    EXPECT_EQ(w.MemoryFileName, other);
    files.Choose(channels);
    w.Find<TMenuItem>("Open1")->Click();
    EXPECT_EQ(w.MemoryFileName, channels);
  }
  EXPECT_EQ(ReadFileBytes(calibration), cal) << "the close";
  EXPECT_EQ(ReadFileBytes(channels).size(), sizeof(TMemoryRecord));
  return 0;
}

// Named by the settings, the file loads no channels and the close leaves it.
OVK_CHILD(foreign_file_from_settings) {
  ovktest::TempDir dir;
  const std::string calibration = dir.file("ovk751.cal");
  const std::string cal = CalibrationBytes();
  ovktest::WriteFileBytes(calibration, cal);
  WritePrivateProfileStringA((std::string("Application-") + kSerial).c_str(), "MemoryFile", calibration.c_str(),
                             SETTINGS_FILE);
  {
    formtest::Started s(kSerial);
    EXPECT_EQ(s.w().MemoryFileName, calibration);
    EXPECT_EQ(s.w().Memories.Count(), 0);
  }
  EXPECT_EQ(ReadFileBytes(calibration), cal);
  return 0;
}

class ForeignMemoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetReceiver(kSerial);
    folder_.Add("tool.qlx", "name=Tool\ntype=0x120\n", "..\\receiver\\fakeplug");
  }
  void TearDown() override { ForgetReceiver(kSerial); }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(ForeignMemoryFile, OpenAndThePluginsSwitchRefuseIt) { EXPECT_EQ(ovktest::RunChild("foreign_file_refused"), 0); }
TEST_F(ForeignMemoryFile, NamedByTheSettingsItIsLeftAsItWas) {
  EXPECT_EQ(ovktest::RunChild("foreign_file_from_settings"), 0);
}

}  // namespace
