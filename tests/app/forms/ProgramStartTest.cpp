// The program itself, started with each command line in a process of its
// own: the start event, the main window's caption and menus, the clean end.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "FakeMaster.h"

namespace {

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of("\\/") + 1) + "OVK7510.exe";
}

struct Found {
  DWORD pid;
  HWND wnd;
};

BOOL CALLBACK FindMain(HWND wnd, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  char title[256] = {};
  GetWindowTextA(wnd, title, sizeof title);
  if (pid == f->pid && IsWindowVisible(wnd) && std::string(title).rfind("Orvantis K751", 0) == 0) {
    f->wnd = wnd;
    return FALSE;
  }
  return TRUE;
}

std::string Text(HWND wnd) {
  char title[256] = {};
  GetWindowTextA(wnd, title, sizeof title);
  return title;
}

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    event_ = CreateEventA(nullptr, FALSE, FALSE, "K751_START_EVENT");
    ASSERT_NE(event_, nullptr);
  }
  void TearDown() override {
    if (pi_.hProcess) {
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    CloseHandle(event_);
  }

  // Settings gives the start its keys, as section prefix, key and value.
  struct Key {
    const char* Section;
    const char* Name;
    const char* Value;
  };
  void Start(const std::string& args, std::initializer_list<Key> Settings = {}) {
    // Each start begins without the demo receiver's saved settings: the
    // demodulator one command line names is remembered for the next start.
    for (const char* prefix : {"Receiver-", "Application-", "Scanner-", "Scope-", "S-Meter-", "Exclusions-"})
      WritePrivateProfileStringA((std::string(prefix) + "**DEMO**").c_str(), nullptr, nullptr, "ovk751.ini");
    for (const Key& k : Settings)
      WritePrivateProfileStringA((std::string(k.Section) + "**DEMO**").c_str(), k.Name, k.Value, "ovk751.ini");
    // Appended piece by piece, which keeps GCC's overlap warning quiet.
    std::string cmd = "\"";
    cmd += ProgramPath();
    cmd += "\" ";
    cmd += args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) << cmd;
  }
  // Ready for the next start of a table.
  void Next() {
    TearDown();
    pi_ = {};
    SetUp();
  }
  bool StartEventSet() { return WaitForSingleObject(event_, 30000) == WAIT_OBJECT_0; }
  HWND MainWindow() {
    Found f{pi_.dwProcessId, nullptr};
    for (int i = 0; i < 100 && !f.wnd; ++i) {
      EnumWindows(FindMain, reinterpret_cast<LPARAM>(&f));
      if (!f.wnd) Sleep(100);
    }
    return f.wnd;
  }
  DWORD ExitCode() {
    if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }

  HANDLE event_ = nullptr;
  PROCESS_INFORMATION pi_{};
};

TEST_F(ProgramStart, DemoReceiverRunsAndClosesCleanly) {
  for (const char* args : {"/#demo /sd", "/index=-1 /sd", "/#DEMO /sd", "/#demo /D /r /nd /sd /dem=Other"}) {
    SCOPED_TRACE(args);
    Start(args);
    ASSERT_TRUE(StartEventSet());
    HWND wnd = MainWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(Text(wnd), "Orvantis K751 - **DEMO** - ");
    EXPECT_NE(GetMenu(wnd), nullptr) << "the main menu";
    PostMessageA(wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCode(), 0u);
    Next();
  }
}

// Without a demodulator nothing gives the receiver a mode, filter or
// volume: the close writes back what the settings held, and the VFO's
// frequency still follows the tuning.
TEST_F(ProgramStart, AStartWithoutDemodulatorKeepsTheSavedModeFilterAndVolume) {
  Start("/#demo /sd", {{"Receiver-", "Mode", "1"},
                       {"Receiver-", "Volume", "10"},
                       {"Application-", "VFO", "1"},
                       {"Application-", "VFO1", "7050000"},
                       {"Application-", "VFO1mode", "1"},
                       {"Application-", "VFO1bw", "6000"},
                       {"Application-", "VFO1shift", "500"}});
  ASSERT_TRUE(StartEventSet());
  HWND wnd = MainWindow();
  ASSERT_NE(wnd, nullptr);
  PostMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(), 0u);
  auto read = [](const char* Section, const char* Name) {
    return GetPrivateProfileIntA((std::string(Section) + "**DEMO**").c_str(), Name, -1, "ovk751.ini");
  };
  EXPECT_EQ(read("Receiver-", "Mode"), 1);
  EXPECT_EQ(read("Receiver-", "Volume"), 10);
  EXPECT_EQ(read("Application-", "VFO1mode"), 1);
  EXPECT_EQ(read("Application-", "VFO1bw"), 6000);
  EXPECT_EQ(read("Application-", "VFO1shift"), 500);
  // The receiver was tuned to the settings' frequency (the default, 1 MHz).
  EXPECT_EQ(read("Application-", "VFO1"), 1000000);
}

std::string ClassOf(HWND wnd) {
  char name[64] = {};
  GetClassNameA(wnd, name, sizeof name);
  return name;
}

// The plug-in's panel: its window in one of the main window's panels.
BOOL CALLBACK FindDemodulator(HWND wnd, LPARAM lp) {
  if (ClassOf(wnd) != "KQ_Window_K751Demod" || ClassOf(GetParent(wnd)) != "TqdPanel") return TRUE;
  *reinterpret_cast<HWND*>(lp) = wnd;
  return FALSE;
}

