// The plug-in host with copies of the test plug-in: loading, start, stop,
// notifications, host commands, receiver routing and unloading.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>

#include "ChildProcess.h"
#include "FakePlugins.h"
#include "MessagePump.h"
#include "TmyQLXserver.h"
#include "vcltest/SeamFakes.h"

using hosttest::FakePlug;
using hosttest::PluginFolder;
using hosttest::PluginPathVariable;
using hosttest::RegistrySearchPath;

namespace {

// The type is written in decimal, so 0x100 appears as type=256, which is also how the plug-ins'
// logs show it. The extra text is appended as it is and must bring its own newline after each
// setting.
std::string Cfg(const std::string& name, int type = 0x100, const std::string& extra = "") {
  return "name=" + name + "\ntype=" + std::to_string(type) + "\n" + extra;
}

// The host is the last member and so the first to be destroyed, before the folder that holds the
// loaded library files. TearDown already destroys it by hand, because the unload state has to be
// reset after that.
class PluginHost : public testing::Test {
 protected:
  void TearDown() override {
    // The handlers capture the test's locals; unloading would still call them.
    if (host) {
      host->OnCallback = nullptr;
      host->OnPluginStart = host->OnPluginStop = host->OnPluginLoad = host->OnStartDemodulator = nullptr;
      host->OnDisableChanged = host->OnMinimizeChanged = host->OnVisibleChanged = nullptr;
      host->OnResumeScanner = host->OnCapabilities = nullptr;
      host->OnMemoryEvent = nullptr;
      host->OnMemoryFileEvent = nullptr;
      host->OnGetSettings = nullptr;
    }
    host.reset();
    // Unloading is a once-per-process step whose flag is shared by all hosts. It is reset after
    // the host is gone, since destroying a host may use it up, and the next test needs it fresh.
    TmyCustomQLXserver::AllowUnloadAgain();
  }

  // A host that has loaded the folder.
  TmyCustomQLXserver& Load() {
    // The search path variable is set for the length of this call, so LoadPlugins has to run while
    // env is alive.
    PluginPathVariable env(folder.path());
    host->LoadPlugins();
    return *host;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < host->GetPluginCount(); ++i) names.push_back(host->GetPluginName(i));
    return names;
  }

  vcltest::MessageBoxResponder boxes;
  vcltest::BeepRecorder beeps;
  PluginFolder folder;
  std::unique_ptr<TmyCustomQLXserver> host = std::make_unique<TmyCustomQLXserver>(nullptr);
};

// The registry and the environment both name the same folder, and still three plug-ins are loaded
// and not six. Names that differ in case are different plug-ins, and byte order puts the capital A
// (65) before a (97) and b (98).
TEST_F(PluginHost, SameFolderFromRegistryAndEnvironmentIsListedOnce) {
  folder.Add("p1.qlx", Cfg("b"));
  folder.Add("p2.qlx", Cfg("A"));
  folder.Add("p3.qlx", Cfg("a"));
  std::vector<std::string> loaded;
  host->OnPluginLoad = [&](TObject*, AnsiString name) { loaded.push_back(name); };
  RegistrySearchPath reg(folder.path());
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "a", "b"})) << "sorted by byte order";
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PluginHost, TwoLibrariesOfOneNameKeepTheFirst) {
  folder.Add("p1.qlx", Cfg("Twin"));
  folder.Add("p2.qlx", Cfg("Twin"));
  // Queued before loading, because the warning comes up inside LoadPlugins and waits there for an
  // answer.
  boxes.Answer(IDOK);
  Load();
  EXPECT_EQ(Names(), std::vector<std::string>{"Twin"});
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().Text, "Two plugins named 'Twin' found !\nThe second one is ignored.");
  EXPECT_EQ(boxes.Last().Caption, "QLX server");
  EXPECT_EQ(boxes.Last().Flags, static_cast<UINT>(MB_ICONWARNING | MB_TOPMOST));
}

// One library lacks the notification export and one rejects the identity the host gives itself by
// default. Both must be let go again and not merely left out of the list, hence the checks on
// Loaded.
TEST_F(PluginHost, UnfitLibrariesAreDropped) {
  FakePlug noNotify = folder.Add("p1.qlx", Cfg("NoNotify"), "fakeplug_nonotify");
  FakePlug refuses = folder.Add("p2.qlx", Cfg("Picky", 0x100, "identity=" + std::string(QLX_HOST_IDENTITY) + "\n"));
  FakePlug good = folder.Add("p3.qlx", Cfg("Good"));
  Load();
  EXPECT_EQ(Names(), std::vector<std::string>{"Good"});
  EXPECT_FALSE(noNotify.Loaded());
  EXPECT_FALSE(refuses.Loaded());
  // 256 is the configured type 0x100. The identity in the middle is the host's default, the one
  // the picky plug-in turned down.
  EXPECT_EQ(good.Lines("init"), std::vector<std::string>{"init 256 " + std::string(QLX_DEFAULT_HOST_IDENTITY) + " 64"});

  // With the identity the plug-in expects, it is kept.
  host.reset();
  // Destroying the first host may have used up the process's one unload, so it is allowed again
  // before the second host starts its life.
  TmyCustomQLXserver::AllowUnloadAgain();
  host = std::make_unique<TmyCustomQLXserver>(nullptr);
  // Has to come before loading, because each plug-in is told the identity in its init call and
  // decides there whether to stay.
  host->SetServerID(QLX_HOST_IDENTITY);
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Good", "Picky"}));
}

