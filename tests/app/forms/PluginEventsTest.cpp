// What a plug-in asks of the main window through the host: memory channels,
// the memory file, visibility and minimising, a published capability block;
// and the Help command. Each start in a process of its own, with a copy of
// the test plug-in that starts on loading and sends the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationTitle.h"
#include "ChildProcess.h"
#include "FakePlugins.h"
#include "Help.h"
#include "MemoryList.h"
#include "StartedWindow.h"
#include "StartupArgs.h"
#include "TempDir.h"
#include "TqdSpeedButton.h"
#include "qlx_caps.h"
#include "vcl/Application.h"
#include "vcl/MenuItem.h"
#include "vcltest/DialogFakes.h"

namespace {

using formtest::ForgetReceiver;

// The copy of the test plug-in in the folder the host searches.
hosttest::FakePlug Tool() {
  char folder[MAX_PATH] = {};
  GetEnvironmentVariableA("QLX_PLUGIN_PATH", folder, MAX_PATH);
  return hosttest::FakePlug(std::string(folder) + "\\tool.qlx");
}

constexpr const char* kSerial = "63636363";
constexpr int kNotHandled = static_cast<int>(QLX_NOT_HANDLED);

TMemoryRecord& At(const TList& List, int Index) { return *static_cast<TMemoryRecord*>(List[Index]); }

void AddChannel(TList& List, int Number, int64_t F) {
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = F;
  m->Mode = 1;
  m->Squelch = -90;
  m->Hotkey = 5;
  m->IFShift = 300;
  m->Bandwidth = 6000;
  List.Add(m);
}

MEMORYENTRY Entry(int64_t F, const char* Callsign, const char* Comment) {
  MEMORYENTRY e{};
  e.Size = QLX_MEMORY_ENTRY_SIZE;
  e.Frequency = PackFrequency(F);
  e.Mode = 4;
  e.SquelchDbm = -100;
  e.Groups = 0x8000;
  e.Flags = 0x6 | QLX_MEMORY_EXCLUDED;
  std::memcpy(e.Callsign, Callsign, std::min(sizeof e.Callsign, std::strlen(Callsign)));
  std::memcpy(e.Comment, Comment, std::min(sizeof e.Comment, std::strlen(Comment)));
  return e;
}

OVK_CHILD(memory_commands) {
  const hosttest::FakePlug tool = Tool();
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  ovktest::TempDir dir;
  w.MemoryFileName = dir.file("channels.k7m");
  // Out of order: every command sorts first.
  AddChannel(w.Memories, 5, 7000000);
  AddChannel(w.Memories, 2, 3500000);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_COUNT), 2);

  // Refused writes leave the answer as the host set it and the list alone.
  MEMORYENTRY e = Entry(2100000000, "ABCDEFGHIJKLMNOP", "0123456789012345678901234567890123");
  for (uint32_t number : {0u, 10000u})
    EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_WRITE, number, sizeof e, &e), kNotHandled) << number;
  MEMORYENTRY wrongSize = e;
  wrongSize.Size = 463;
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_WRITE, 9, sizeof wrongSize, &wrongSize), kNotHandled);
  // An entry that is short or missing is never touched.
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_WRITE, 9, 100, &e), kNotHandled);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_READ, 2, 0, nullptr), kNotHandled);
  EXPECT_EQ(w.Memories.Count(), 2);

  // A new channel; texts are cut to 11 and 31 characters.
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_WRITE, 9999, sizeof e, &e), 0);
  if (w.Memories.Count() != 3) return 1;
  const TMemoryRecord& added = At(w.Memories, 2);
  EXPECT_EQ(added.Number, 9999);
  EXPECT_EQ(added.Frequency, 2100000000);
  EXPECT_EQ(added.Mode, 4);
  EXPECT_EQ(added.Squelch, -100);
  EXPECT_EQ(added.Groups, 0x8000u);
  EXPECT_EQ(added.Flags, 0x7u);
  EXPECT_STREQ(added.Callsign, "ABCDEFGHIJK");
  EXPECT_EQ(std::string(added.Comment), "0123456789012345678901234567890");
  EXPECT_EQ(added.Bandwidth, 15000);
  // An existing channel keeps its hotkey, IF shift and bandwidth.
  MEMORYENTRY over = Entry(7050000, "DL1", "");
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_WRITE, 5, sizeof over, &over), 0);
  const TMemoryRecord& five = At(w.Memories, 1);
  EXPECT_EQ(five.Frequency, 7050000);
  EXPECT_EQ(five.Hotkey, 5);
  EXPECT_EQ(five.IFShift, 300);
  EXPECT_EQ(five.Bandwidth, 6000);

  // Reading fills the whole entry, flag bit 0 only.
  MEMORYENTRY read;
  std::memset(&read, 0xAB, sizeof read);
  read.Size = QLX_MEMORY_ENTRY_SIZE;
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_READ, 9999, sizeof read, &read), 0);
  EXPECT_EQ(read.Frequency, PackFrequency(2100000000));
  EXPECT_EQ(read.Flags, QLX_MEMORY_EXCLUDED);
  EXPECT_STREQ(read.Callsign, "ABCDEFGHIJK");
  EXPECT_EQ(read.Reserved0[0], 0);
  EXPECT_EQ(read.Reserved5[227], 0);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_READ, 3, sizeof read, &read), kNotHandled);

  // Walking the list.
  const struct {
    uint32_t From;
    int Answer;
  } walk[] = {{0xFFFFFFFFu, 2}, {2, 5}, {5, 9999}, {9999, -1}, {3, kNotHandled}};
  for (const auto& step : walk) EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_NEXT, step.From), step.Answer) << step.From;
  MEMORYENTRY next{};
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_NEXT, 2, sizeof next, &next), 5);
  EXPECT_EQ(next.Frequency, 7050000u);

  // Recall tunes; a missing channel changes nothing.
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_RECALL, 2), 0);
  EXPECT_EQ(w.K7->GetFreq(), 3500000);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_RECALL, 4), kNotHandled);
  EXPECT_EQ(w.K7->GetFreq(), 3500000);
  return 0;
}