TEST_F(ProgramStart, TheDemodulatorBesideTheProgramIsDockedAndClosedWithIt) {
  // The plug-in folder is the program's own, as installed.
  std::string folder = ProgramPath();
  folder.resize(folder.find_last_of("\\/"));
  SetEnvironmentVariableA("QLX_PLUGIN_PATH", folder.c_str());
  Start("/#demo");
  SetEnvironmentVariableA("QLX_PLUGIN_PATH", nullptr);
  ASSERT_TRUE(StartEventSet());
  HWND wnd = MainWindow();
  ASSERT_NE(wnd, nullptr);
  HWND demod = nullptr;
  for (int i = 0; i < 200 && !demod; ++i) {
    EnumChildWindows(wnd, FindDemodulator, reinterpret_cast<LPARAM>(&demod));
    if (!demod) Sleep(100);
  }
  ASSERT_NE(demod, nullptr) << "the demodulator's panel inside the main window";
  RECT r{};
  GetClientRect(demod, &r);
  EXPECT_EQ(r.right, 476);
  EXPECT_EQ(r.bottom, 276);
  PostMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(), 0u);
}

// The service dialog's list, a child of the dialog "Debug" of the process.
struct FoundDialog {
  DWORD pid;
  HWND list;
};

BOOL CALLBACK FindListBox(HWND wnd, LPARAM lp) {
  if (ClassOf(wnd) != "TListBox") return TRUE;
  *reinterpret_cast<HWND*>(lp) = wnd;
  return FALSE;
}

BOOL CALLBACK FindServiceList(HWND wnd, LPARAM lp) {
  auto* f = reinterpret_cast<FoundDialog*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid != f->pid || !IsWindowVisible(wnd) || Text(wnd) != "Debug") return TRUE;
  EnumChildWindows(wnd, FindListBox, reinterpret_cast<LPARAM>(&f->list));
  return FALSE;
}

TEST_F(ProgramStart, TheServiceOptionOpensTheDebugDialogFilled) {
  Start("/#demo /sd /d");
  ASSERT_TRUE(StartEventSet());
  HWND wnd = MainWindow();
  ASSERT_NE(wnd, nullptr);
  PostMessageA(wnd, WM_KEYDOWN, VK_F5, 1);
  FoundDialog f{pi_.dwProcessId, nullptr};
  for (int i = 0; i < 100 && !f.list; ++i) {
    EnumWindows(FindServiceList, reinterpret_cast<LPARAM>(&f));
    if (!f.list) Sleep(100);
  }
  ASSERT_NE(f.list, nullptr) << "the Debug dialog with its EEPROM list";
  EXPECT_GT(SendMessageA(f.list, LB_GETCOUNT, 0, 0), 40) << "the demo receiver's EEPROM lines";
  PostMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(ProgramStart, RefusedChoicesEndWithTheEventSet) {
  // An index below the demo's, and a serial that no receiver has (the demo
  // receiver opened meanwhile is closed again).
  for (const char* args : {"/index=-5", "/#NOPE1234"}) {
    SCOPED_TRACE(args);
    Start(args);
    EXPECT_TRUE(StartEventSet());
    EXPECT_EQ(ExitCode(), 0u);
    Next();
  }
}

// Dispatches the test thread's messages until Done or about ten seconds.
template <class F>
bool PumpUntil(F Done) {
  for (int i = 0; i < 1000; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (Done()) return true;
    Sleep(10);
  }
  return false;
}

// A slave program and a master window in this process: the announcement, the
// link, the state query and the master's close.
TEST_F(ProgramStart, SlaveServesAMasterAndClosesOnItsWord) {
  formtest::FakeMaster master;
  Start("/#demo /sd /msm");
  ASSERT_TRUE(StartEventSet());
  HWND slave = nullptr;
  PumpUntil([&] {
    for (HWND h : master.Announced()) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid == pi_.dwProcessId && ClassOf(h) == "TK7form") slave = h;
    }
    return slave != nullptr;
  });
  ASSERT_NE(slave, nullptr) << "the announcement";
  master.Link(slave, 100);
  ASSERT_TRUE(PumpUntil([&] { return !master.Of(WM_MSM_FREQUENCY).empty(); }));
  const auto serial = master.Of(WM_COPYDATA, kMsmSerial);
  ASSERT_EQ(serial.size(), 1u);
  EXPECT_EQ(serial[0].Bytes, std::string("**DEMO**") + '\0');
  EXPECT_EQ(master.Send(slave, WM_MSM_QUERY, reinterpret_cast<WPARAM>(master.Handle())), 0);
  TMSMStateBlock block{};
  ASSERT_TRUE(master.LastBlock(block)) << "a 5,200-byte answer";
  EXPECT_GT(block.Frequency, 0);
  EXPECT_EQ(static_cast<WPARAM>(static_cast<uint32_t>(block.Frequency)), master.Of(WM_MSM_FREQUENCY).back().W);
  master.Post(slave, WM_MSM_CLOSE);
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(PumpUntil([&] { return master.Of(WM_MSM_CLOSE).size() == 1; })) << "the slave's goodbye";
}

}  // namespace