// StartPlugin has several answers: the plug-in's own handle for a fresh start, the type with the
// running flag for one already running, not handled when the plug-in refuses, and 0 for an unknown
// name.
TEST_F(PluginHost, StartRunsOnceAndAnnouncesThePlugin) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x200, "handle=501\n"));
  FakePlug b = folder.Add("p2.qlx", Cfg("Beta", 0x300, "handle=502\n"));
  FakePlug bad = folder.Add("p3.qlx", Cfg("Gamma", 0x300, "handle=-1\n"));
  Load();
  std::vector<std::string> started;
  host->OnPluginStart = [&](TObject*, AnsiString name) { started.push_back(name); };

  EXPECT_EQ(host->StartPlugin("Alpha"), 501);
  EXPECT_EQ(a.Lines("startquery"), std::vector<std::string>{"startquery 1"}) << "handle 0 is known while starting";
  EXPECT_EQ(host->StartPlugin("Beta"), 502);
  const std::string tid = " tid=" + std::to_string(GetCurrentThreadId());
  // The code is logged in hexadecimal and the type in decimal, so 0x200 reads 512 and 0x300 reads
  // 768. The number after it is the length of the name. Alpha hears its own start first and then
  // Beta's.
  EXPECT_EQ(a.Lines("notify 0 300"),
            (std::vector<std::string>{"notify 0 300 512 5 'Alpha'" + tid, "notify 0 300 768 4 'Beta'" + tid}));
  // Emptied so that the checks below see only what the failed start and the repeated start cause.
  a.ClearLog();
  EXPECT_EQ(host->StartPlugin("Gamma"), QLX_NOT_HANDLED);
  EXPECT_FALSE(host->IsRunning("Gamma"));
  EXPECT_TRUE(a.Lines("notify").empty()) << "a failed start is not announced";
  EXPECT_EQ(host->StartPlugin("Alpha"), 0x200 | QLX_TYPE_RUNNING);
  EXPECT_EQ(a.Lines("start ").size(), 0u) << "no second start";
  EXPECT_EQ(host->StartPlugin("Nobody"), 0);
  EXPECT_EQ(started, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(bad.Handle(), QLX_NOT_HANDLED);
}

TEST_F(PluginHost, NotificationsFollowTheMask) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=11\n"));
  FakePlug b = folder.Add("p2.qlx", Cfg("Beta", 0x100, "handle=12\n"));
  FakePlug idle = folder.Add("p3.qlx", Cfg("Idle", 0x100, "handle=13\n"));
  Load();
  host->StartPlugin("Alpha");
  host->StartPlugin("Beta");
  // The host knows the sender by its handle, so the mask applies to Alpha alone. It takes one of
  // the three broadcasts below away from Alpha, while Beta without a mask gets all three.
  EXPECT_EQ(a.Send(QLX_CMD_SET_NOTIFY_MASK, 0x100), 0);
  a.ClearLog();
  b.ClearLog();
  host->BroadcastNotify(QLX_NOTIFY_FREQUENCY, 7000000, 0, nullptr);
  host->BroadcastNotify(QLX_NOTIFY_MODE, 5, 0, nullptr);
  host->BroadcastNotify(QLX_NOTIFY_CAPABILITIES, 0, 0, nullptr);
  EXPECT_EQ(a.Lines("notify").size(), 2u) << a.Log();
  EXPECT_EQ(b.Lines("notify").size(), 3u) << b.Log();
  EXPECT_TRUE(idle.Lines("notify").empty()) << "not running";

  // A notification addressed by name skips the test for a running plug-in that a broadcast makes.
  host->NotifyPlugin("Idle", QLX_NOTIFY_FREQUENCY, 1, 0, nullptr);
  EXPECT_EQ(idle.Lines("notify").size(), 1u) << "by name, running or not";

  b.ClearLog();
  host->SetVisible(true);
  // Setting the same value again is still broadcast; there is no check for a change, so two calls
  // give two notifications.
  host->SetVisible(true);
  EXPECT_EQ(b.Lines("notify 0 4002 1").size(), 2u);
}

// Stopping has two steps: the close request 4000 goes to the one plug-in, and after its
// confirmation the stop 301 goes to every running plug-in, itself included. Only then is its
// handle forgotten, so commands sent with it find no plug-in any more.
TEST_F(PluginHost, ClosingPluginIsAnnouncedToAllThenForgotten) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x205, "handle=21\n"));
  FakePlug b = folder.Add("p2.qlx", Cfg("Beta", 0x100, "handle=22\n"));
  Load();
  host->StartPlugin("Alpha");
  host->StartPlugin("Beta");
  std::vector<std::string> stopped;
  host->OnPluginStop = [&](TObject*, AnsiString name) { stopped.push_back(name); };
  a.ClearLog();
  b.ClearLog();
  EXPECT_TRUE(host->StopPlugin("Alpha"));
  EXPECT_EQ(b.Lines("notify 0 4000").size(), 0u) << "the close request goes to one plug-in";
  EXPECT_EQ(a.Lines("notify 0 4000").size(), 1u);
  EXPECT_EQ(a.Lines("notify 0 301").size(), 1u) << "the stopping plug-in hears its own stop";
  // 517 is the configured type 0x205 in decimal, and 5 is the length of the name.
  EXPECT_EQ(b.Lines("notify 0 301"),
            std::vector<std::string>{"notify 0 301 517 5 'Alpha' tid=" + std::to_string(GetCurrentThreadId())});
  EXPECT_EQ(stopped, std::vector<std::string>{"Alpha"});
  EXPECT_FALSE(host->IsRunning("Alpha"));
  // Calls the host's entry point directly with the old handle, as a plug-in would that keeps
  // talking after its stop. Visible must keep its value.
  EXPECT_EQ(TmyCustomQLXserver::qlxHostCallback(21, QLX_CMD_SET_VISIBLE, 0, 0, nullptr), QLX_NOT_HANDLED);
  EXPECT_TRUE(host->Visible()) << "a stopped plug-in's command does nothing";
  EXPECT_FALSE(host->StopPlugin("Alpha"));
}