OVK_CHILD(memory_file) {
  const hosttest::FakePlug tool = Tool();
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  ovktest::TempDir dir;
  w.MemoryFileName = dir.file("first.k7m");
  AddChannel(w.Memories, 1, 7000000);
  const int length = static_cast<int>(w.MemoryFileName.size());

  // Exactly the name's length leaves no room for its end: the size needed.
  std::vector<char> buffer(length + 1, 'x');
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_GET_FILE, 0, length, buffer.data()), length + 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_GET_FILE, 0, length + 1, buffer.data()), 0);
  EXPECT_EQ(std::string(buffer.data()), w.MemoryFileName);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_GET_FILE, 0, -1, buffer.data()), length + 1);

  // Switching saves the current list and loads the other file.
  TList other;
  AddChannel(other, 7, 14000000);
  const std::string second = dir.file("second.k7m");
  SaveMemories(second, other);
  FreeMemories(other);
  EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_SET_FILE, 0, static_cast<int>(second.size()), const_cast<char*>(second.c_str())),
            0);
  EXPECT_EQ(w.MemoryFileName, second);
  if (w.Memories.Count() != 1) return 1;
  EXPECT_EQ(At(w.Memories, 0).Number, 7);
  TList first;
  THotkeyInUse hotkeys{};
  LoadMemories(dir.file("first.k7m"), first, hotkeys);
  EXPECT_EQ(first.Count(), 1);
  FreeMemories(first);

  // No name is no file: refused, the list stays with its file.
  char empty[1] = {0};
  for (int size : {0, 1}) EXPECT_EQ(tool.Send(QLX_CMD_MEMORY_SET_FILE, 0, size, empty), kNotHandled) << size;
  EXPECT_EQ(w.MemoryFileName, second);
  EXPECT_EQ(w.Memories.Count(), 1);
  return 0;
}

// A block as a demodulator publishes it: one range and the given modes.
std::vector<uint8_t> CapsBlock(std::vector<int> Modes, uint32_t Features, uint32_t RangeCount = 1,
                               QLX_FREQRANGE Range = {100, 30000, 1}) {
  const size_t size = sizeof(RADIODEVCAPS) + sizeof(QLX_FREQRANGE) + Modes.size() * sizeof(QLX_MODEREC);
  std::vector<uint8_t> block(size);
  auto* caps = reinterpret_cast<RADIODEVCAPS*>(block.data());
  caps->Size = static_cast<uint32_t>(size);
  caps->HeaderSize = sizeof(RADIODEVCAPS);
  caps->RangeRecordSize = sizeof(QLX_FREQRANGE);
  caps->Features = Features;
  caps->RangeCount = RangeCount;
  caps->Ranges = reinterpret_cast<QLX_FREQRANGE*>(block.data() + sizeof(RADIODEVCAPS));
  *caps->Ranges = Range;
  caps->ModeCount = static_cast<uint32_t>(Modes.size());
  caps->ModeRecordSize = sizeof(QLX_MODEREC);
  caps->Modes = reinterpret_cast<QLX_MODEREC*>(caps->Ranges + 1);
  for (size_t i = 0; i < Modes.size(); ++i) caps->Modes[i] = {Modes[i], {100, 1, 15000, 1, 7500, 0}};
  return block;
}

OVK_CHILD(capabilities) {
  const hosttest::FakePlug tool = Tool();
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  // The caption is rebuilt from the alias of the moment.
  w.AliasText = "Roof";
  w.SetCaption("stale");
  auto publish = [&](std::vector<uint8_t> block) {
    return tool.Send(QLX_CMD_SET_CAPABILITIES, 0, static_cast<int>(block.size()), block.data());
  };
  // A mode number outside the table leaves its button hidden.
  EXPECT_EQ(publish(CapsBlock({4, 99, 13, -1, 0, 1, 2, 5, 14}, 0x14040000)), 0);
  const struct {
    bool Visible;
    const char* Caption;
    int Tag;
  } buttons[8] = {{true, "LSB", 4}, {false, "", 0},  {true, "DSB", 13}, {false, "", 0},
                  {true, "CW", 0},  {true, "AM", 1}, {true, "FM", 2},   {true, "USB", 5}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(w.ModeButtons[i]->Visible(), buttons[i].Visible) << i;
    if (!buttons[i].Visible) continue;
    EXPECT_EQ(w.ModeButtons[i]->Caption(), buttons[i].Caption) << i;
    EXPECT_EQ(w.ModeButtons[i]->Tag(), buttons[i].Tag) << i;
  }
  w.ModeButtons[2]->OnClick(w.ModeButtons[2]);
  EXPECT_EQ(w.K7->GetReceiverMode(), 13);
  EXPECT_TRUE(w.qdSpeedButton74->Enabled() && w.qdSpeedButton73->Enabled());
  EXPECT_EQ(w.K7->K7Facilities().MinFrequency, 100000);
  EXPECT_EQ(w.K7->K7Facilities().MaxFrequency, 30000000);
  EXPECT_EQ(w.Caption(), startup::FinalCaption(ApplicationTitle, w.K7->GetSerialNum(), "Roof"));
  EXPECT_NE(w.Caption().find("Roof"), std::string::npos);

  // An empty or reversed first range would pin the tuning: the limits stay.
  for (QLX_FREQRANGE range : {QLX_FREQRANGE{0, 0, 1}, QLX_FREQRANGE{30000, 100, 1}, QLX_FREQRANGE{0, 500, 1}}) {
    EXPECT_EQ(publish(CapsBlock({4}, 0, 1, range)), 0);
    EXPECT_EQ(w.K7->K7Facilities().MinFrequency, 100000) << range.LowKHz << ".." << range.HighKHz;
    EXPECT_EQ(w.K7->K7Facilities().MaxFrequency, 30000000) << range.LowKHz << ".." << range.HighKHz;
  }
  start.Tune(7000000);
  EXPECT_EQ(start.Freq(), 7000000);

  // Bit 2 alone does not enable AFC and tune-to-peak; without ranges the
  // limits stay.
  EXPECT_EQ(publish(CapsBlock({1}, 0x00016005, 0)), 0);
  EXPECT_FALSE(w.qdSpeedButton74->Enabled() || w.qdSpeedButton73->Enabled());
  EXPECT_EQ(w.K7->K7Facilities().MaxFrequency, 30000000);
  EXPECT_TRUE(w.ModeButtons[0]->Visible() && !w.ModeButtons[1]->Visible());

  // A mode table that runs past the block is refused whole.
  std::vector<uint8_t> bad = CapsBlock({5}, 0x40000);
  reinterpret_cast<RADIODEVCAPS*>(bad.data())->ModeCount = 40;
  EXPECT_EQ(publish(bad), kNotHandled);
  EXPECT_EQ(w.ModeButtons[0]->Caption(), "AM");
  return 0;
}