// The host keeps its own copy of a published block, so the plug-in may reuse its memory
// afterwards. Follows one block through copying, the broadcast, the query, sending the host's copy
// back, and two refusals.
TEST_F(PluginHost, PublishedCapabilitiesReplaceTheHostBlock) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=31\n"));
  FakePlug b = folder.Add("p2.qlx", Cfg("Beta", 0x100, "handle=32\n"));
  Load();
  host->StartPlugin("Alpha");
  host->StartPlugin("Beta");
  int published = 0;
  host->OnCapabilities = [&](TObject*) { ++published; };

  // Room for the header and two mode records. Ranges stays null, which the copy has to preserve
  // and not turn into an address.
  std::vector<uint8_t> block(QLX_CAPS_HEADER_SIZE + 2 * sizeof(QLX_MODEREC));
  auto* caps = reinterpret_cast<RADIODEVCAPS*>(block.data());
  caps->Size = static_cast<uint32_t>(block.size());
  caps->HeaderSize = QLX_CAPS_HEADER_SIZE;
  caps->ModeCount = 2;
  caps->ModeRecordSize = sizeof(QLX_MODEREC);
  caps->Modes = reinterpret_cast<QLX_MODEREC*>(block.data() + QLX_CAPS_HEADER_SIZE);
  caps->Modes[1].Mode = 8;
  b.ClearLog();
  EXPECT_EQ(a.Send(QLX_CMD_SET_CAPABILITIES, 0, static_cast<int>(block.size()), block.data()), 0);
  RADIODEVCAPS* copy = host->Capabilities();
  ASSERT_NE(copy, caps);
  // The pointer inside the copy must be moved along to the copy's own records. Copied byte by byte
  // it would still point into the plug-in's block.
  EXPECT_EQ(copy->Modes, reinterpret_cast<QLX_MODEREC*>(reinterpret_cast<uint8_t*>(copy) + QLX_CAPS_HEADER_SIZE));
  EXPECT_EQ(copy->Modes[1].Mode, 8);
  EXPECT_EQ(copy->Ranges, nullptr);
  EXPECT_EQ(published, 1);
  char expected[96];
  // The other plug-ins get the sender's block address in the broadcast, not the address of the
  // host's copy.
  std::snprintf(expected, sizeof expected, "notify 0 4005 0 %d @%p", static_cast<int>(block.size()),
                static_cast<void*>(block.data()));
  EXPECT_EQ(b.Lines("notify 0 4005"),
            std::vector<std::string>{std::string(expected) + " tid=" + std::to_string(GetCurrentThreadId())});
  const int answer = a.Send(QLX_CMD_GET_SETTING, QLX_GET_CAPABILITIES);
  // The answer is the address of the host's copy cut to 32 bits, so in a 64-bit build it can be
  // compared but not used as a pointer.
  EXPECT_EQ(answer, static_cast<int>(reinterpret_cast<uintptr_t>(copy)));
#ifndef _WIN64
  // The protocol's 32-bit field holds a whole address only in the 32-bit
  // build: there the plug-in reads the host's block through the answer.
  const auto* seen = reinterpret_cast<const RADIODEVCAPS*>(static_cast<uintptr_t>(static_cast<uint32_t>(answer)));
  EXPECT_EQ(seen, copy);
  EXPECT_EQ(seen->Modes[1].Mode, 8);
#endif

  // Sending back the host's own block is safe.
  EXPECT_EQ(a.Send(QLX_CMD_SET_CAPABILITIES, 0, static_cast<int>(copy->Size), copy), 0);
  EXPECT_EQ(host->Capabilities()->Modes[1].Mode, 8);

  // A block that cannot be copied safely is refused and the old one kept.
  RADIODEVCAPS* kept = host->Capabilities();
  // 100 bytes is less than the size the block itself states, and the next line gives a size
  // without any data. Both must leave the old block at the same address.
  EXPECT_EQ(a.Send(QLX_CMD_SET_CAPABILITIES, 0, 100, block.data()), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_SET_CAPABILITIES, 0, static_cast<int>(block.size()), nullptr), QLX_NOT_HANDLED);
  EXPECT_EQ(host->Capabilities(), kept);
  // One for the first block and one for the host's own block sent back; the two refusals did not
  // reach the handler.
  EXPECT_EQ(published, 2);
}

TEST_F(PluginHost, HostFlagsAndQueries) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=41\n"));
  folder.Add("p2.qlx", Cfg("Beta", 0x100, "handle=42\n"));
  Load();
  host->StartPlugin("Alpha");
  int disabled = 0, minimized = 0, visible = 0, resumed = 0;
  host->OnDisableChanged = [&](TObject*) { ++disabled; };
  host->OnMinimizeChanged = [&](TObject*) { ++minimized; };
  host->OnVisibleChanged = [&](TObject*) { ++visible; };
  host->OnResumeScanner = [&](TObject*) { ++resumed; };
  std::vector<int> seen;
  // Sees each command under the plug-in's name, including the resume command that ends up not
  // handled.
  host->OnCallback = [&](TObject*, AnsiString name, int cmd, DWORD, int, void*, int&) {
    if (name == "Alpha") seen.push_back(cmd);
  };
  a.ClearLog();
  EXPECT_EQ(a.Send(QLX_CMD_SET_DISABLED, 6), 0);
  EXPECT_EQ(a.Send(QLX_CMD_SET_MINIMIZED, 1), 0);
  EXPECT_EQ(a.Send(QLX_CMD_SET_VISIBLE, 0), 0);
  // The answer is not handled although the scanner handler did run, as the count of 1 below shows.
  EXPECT_EQ(a.Send(QLX_CMD_RESUME_SCANNER), QLX_NOT_HANDLED);
  EXPECT_EQ(host->Disabled(), 6);
  EXPECT_TRUE(host->Minimized());
  EXPECT_FALSE(host->Visible());
  EXPECT_TRUE(a.Lines("notify 0 4002").empty()) << "a plug-in's visibility is not broadcast";
  EXPECT_EQ(std::vector<int>({disabled, minimized, visible, resumed}), std::vector<int>({1, 1, 1, 1}));
  EXPECT_EQ(seen, (std::vector<int>{QLX_CMD_SET_DISABLED, QLX_CMD_SET_MINIMIZED, QLX_CMD_SET_VISIBLE,
                                    QLX_CMD_RESUME_SCANNER}));

  // The blanks are trimmed before the name is looked up, so this still finds Alpha.
  char alpha[] = "  Alpha  ";
  char beta[] = "Beta";
  char nobody[] = "Nobody";
  // An unknown name or a missing buffer must give not handled and not 0, because 0 is the proper
  // answer for a known plug-in that is not in the state asked for. The frequency query is
  // unhandled because this host has no receiver.
  const struct {
    uint32_t query;
    int size;
    void* data;
    int answer;
  } queries[] = {
      {QLX_GET_DISABLED, 0, nullptr, 6},
      {QLX_GET_VISIBLE, 0, nullptr, 0},
      {QLX_GET_PLUGIN_RUNNING, sizeof alpha, alpha, 1},
      {QLX_GET_PLUGIN_STOPPED, sizeof alpha, alpha, 0},
      {QLX_GET_PLUGIN_RUNNING, sizeof beta, beta, 0},
      {QLX_GET_PLUGIN_STOPPED, sizeof beta, beta, 1},
      {QLX_GET_PLUGIN_RUNNING, sizeof nobody, nobody, QLX_NOT_HANDLED},
      {QLX_GET_PLUGIN_RUNNING, 4, nullptr, QLX_NOT_HANDLED},
      {QLX_GET_MEMORY_0, 0, nullptr, QLX_NOT_HANDLED},
      {0x4001, 0, nullptr, QLX_NOT_HANDLED},
      {QLX_GET_FREQUENCY, 0, nullptr, QLX_NOT_HANDLED},
  };
  for (const auto& q : queries)
    EXPECT_EQ(a.Send(QLX_CMD_GET_SETTING, q.query, q.size, q.data), q.answer) << std::hex << q.query;
}

TEST_F(PluginHost, EnumerateStartAndStopByName) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=51\n"));
  folder.Add("p2.qlx", Cfg("Beta", 0x302, "handle=52\n"));
  folder.Add("p3.qlx", Cfg("Demod", 0x481, "handle=53\n"));
  Load();
  host->StartPlugin("Alpha");

  // The enumeration loop passes its buffer back: a shorter name leaves the
  // tail of the longer one behind its terminator.
  char buf[16] = {};
  std::vector<std::pair<std::string, int>> listed;
  // The loop ends on not handled, which follows the last name. The type carries the running flag,
  // so Alpha is listed as 0x100 with the flag added.
  for (int type; (type = a.Send(QLX_CMD_ENUM_PLUGINS, 0, sizeof buf, buf)) != QLX_NOT_HANDLED;)
    listed.push_back({buf, type});
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{
                        {"Alpha", 0x100 | QLX_TYPE_RUNNING}, {"Beta", 0x302}, {"Demod", 0x481}}));
  char unknown[16] = "Nobody";
  // A name that is not in the list ends the enumeration and does not start it over, otherwise a
  // loop could run for ever.
  EXPECT_EQ(a.Send(QLX_CMD_ENUM_PLUGINS, 0, sizeof unknown, unknown), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_ENUM_PLUGINS, 0, 16, nullptr), QLX_NOT_HANDLED);

  // The size passed covers all ten bytes, but the name ends at its first terminator, so the junk
  // behind it must not matter.
  char beta[] = "Beta\0junk";
  // 0 means the plug-in was started and 1 that it was running already. Stopping below follows the
  // same pattern, with 1 for a plug-in that was not running.
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, sizeof beta, beta), 0);
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, sizeof beta, beta), 1);
  EXPECT_EQ(a.Send(QLX_CMD_STOP_PLUGIN, 0, sizeof beta, beta), 0);
  EXPECT_FALSE(host->IsRunning("Beta")) << "it confirmed at once";
  EXPECT_EQ(a.Send(QLX_CMD_STOP_PLUGIN, 0, sizeof beta, beta), 1);
  EXPECT_EQ(a.Send(QLX_CMD_STOP_PLUGIN, 0, 7, unknown), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, 7, unknown), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, 7, nullptr), QLX_NOT_HANDLED);

  // The application starts and docks its demodulator itself.
  char demod[] = "Demod";
  std::vector<std::string> asked;
  bool startIt = false;
  // A demodulator is handed to this handler and not started by the host. The answer then depends
  // on whether it runs once the handler returns: not handled the first time, 0 when the handler
  // started it.
  host->OnStartDemodulator = [&](TObject*, AnsiString name) {
    asked.push_back(name);
    if (startIt) host->StartPlugin(name);
  };
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, sizeof demod, demod), QLX_NOT_HANDLED);
  startIt = true;
  EXPECT_EQ(a.Send(QLX_CMD_START_PLUGIN, 0, sizeof demod, demod), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"Demod", "Demod"}));
}