OVK_CHILD(visible_and_minimized) {
  const hosttest::FakePlug tool = Tool();
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  EXPECT_EQ(tool.Send(QLX_CMD_SET_VISIBLE, 0), 0);
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(tool.Send(QLX_CMD_SET_VISIBLE, 1), 0);
  EXPECT_TRUE(w.Visible());
  tool.ClearLog();
  EXPECT_EQ(tool.Send(QLX_CMD_SET_MINIMIZED, 1), 0);
  EXPECT_TRUE(Application->Minimized());
  EXPECT_EQ(tool.Send(QLX_CMD_SET_MINIMIZED, 0), 0);
  EXPECT_FALSE(Application->Minimized());
  std::vector<std::string> told;
  for (const std::string& line : tool.Lines("notify "))
    if (line.find(" 4001 ") != std::string::npos) told.push_back(line);
  if (told.size() != 2) return 1;
  EXPECT_NE(told[0].find(" 4001 1 0"), std::string::npos) << told[0];
  EXPECT_NE(told[1].find(" 4001 0 0"), std::string::npos) << told[1];
  return 0;
}

OVK_CHILD(help_twice) {
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  // No help file beside the program: the message each time.
  for (int i = 0; i < 2; ++i) {
    start.boxes.Answer(IDOK);
    w.Help2->Click();
    EXPECT_EQ(start.boxes.Last().Text, "The Help file is missing.\nThere will be no help facilities available");
    EXPECT_EQ(start.boxes.Last().Caption, ApplicationTitle);
  }
  EXPECT_EQ(w.HelpLibrary, nullptr);
  return 0;
}

// Stands in for the help library while it lives: records loading, each
// command (by name) and freeing in one sequence, and shows a window or not.
class HelpStandIn {
 public:
  HelpStandIn() : old_(SetHelpLibraryHook([this] { return std::make_unique<Library>(*this); })) {}
  ~HelpStandIn() { SetHelpLibraryHook(std::move(old_)); }
  HelpStandIn(const HelpStandIn&) = delete;
  HelpStandIn& operator=(const HelpStandIn&) = delete;
  std::vector<std::string> events;
  bool shows = true;

 private:
  struct Library : THelpLibrary {
    explicit Library(HelpStandIn& Owner) : owner(Owner) { owner.events.push_back("load"); }
    ~Library() override { owner.events.push_back("free"); }
    HWND HtmlHelp(HWND Caller, LPCSTR File, UINT Command, DWORD_PTR) override {
      switch (Command) {
        case 28: owner.events.push_back("initialize"); return nullptr;
        case 18: owner.events.push_back("close all"); return nullptr;
        case 1:
          owner.events.push_back(std::string("show ") + (File ? File : "") + (Caller ? "" : " without owner"));
          return owner.shows ? GetDesktopWindow() : nullptr;
        default: owner.events.push_back("command " + std::to_string(Command)); return nullptr;
      }
    }
    HelpStandIn& owner;
  };
  HelpLibraryHook old_;
};

using Events = std::vector<std::string>;
const Events kShown = {"initialize", "show ovk751.chm"};