TEST_F(PluginHost, MemoryCommandsGoToTheApplication) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=61\n"));
  Load();
  host->StartPlugin("Alpha");
  std::vector<std::pair<int, int>> events;
  // The result arrives as not handled and is changed only for what the handler can do, which is
  // why recalling entry 4 is refused and entry 5 works.
  host->OnMemoryEvent = [&](TObject*, int msg, int param, MEMORYENTRY* entry, int& result) {
    events.push_back({msg, param});
    if (msg == QLX_CMD_MEMORY_COUNT) result = 3;
    else if (param == 5 && (msg != QLX_CMD_MEMORY_WRITE || entry->Size == QLX_MEMORY_ENTRY_SIZE)) result = 0;
  };
  std::vector<int> fileSizes;
  host->OnMemoryFileEvent = [&](TObject*, int msg, int size, char*, int& result) {
    fileSizes.push_back(size);
    result = msg == QLX_CMD_MEMORY_GET_FILE ? 12 : 0;
  };
  a.ClearLog();
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_COUNT), 3);
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_RECALL, 4), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_RECALL, 5), 0);
  // One line proves both sides: the recall of entry 5 is announced to the plug-ins and the refused
  // recall of entry 4 is not.
  EXPECT_EQ(a.Lines("notify 0 200"),
            std::vector<std::string>{"notify 0 200 5 0 tid=" + std::to_string(GetCurrentThreadId())});
  MEMORYENTRY entry{};
  entry.Size = QLX_MEMORY_ENTRY_SIZE;
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_WRITE, 5, sizeof entry, &entry), 0);
  EXPECT_EQ(a.Lines("notify 0 201 5 464").size(), 1u);
  const size_t before = events.size();
  // A missing entry or one of 100 bytes is turned away before the handler runs, because the
  // handler reads the entry's fields without checking them.
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_WRITE, 5, sizeof entry, nullptr), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_READ, 5, 100, &entry), QLX_NOT_HANDLED);
  EXPECT_EQ(events.size(), before) << "no handler call without a whole entry";

  char name[] = "other.k7m";
  // 9 is the length of other.k7m without its terminator, so the host has to go by the size given.
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_SET_FILE, 0, 9, name), 0);
  EXPECT_EQ(a.Lines("notify 0 202"),
            std::vector<std::string>{"notify 0 202 0 9 'other.k7m' tid=" + std::to_string(GetCurrentThreadId())});
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_SET_FILE, 0, 9, nullptr), QLX_NOT_HANDLED);
  EXPECT_EQ(a.Send(QLX_CMD_MEMORY_GET_FILE, 0, 64, nullptr), 12) << "the size it would need";
  // The first is the name that was set. The query without a buffer claimed 64 bytes and reached
  // the handler as 0, so nothing can be written through a null pointer. The set command without a
  // name did not reach it.
  EXPECT_EQ(fileSizes, (std::vector<int>{9, 0}));
}

// The plug-ins confirm their close at once, by a posted message, late, or not at all, and one has
// no done export. Whatever they do, their libraries must be gone and the list empty in the end.
TEST_F(PluginHost, UnloadWaitsForEachPluginToConfirm) {
  FakePlug now = folder.Add("p1.qlx", Cfg("Now", 0x100, "handle=71\n"));
  FakePlug posted = folder.Add("p2.qlx", Cfg("Posted", 0x100, "handle=72\nclose=post\n"));
  FakePlug late = folder.Add("p3.qlx", Cfg("Late", 0x100, "handle=73\nclose=late\n"));
  FakePlug never = folder.Add("p4.qlx", Cfg("Never", 0x100, "handle=74\nclose=never\n"));
  FakePlug noDone = folder.Add("p5.qlx", Cfg("NoDone", 0x100, "handle=75\n"), "fakeplug_nodone");
  Load();
  for (const char* name : {"Now", "Posted", "Late", "Never", "NoDone"}) host->StartPlugin(name);
  host->CloseWaitMs = 1500;

  // The plug-ins' logs go with their modules: watch the order from outside.
  std::vector<std::string> order;
  host->OnPluginStop = [&](TObject*, AnsiString name) { order.push_back("stop " + name); };
  const DWORD start = GetTickCount();
  host->UnloadPlugins();
  const DWORD took = GetTickCount() - start;
  // The stops come in the sorted order of the names, in which D comes before w and so NoDone
  // before Now. Never is absent, because a stop is reported only after a confirmation.
  EXPECT_EQ(order, (std::vector<std::string>{"stop Late", "stop NoDone", "stop Now", "stop Posted"}));
  EXPECT_GE(took, 1500u) << "waited for the one that never answers";
  // The wait is 1.5 s and the rest a few ms; the bound is over ten times
  // what a loaded machine takes and catches an unbounded wait.
  EXPECT_LT(took, 30000u) << "but not without bound";
  // Includes the plug-in that never confirmed: its library is freed once the wait has run out.
  for (const FakePlug* p : {&now, &posted, &late, &never, &noDone}) EXPECT_FALSE(p->Loaded()) << p->path();
  EXPECT_EQ(host->GetPluginCount(), 0);

  host->UnloadPlugins();  // nothing left, nothing happens
}

// A start that arrives while the host pumps messages during unload (from a
// plug-in's window or timer) must not bring back a plug-in about to be freed.
TmyCustomQLXserver* g_unloading = nullptr;
// Kept at file level because a timer callback gets no pointer of its own to reach the test's
// locals.
int g_restarted = 0;

// Windows timers repeat, so the callback removes its own first and tries the start once.
void CALLBACK RestartWhileUnloading(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_restarted = g_unloading->StartPlugin("Alpha");
}

TEST_F(PluginHost, NothingStartsWhileUnloading) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=76\n"));
  Load();
  host->StartPlugin("Alpha");
  g_unloading = host.get();
  g_restarted = 0;
  // Without a window the requested id is ignored and Windows hands out a new one, which must be
  // kept for KillTimer.
  const UINT_PTR timer = SetTimer(nullptr, 0, 0, RestartWhileUnloading);
  ASSERT_NE(timer, 0u);
  Sleep(50);  // due by the time the host pumps, right after Alpha confirmed its close
  host->UnloadPlugins();
  KillTimer(nullptr, timer);
  // g_restarted began at 0, so the test also fails if the timer never fired during the unload.
  EXPECT_EQ(g_restarted, static_cast<int>(QLX_NOT_HANDLED)) << "refused, not started again";
  EXPECT_FALSE(a.Loaded());
}

TEST_F(PluginHost, DoneIsCalledOncePerPlugin) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=81\n"));
  Load();
  host->StartPlugin("Alpha");
  // The extra reference keeps the module and its log in memory after the host has released its
  // own.
  HMODULE keep = LoadLibraryA(a.path().c_str());  // hold the module to read its log afterwards
  host->UnloadPlugins();
  EXPECT_EQ(a.Lines("done").size(), 1u);
  EXPECT_LT(a.Log().find("closing"), a.Log().find("done"));
  // A repeated unload finds nothing left, so done must not be called again.
  host->UnloadPlugins();
  EXPECT_EQ(a.Lines("done").size(), 1u);
  FreeLibrary(keep);
  // Once the test's reference is given back the module is gone, which shows that the host had
  // really released its own.
  EXPECT_FALSE(a.Loaded());
}

TEST_F(PluginHost, AHostDestroyedAfterTheOneUnloadStillClosesItsPlugins) {
  // Unloads an empty host to use up the one time, so that the destructor further down has to close
  // the plug-in without it.
  host->UnloadPlugins();  // the process's one unload is spent
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=82\n"));
  Load();
  host->StartPlugin("Alpha");
  HMODULE keep = LoadLibraryA(a.path().c_str());
  host.reset();
  EXPECT_NE(a.Log().find("closing"), std::string::npos) << a.Log();
  EXPECT_EQ(a.Lines("done").size(), 1u);
  FreeLibrary(keep);
  EXPECT_FALSE(a.Loaded());
}

TEST_F(PluginHost, NonPluginFileLeavesATraceLine) {
  const std::string log = "c:\\debug.log";
  // The trace goes to one fixed file that may already hold lines, so the old content is kept for
  // the comparison and put back at the end.
  const std::string before = ovktest::ReadFileBytes(log);
  folder.AddBytes("bad.qlx", "this is not a library");
  Load();
  const std::string after = ovktest::ReadFileBytes(log);
  ASSERT_GT(after.size(), before.size());
  const std::string line = after.substr(before.size());
  // 193 is the Windows error for a file that is not a valid program image. The pattern has no
  // blank between the file name and failed, exactly as the line is written.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(^[0-9.]+: Loading .*bad\.qlxfailed, err=193\n$)"))) << line;
  // If there was no log or an empty one before, the file is removed; otherwise its former bytes
  // are written back.
  if (before.empty()) DeleteFileA(log.c_str());
  else ovktest::WriteFileBytes(log, before);
}

// --- With a receiver bound ---

class BoundHost : public PluginHost {
 protected:
  // Replaces the plain host of the base fixture by one that can hold a receiver. server is a
  // second pointer to the object that host owns, so it is void as soon as host is reset.
  void SetUp() override {
    host.reset();
    TmyCustomQLXserver::AllowUnloadAgain();
    auto bound = std::make_unique<TmyQLXserver>(nullptr);
    server = bound.get();
    host = std::move(bound);
    // Large enough that the receiver's own timer does not fire during a test and add
    // notifications.
    receiver.SetTimerInterval(1000000000);
    server->SetReceiver(&receiver);
  }
  // The base goes first, because it destroys the host while the receiver is still alive. Left to
  // the destructors, the order would be the other way round: the members of this class go before
  // those of the base.
  void TearDown() override {
    PluginHost::TearDown();
    receiver.PluginNotify = nullptr;
  }
  TmyReceiver receiver{nullptr};
  TmyQLXserver* server = nullptr;
};