Events operator+(Events A, const Events& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

OVK_CHILD(help_kept_until_shutdown) {
  HelpStandIn help;
  TK7formParts* form = nullptr;
  {
    formtest::Started start(kSerial);
    TK7formParts& w = start.w();
    form = &w;
    const size_t boxes = start.boxes.Count();
    // A shown window keeps the library: the second Help loads nothing more.
    w.Help2->Click();
    w.Help2->Click();
    EXPECT_EQ(help.events, Events{"load"} + kShown + kShown);
    EXPECT_NE(w.HelpLibrary, nullptr);
    EXPECT_EQ(start.boxes.Count(), boxes);
  }
  // Ending the program deletes the window: that closes every help window
  // once, then frees the library.
  delete form;
  const Events closed = {"close all", "free"};
  EXPECT_EQ(help.events, Events{"load"} + kShown + kShown + closed);
  return 0;
}

OVK_CHILD(help_display_fails) {
  HelpStandIn help;
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  const char* missing = "The Help file is missing.\nThere will be no help facilities available";
  // Nothing shown: the message, and the library goes at once.
  help.shows = false;
  start.boxes.Answer(IDOK);
  w.Help2->Click();
  EXPECT_EQ(start.boxes.Last().Text, missing);
  EXPECT_EQ(help.events, Events{"load"} + kShown + Events{"free"});
  EXPECT_EQ(w.HelpLibrary, nullptr);
  // A library kept for an open window stays when a later display fails.
  help.events.clear();
  help.shows = true;
  w.Help2->Click();
  help.shows = false;
  start.boxes.Answer(IDOK);
  w.Help2->Click();
  EXPECT_EQ(start.boxes.Last().Text, missing);
  EXPECT_EQ(help.events, Events{"load"} + kShown + kShown);
  EXPECT_NE(w.HelpLibrary, nullptr);
  // Closed while the stand-in lives.
  w.CloseHelp();
  return 0;
}

OVK_CHILD(calibration_file) {
  formtest::Started start(kSerial);
  TK7formParts& w = start.w();
  ovktest::TempDir dir;
  const std::string good = dir.file("good.cal");
  ovktest::WriteFileBytes(good, "[OV-K751]\n0 40000000 2.0\n");
  const char* missing =
      "The calibration file is missing or corrupt.\nPlease select the right calibration file in the File menu.";
  vcltest::FileDialogResponder files;
  w.Calibrationfile1->SetEnabled(true);  // as "/cf" leaves it
  // Cancel and a file that cannot be read both end in the message; a good
  // file is taken without one.
  files.Cancel().Choose(dir.file("missing.cal")).Choose(good);
  for (int i = 0; i < 2; ++i) {
    const size_t before = start.boxes.Count();
    start.boxes.Answer(IDOK);
    w.Calibrationfile1->Click();
    EXPECT_EQ(start.boxes.Count(), before + 1) << i;
    EXPECT_EQ(start.boxes.Last().Text, missing) << i;
  }
  const size_t before = start.boxes.Count();
  w.Calibrationfile1->Click();
  EXPECT_EQ(start.boxes.Count(), before);
  EXPECT_EQ(w.K7->CalibrationFile(), good);
  if (files.Requests().empty()) return 1;
  EXPECT_EQ(files.Requests()[0].Title, "Open Calibration File");
  return 0;
}

class PluginEvents : public ::testing::Test {
 protected:
  void TearDown() override { ForgetReceiver(kSerial); }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
  // A tool that starts on loading.
  void SetUp() override { folder_.Add("tool.qlx", "name=Tool\ntype=0x120\n", "..\\receiver\\fakeplug"); }
};

TEST_F(PluginEvents, MemoryChannelCommands) { EXPECT_EQ(ovktest::RunChild("memory_commands"), 0); }
TEST_F(PluginEvents, MemoryFileNameAndSwitch) { EXPECT_EQ(ovktest::RunChild("memory_file"), 0); }
TEST_F(PluginEvents, CapabilitiesSetModeButtonsAfcAndRange) { EXPECT_EQ(ovktest::RunChild("capabilities"), 0); }
TEST_F(PluginEvents, VisibleAndMinimized) { EXPECT_EQ(ovktest::RunChild("visible_and_minimized"), 0); }
TEST_F(PluginEvents, CalibrationFileChosenOrMissing) { EXPECT_EQ(ovktest::RunChild("calibration_file"), 0); }
TEST_F(PluginEvents, HelpWithoutItsFileTwice) { EXPECT_EQ(ovktest::RunChild("help_twice"), 0); }
TEST_F(PluginEvents, HelpKeptUntilShutdown) { EXPECT_EQ(ovktest::RunChild("help_kept_until_shutdown"), 0); }
TEST_F(PluginEvents, HelpDisplayFails) { EXPECT_EQ(ovktest::RunChild("help_display_fails"), 0); }

}  // namespace