TEST_F(BoundHost, ReceiverCodesReachTheReceiverAndItsChangesThePlugins) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=91\n"));
  Load();
  host->StartPlugin("Alpha");
  EXPECT_EQ(a.Send(QLX_CMD_SET_FREQUENCY, 7100000), 0);
  EXPECT_EQ(receiver.GetFreq(), 7100000);
  EXPECT_EQ(a.Send(QLX_CMD_GET_SETTING, QLX_GET_FREQUENCY), 7100000);
  EXPECT_EQ(a.Lines("notify 0 800 7100000").size(), 1u) << "the change came back to the plug-in";
  a.ClearLog();
  receiver.SetReceiverMode(4);
  EXPECT_EQ(a.Lines("notify 0 900 4").size(), 1u);

  // The value of the opened notification becomes the host's handle. From then on notifications
  // carry 3 as their first number where they carried 0 before.
  receiver.PluginNotify(RECEIVER_NOTIFY_OPENED, 3, 0, nullptr);
  EXPECT_EQ(host->HostHandle(), 3);
  receiver.SetReceiverMode(5);
  EXPECT_EQ(a.Lines("notify 3 900 5").size(), 1u);
  // A beep marks a command from the wrong thread; everything here came from the host's own.
  EXPECT_EQ(beeps.Beeps().size(), 0u);
}

// Whenever the data is missing or the size is negative, the relayed size must be 0, or the
// receiving plug-ins would read memory that does not exist. The parameters 5, 6 and 7 tell the
// three relays apart in the log.
TEST_F(BoundHost, RelayedCommandsNeverClaimBytesThatAreNotThere) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=94\n"));
  Load();
  host->StartPlugin("Alpha");
  a.ClearLog();
  char block[8] = {};
  EXPECT_EQ(a.Send(QLX_CMD_FORWARD, 5, 64, nullptr), 0);
  EXPECT_EQ(a.Send(QLX_CMD_FORWARD, 6, -8, block), 0);
  EXPECT_EQ(a.Send(QLX_CMD_STREAM_STATUS, 7, 531, nullptr), 0);
  EXPECT_EQ(a.Lines("notify 0 e13 5 0").size(), 1u) << a.Log();
  EXPECT_EQ(a.Lines("notify 0 e13 6 0").size(), 1u) << a.Log();
  EXPECT_EQ(a.Lines("notify 0 e07 7 0").size(), 1u) << a.Log();
}

TEST_F(BoundHost, OnlyStreamStatusIsWelcomeFromOtherThreads) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=92\n"));
  Load();
  host->StartPlugin("Alpha");
  a.ClearLog();
  char status[531] = {};
  EXPECT_EQ(a.SendFromThread(QLX_CMD_STREAM_STATUS, 3, sizeof status, status), 0);
  EXPECT_EQ(beeps.Beeps().size(), 0u);
  const auto worker = a.Lines("worker");
  const auto relayed = a.Lines("notify 0 e07 3 531");
  // Asserted before the two lines are indexed below, since an empty list would make that access
  // invalid.
  ASSERT_EQ(worker.size(), 1u);
  ASSERT_EQ(relayed.size(), 1u);
  // Compares the text from tid= onwards: the relay must carry the id of the worker thread that
  // sent the status, so it was not passed to the main thread first.
  EXPECT_EQ(relayed[0].substr(relayed[0].find("tid=")), worker[0].substr(worker[0].find("tid=")))
      << "relayed on the sending thread";

  EXPECT_EQ(a.SendFromThread(QLX_CMD_SET_FREQUENCY, 7200000), 0);
  // The beep is only a warning: a command from another thread is still carried out, and the
  // frequency below has changed.
  EXPECT_EQ(beeps.Beeps().size(), 1u);
  EXPECT_EQ(receiver.GetFreq(), 7200000) << "carried out all the same";
}

// Stream threads relay the status command (welcome from any thread) through
// the receiver to every plug-in while the main thread unloads: the list they
// walk shrinks under them, and a plug-in that never confirms its close may be
// inside a relayed notification when its library is about to go. A fault
// ends the child; a clean run unloads everything.
OVK_CHILD(unloadWhileRelaying) {
  // Declared before the host, so it is destroyed after it and the host can still detach from it.
  TmyReceiver receiver{nullptr};
  receiver.SetTimerInterval(1000000000);
  TmyQLXserver host(nullptr);
  host.SetReceiver(&receiver);
  {
    PluginPathVariable env(arg);
    host.LoadPlugins();
  }
  // The relays the stream threads began, counted on the way to the host.
  std::atomic<int> relays{0};
  // Taken after SetReceiver has installed the host's handler. The replacement counts and then
  // passes everything on, so the relays themselves run as usual.
  const TPluginNotify toHost = receiver.PluginNotify;
  receiver.PluginNotify = [&relays, toHost](int code, unsigned long value, int size, void* data) {
    if (code == QLX_NOTIFY_STREAM_STATUS) ++relays;
    toHost(code, value, size, data);
  };
  for (int i = 0; i < host.GetPluginCount(); ++i) host.StartPlugin(host.GetPluginName(i));
  host.CloseWaitMs = 300;
  // The unload below meets the stream threads running: they have relayed
  // (each relay walks every plug-in) before it starts.
  if (!ovktest::WaitUntil([&] { return relays.load() >= 3; }, 30000)) return 100;
  host.UnloadPlugins();
  return host.GetPluginCount();
}

// Runs each case in a child process, so a fault shows as a failed exit code and does not end the
// whole test program.
TEST(PluginHostThreads, UnloadingWhileStreamThreadsRelayTheStatus) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> plugins;  // name, extra configuration
  };
  std::vector<std::pair<std::string, std::string>> many;
  // Numbers 10 to 48 give 39 names of equal length, and Zstream sorts behind them as the fortieth.
  // The list is then long enough to shrink while a relay is walking it.
  for (int i = 10; i < 49; ++i) many.emplace_back(std::string("P").append(std::to_string(i)), "quiet=1\n");
  many.emplace_back("Zstream", "stream=1\nquiet=1\n");
  const Case cases[] = {
      {"40 plug-ins, the streaming one last", many},
      {"one that never closes is slow in every relay",
       {{"Never", "close=never\nslow=100\nquiet=1\n"}, {"Stream", "stream=1\nquiet=1\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PluginFolder folder;
    int n = 0;
    for (const auto& [name, extra] : c.plugins) {
      // Each its own handle: the host knows a caller by it.
      const std::string handle = "handle=" + std::to_string(500 + n) + "\n";
      folder.Add(std::string("p").append(std::to_string(n++)).append(".qlx"), Cfg(name, 0x100, extra + handle));
    }
    EXPECT_EQ(ovktest::RunChild("unloadWhileRelaying", folder.path(), 60000), 0);
  }
}

TEST_F(BoundHost, ClosingTheReceiverDetachesTheHost) {
  FakePlug a = folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=93\n"));
  Load();
  host->StartPlugin("Alpha");
  // During this one call the host unloads its plug-ins, lets go of the receiver and clears the
  // handler that is being called. The checks below look at each of these.
  receiver.PluginNotify(RECEIVER_NOTIFY_CLOSING, 0, 0, nullptr);
  EXPECT_FALSE(a.Loaded());
  EXPECT_EQ(server->Receiver(), nullptr);
  EXPECT_FALSE(receiver.PluginNotify.Assigned());
  EXPECT_EQ(TmyCustomQLXserver::qlxHostCallback(93, QLX_CMD_SET_FREQUENCY, 7300000, 0, nullptr), QLX_NOT_HANDLED);
  // Still 0, so the late command with the old handle did not get through to the receiver.
  EXPECT_EQ(receiver.GetFreq(), 0);
  EXPECT_EQ(server->DoOnGetSettings(QLX_GET_FREQUENCY, 0, nullptr), QLX_NOT_HANDLED);
}

// A plug-in's command whose handling closes the host's plug-ins (a close run
// by a dialog's loop inside the command): the library stays while the
// command runs and returns into it, and goes once it has returned. A
// receiver command reaches the receiver after the host's own handling, a
// host command in it. A fault ends the child.
OVK_CHILD(unloadUnderItsOwnCall) {
  // The argument is the kind and the folder joined by a bar, a character that cannot occur in a
  // Windows path, so the first one found is the separator.
  const size_t bar = arg.find('|');
  const std::string kind = arg.substr(0, bar), folder = arg.substr(bar + 1);
  TmyReceiver receiver{nullptr};
  receiver.SetTimerInterval(1000000000);
  TmyQLXserver host(nullptr);
  host.SetReceiver(&receiver);
  // Waiting out the call it is inside could only end in keeping the library.
  host.CloseWaitMs = 300;
  {
    PluginPathVariable env(folder);
    host.LoadPlugins();
  }
  FakePlug a(folder + "\\p1.qlx");
  // 95 is the handle that the parent test configured. Each check has its own exit code from 10 to
  // 14, so the failed step can be told from the outside.
  if (host.StartPlugin("Alpha") != 95) return 10;
  int unloads = 0;
  bool loadedInside = false;
  auto unload = [&] {
    ++unloads;
    host.UnloadPlugins();
    // Read after UnloadPlugins has returned but still inside the plug-in's own command, the moment
    // at which its library must not be gone yet.
    loadedInside = a.Loaded();
  };
  if (kind == "receiver") {
    // Takes the place of the host's handler, so the unload runs while the receiver is announcing
    // the new frequency. The count limits it to the first announcement.
    receiver.PluginNotify = [&](int Code, unsigned long, int, void*) {
      if (Code == QLX_NOTIFY_FREQUENCY && unloads == 0) unload();
    };
    a.Send(QLX_CMD_SET_FREQUENCY, 7100000);
  } else {
    // For a host command the unload runs from the visibility event, which is raised inside the
    // host's own handling.
    host.OnVisibleChanged = [&](TObject*) { unload(); };
    a.Send(QLX_CMD_SET_VISIBLE, 1);
  }
  if (unloads != 1) return 11;
  if (!loadedInside) return 12;
  if (host.GetPluginCount() != 0) return 13;
  // The loop the call returned to frees the library.
  if (!ovktest::PumpUntil([&] { return !a.Loaded(); }, 5000)) return 14;
  receiver.PluginNotify = nullptr;
  return 0;
}

TEST(PluginHostUnload, APluginsLibraryOutlivesTheCallThatUnloadsIt) {
  // The two kinds differ in where the unload strikes: during the receiver's handling of a command
  // or during the host's own.
  for (const char* kind : {"receiver", "host"}) {
    SCOPED_TRACE(kind);
    PluginFolder folder;
    folder.Add("p1.qlx", Cfg("Alpha", 0x100, "handle=95\n"));
    EXPECT_EQ(ovktest::RunChild("unloadUnderItsOwnCall", std::string(kind) + "|" + folder.path(), 60000), 0);
  }
}

}  // namespace
