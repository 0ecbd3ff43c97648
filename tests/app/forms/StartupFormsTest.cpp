// Start-up of the main window over simulated receivers: the receiver choice,
// the demo fallback and the About box, each start in a process of its own.
#include <gtest/gtest.h>

#include <string>

#include "BandList.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "ExeDir.h"
#include "FakePlugins.h"
#include "K7Settings.h"
#include "MemoryList.h"
#include "SimReceivers.h"
#include "StartupChild.h"
#include "TempDir.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmySMeter.h"
#include "TqdListBox.h"
#include "TqdSpeedButton.h"
#include "k7device.h"
#include "k7sim.h"
#include "vcl/Application.h"
#include "vcltest/DialogFakes.h"
#include "vcltest/SeamFakes.h"

namespace {

using formtest::CreateMainWindow;
using formtest::Devices;
using formtest::ForgetReceiver;
using formtest::RunUntilClosed;

// Failure bits a child reports as its exit code.
enum : int { kNoEvent = 1, kWrongOpen = 2, kWrongBoxes = 4, kWrongDialog = 8, kWrongText = 16 };

OVK_CHILD(two_receivers_exit) {
  Devices({"11111111", "22222222"});
  int rows = -1;
  AnsiString details;
  vcltest::ModalResponder choose("TOpenForm", [&](TCustomForm& f) {
    auto& open = static_cast<TOpenForm&>(f);
    rows = open.qdListBox1->Count();
    details = open.Label1->Caption();
    open.qdSpeedButton3->OnClick(open.qdSpeedButton3);  // Exit
    return mrNone;
  });
  vcltest::MessageBoxResponder boxes;
  auto r = CreateMainWindow();
  int fail = r.EventSet ? 0 : kNoEvent;
  if (!r.Form->OpenFailed || r.Form->K7->RadioHandle() != 0) fail |= kWrongOpen;
  if (choose.Runs() != 1 || rows != 2 || details.rfind("Product name: ", 0) != 0 ||
      details.find("\nMin freq: ") == AnsiString::npos)
    fail |= kWrongDialog;
  if (boxes.Count() != 0) fail |= kWrongBoxes;
  RunUntilClosed(r.Form, false);
  return fail;
}

OVK_CHILD(two_receivers_select) {
  Devices({"11111111", "22222222"});
  vcltest::ModalResponder choose("TOpenForm", [&](TCustomForm& f) {
    auto& open = static_cast<TOpenForm&>(f);
    open.qdListBox1->SetItemIndex(1);
    open.qdSpeedButton1->OnClick(open.qdSpeedButton1);  // Select
    return mrNone;
  });
  // This folder has no calibration file.
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);
  auto r = CreateMainWindow();
  int fail = r.EventSet ? 0 : kNoEvent;
  if (r.Form->OpenFailed || r.Form->K7->GetSerialNum() != "22222222") fail |= kWrongOpen;
  if (r.Form->Caption() != "Orvantis K751 - #22222222 - ") fail |= kWrongText;
  if (boxes.Count() != 1 || boxes.Last().Text != "The Calibration file is missing.\nThe S-meter will not be accurate.")
    fail |= kWrongBoxes;
  // The loop's first message starts the demodulator, which this folder lacks.
  boxes.Answer(IDOK);
  RunUntilClosed(r.Form, true);
  const auto all = boxes.Boxes();
  if (all.size() != 2 || all[1].Text != "The demodulator not found." || all[1].Caption != "OVK751 error")
    fail |= kWrongBoxes;
  return fail;
}

OVK_CHILD(no_receiver) {
  Devices({});
  const bool ok = arg == "ok";
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(ok ? IDOK : IDCANCEL);
  if (ok) boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  int fail = r.EventSet ? 0 : kNoEvent;
  const auto all = boxes.Boxes();
  if (all.empty() || all[0].Text != "No receiver is found.\nThe application will run in a demo mode." ||
      all[0].Flags != (MB_ICONINFORMATION | MB_OKCANCEL | MB_TOPMOST))
    fail |= kWrongBoxes;
  if (ok != (r.Form->K7->Demo() && !r.Form->OpenFailed)) fail |= kWrongOpen;
  if (ok && r.Form->Caption() != "Orvantis K751 - **DEMO** - ") fail |= kWrongText;
  if (ok && r.Form->myFreqGraph1->Max() != 0) fail |= kWrongText;
  // The menu bar as the options left it: the service items and the empty
  // plug-in menus hidden.
  TK7formParts& w = *r.Form;
  if (w.Debug1->Visible() || w.Calibrationfile1->Visible() || w.Plugins1->Visible() || !w.Help1->Visible() ||
      w.Exit1->Caption() != "E&xit" || w.MainMenu1->Items()->Count() != 11)
    fail |= kWrongText;
  if (ok) {
    // The About box of the demo receiver, with this program's version.
    TAboutForm about(nullptr, r.Form->K7);
    about.FillTexts();
    const AnsiString clock = about.Label7->Caption();
    if (about.Label1->Caption() != "Version 2.00" ||
        about.Label2->Caption() != "HW model K7PCIv13, Serial No. **DEMO**" || clock.rfind("Ref freq.:", 0) != 0 ||
        clock.size() < 4 || clock.substr(clock.size() - 4) != " MHz" || clock.find('[') != AnsiString::npos)
      fail |= kWrongDialog;
    r.Form->K7->RefClkSet = true;
    about.FillTexts();
    if (about.Label7->Caption().find("Ref freq.:[") != 0) fail |= kWrongDialog;
  }
  if (ok) boxes.Answer(IDOK);  // no demodulator plug-in
  RunUntilClosed(r.Form, ok);
  return fail;
}

// The folder given holds "bands.csv" and is the current folder; the settings
// name the memory file in it.
OVK_CHILD(lists_read) {
  Devices({"33333333"});
  SetCurrentDirectoryA(arg.c_str());
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  TK7formParts& w = *r.Form;
  int fail = r.EventSet ? 0 : kNoEvent;
  if (w.OpenFailed) fail |= kWrongOpen;
  const auto* air = w.Bands.Count() == 2 ? static_cast<TBandRecord*>(w.Bands[1]) : nullptr;
  if (!air || air->Lower != 108000000 || air->Upper != 137000000 || air->Name != "Air") fail |= kWrongText;
  if (w.MemoryFileName != AnsiString(arg) + "\\lists.k7m" || w.Memories.Count() != 2 || FindMemory(w.Memories, 7) < 0 ||
      !w.HotkeyInUse[3])
    fail |= kWrongDialog;
  boxes.Answer(IDOK);  // no demodulator plug-in
  RunUntilClosed(r.Form, true);
  return fail;
}

TEST(StartupForms, TheListsAreReadAtStart) {
  ovktest::TempDir dir;
  ASSERT_TRUE(
      ovktest::WriteFileBytes(dir.file("bands.csv"), "Lower,Upper,Name\r\n0.5,1.7,\"Medium wave\"\r\n108,137,Air\r\n"));
  TList memories;
  for (int n : {7, 12}) {
    auto* m = new TMemoryRecord;
    InitMemoryRecord(*m);
    m->Number = n;
    m->Frequency = n * 1000000;
    m->Hotkey = n == 7 ? 3 : 0;
    memories.Add(m);
  }
  ASSERT_TRUE(SaveMemories(dir.file("lists.k7m"), memories));
  FreeMemories(memories);
  ASSERT_TRUE(
      WritePrivateProfileStringA("Application-33333333", "MemoryFile", dir.file("lists.k7m").c_str(), "ovk751.ini"));
  EXPECT_EQ(ovktest::RunChild("lists_read", dir.path()), 0);
  ForgetReceiver("33333333");
}

// Tunes, adds a channel and closes.
OVK_CHILD(close_saves) {
  Devices({"55555555"});
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  TK7formParts& w = *r.Form;
  if (w.K7->GetPower() != 0 || w.K7->GetAtten() == 0 || w.myIntEdit2->Value() != 45) return kWrongText;
  w.myFrequencyEdit1->SetValue(7100000);
  w.myFrequencyEdit1->OnValueChange(nullptr);
  // The active VFO takes all of the receiver's tuning at the close, also what
  // changed after the demodulator's start gave the VFO back to the receiver.
  boxes.Answer(IDOK);  // no demodulator plug-in
  MSG m;
  while (PeekMessageA(&m, w.Handle(), WM_START_DEMODULATOR, WM_START_DEMODULATOR, PM_REMOVE)) DispatchMessageA(&m);
  w.K7->SetReceiverMode(4);
  w.K7->SetBandwidth(2400);
  w.K7->SetIFshift(-300);
  w.ScrollTimer->SetEnabled(true);
  auto* channel = new TMemoryRecord;
  InitMemoryRecord(*channel);
  channel->Number = 42;
  channel->Frequency = 7100000;
  w.Memories.Add(channel);
  RunUntilClosed(r.Form, true);
  if (w.ScrollTimer->Enabled()) return kWrongDialog;
  return r.EventSet && !w.OpenFailed ? 0 : kWrongOpen;
}

TEST(StartupForms, TheCloseSavesTheSettingsAndLists) {
  ovktest::TempDir dir;
  const std::string memories = dir.file("close.k7m");
  const std::string app = "Application-55555555";
  // Keys this window does not handle itself must keep their values.
  ASSERT_TRUE(WritePrivateProfileStringA(app.c_str(), "MemoryFile", memories.c_str(), "ovk751.ini"));
  // The receiver's own keys go to the receiver at start and come back from
  // it at the close.
  for (const auto& [key, value] :
       {std::pair{"AGC", "1"}, {"Atten", "1"}, {"Squelch", "-100"}, {"Power", "0"}, {"IFGain", "45"}})
    ASSERT_TRUE(WritePrivateProfileStringA("Receiver-55555555", key, value, "ovk751.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Scope-55555555", "Height", "300", "ovk751.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA(app.c_str(), "VFO3", "14200000", "ovk751.ini"));
  EXPECT_EQ(ovktest::RunChild("close_saves"), 0);
  const TK7Settings saved = ReadSettings("ovk751.ini", "55555555", "", "");
  EXPECT_EQ(saved.Frequency, 7100000);
  EXPECT_EQ(saved.AGC, 1);
  EXPECT_TRUE(saved.Attenuator);
  EXPECT_EQ(saved.Squelch, -100);
  EXPECT_FALSE(saved.Power);
  EXPECT_EQ(saved.IFGain, 45);
  EXPECT_EQ(saved.ScopeHeight, 300);
  EXPECT_EQ(saved.Vfo[2].Frequency, 14200000);
  EXPECT_EQ(saved.ActiveVfo, 1);
  EXPECT_EQ(saved.Vfo[0], (TVfoSettings{7100000, 4, 2400, -300}));
  EXPECT_EQ(saved.MemoryFile, memories);
  TList channels;
  THotkeyInUse hotkeys{};
  LoadMemories(memories, channels, hotkeys);
  EXPECT_EQ(channels.Count(), 1);
  EXPECT_GE(FindMemory(channels, 42), 0);
  FreeMemories(channels);
  EXPECT_NE(GetFileAttributesA((rxtest::ExeDir() + "\\55555555.k7s").c_str()), INVALID_FILE_ATTRIBUTES);
  ForgetReceiver("55555555");
}

// The plug-in folder given holds "fake.qlx": a trunking plug-in that starts
// at once, and one without a menu item.
OVK_CHILD(plugins_loaded) {
  Devices({"44444444"});
  const hosttest::FakePlug fake(arg + "\\fake.qlx"), hidden(arg + "\\hidden.qlx");
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  TK7formParts& w = *r.Form;
  int fail = r.EventSet ? 0 : kNoEvent;
  if (w.OpenFailed || w.QLX->Receiver() != w.K7) fail |= kWrongOpen;
  TMenuItem* item = w.Trunking1->Count() == 1 ? w.Trunking1->Items(0) : nullptr;
  if (!item || item->Caption() != "Fake" || !item->Checked() || !w.Trunking1->Visible() || w.Plugins1->Visible())
    fail |= kWrongText;
  if (!fake.Loaded() || fake.Lines("start ").size() != 1 || !hidden.Loaded() || !hidden.Lines("start ").empty())
    fail |= kWrongDialog;
  // The close itself stops and frees both, before the window goes.
  // The close lets the posted demodulator start run, which finds none.
  boxes.Answer(IDOK);
  w.Close();
  if (fake.Loaded() || hidden.Loaded()) fail |= kWrongDialog;
  RunUntilClosed(r.Form, false);
  return fail;
}

TEST(StartupForms, PluginsAreLoadedAtStartAndFreedAtClose) {
  hosttest::PluginFolder folder;
  const std::string build = "..\\receiver\\fakeplug";
  folder.Add("fake.qlx", "name=Fake\ntype=0x120\n", build);     // trunking, started at once
  folder.Add("hidden.qlx", "name=Hidden\ntype=0x40\n", build);  // no menu item
  hosttest::PluginPathVariable path(folder.path());
  EXPECT_EQ(ovktest::RunChild("plugins_loaded", folder.path()), 0);
  ForgetReceiver("44444444");
}

// The receiver goes away while tuned: the disconnect dialog waits for it and
// ends with OK when it is back ("back"), or closes the application ("close").
OVK_CHILD(unplugged) {
  Devices({"77777777"});
  const bool back = arg == "back";
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  TK7formParts& w = *r.Form;
  DiscForm = new TDiscForm(Application, w.K7);
  int fail = r.EventSet && !w.OpenFailed ? 0 : kNoEvent;
  w.myFrequencyEdit1->SetValue(7100000);
  w.myFrequencyEdit1->OnValueChange(nullptr);
  // A sweep and a scan stop before the dialog shows, the sweep first.
  std::string stops;
  w.Sweep.OnStop = [&] { stops += "sweep "; };
  w.Scanner.OnStop = [&] { stops += "scan "; };
  w.Sweep.SetStateForTest(SweepState::Paused);
  w.Scanner.SetStateForTest(ScanState::Scanning, 1, 7100000);
  bool waiting = false;
  vcltest::ModalResponder wait("TDiscForm", [&](TCustomForm& f) {
    auto& d = static_cast<TDiscForm&>(f);
    waiting = stops == "sweep scan " && w.Sweep.State() == SweepState::Off && w.Scanner.State() == ScanState::Off &&
              d.Caption() == "Radio disconnected" && d.Label1->Caption() == "K7 radio no longer connected" &&
              d.Label2->Caption() == "Waiting for reconnect" && d.qdSpeedButton1->Caption() == "Close application" &&
              d.Timer1->Enabled() && d.Timer1->Interval() == 100 && !w.mySMeter->Enabled();
    // Meanwhile the field shows something else; the receiver comes back to
    // what it showed before.
    w.myFrequencyEdit1->SetValue(9000000);
    d.Timer1->OnTimer(d.Timer1);
    if (d.ModalResult() != mrNone) waiting = false;  // not back yet: it waits
    if (!back) {
      d.qdSpeedButton1->OnClick(d.qdSpeedButton1);
      return mrNone;
    }
    SimPlug(0);
    d.Timer1->OnTimer(d.Timer1);
    return mrNone;
  });
  SimUnplug(0);
  w.ConTimer->OnTimer(nullptr);
  if (wait.Runs() != 1 || !waiting || DiscForm->Timer1->Enabled()) fail |= kWrongDialog;
  if (back && (!w.mySMeter->Enabled() || w.myFrequencyEdit1->Value() != 7100000 || w.K7->GetFreq() != 7100000))
    fail |= kWrongText;
  boxes.Answer(IDOK);  // no demodulator plug-in
  // "Close application" has posted the close already.
  RunUntilClosed(r.Form, back);
  return fail;
}

TEST(StartupForms, AnUnpluggedReceiverIsAwaited) {
  EXPECT_EQ(ovktest::RunChild("unplugged", "back"), 0) << "it comes back: tuned as before";
  EXPECT_EQ(ovktest::RunChild("unplugged", "close"), 0) << "the user gives up: the application closes";
  ForgetReceiver("77777777");
}

// The chosen receiver gets busy before it is opened: the user is asked to
// choose again and may give up ("cancel"), or choose again ("again"; the busy
// one is no longer listed, so the other one opens).
OVK_CHILD(open_refused) {
  Devices({"88888888", "99999999"});
  const bool again = arg == "again";
  HANDLE busy = INVALID_HANDLE_VALUE;
  vcltest::ModalResponder choose("TOpenForm", [&](TCustomForm& f) {
    char path[MAX_PATH] = {};
    SimGetPath(0, path, sizeof path);
    busy = K7Dev_Open(path);
    auto& open = static_cast<TOpenForm&>(f);
    open.qdListBox1->SetItemIndex(0);
    open.qdSpeedButton1->OnClick(open.qdSpeedButton1);  // Select
    return mrNone;
  });
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(again ? IDOK : IDCANCEL);
  if (again) boxes.Answer(IDOK);  // no calibration file in this folder
  auto r = CreateMainWindow();
  int fail = r.EventSet ? 0 : kNoEvent;
  if (choose.Runs() != 1 || busy == INVALID_HANDLE_VALUE) fail |= kWrongDialog;
  const auto all = boxes.Boxes();
  if (all.size() != (again ? 2u : 1u) || all[0].Text != "Unable to open the receiver\nChoose again." ||
      all[0].Caption != "" || all[0].Flags != (MB_ICONWARNING | MB_OKCANCEL | MB_TOPMOST))
    fail |= kWrongBoxes;
  if (again ? r.Form->OpenFailed || r.Form->K7->GetSerialNum() != "99999999"
            : !r.Form->OpenFailed || r.Form->K7->RadioHandle() != 0)
    fail |= kWrongOpen;
  if (again) boxes.Answer(IDOK);  // no demodulator plug-in
  RunUntilClosed(r.Form, again);
  if (busy != INVALID_HANDLE_VALUE) K7Dev_Close(busy);
  return fail;
}

TEST(StartupForms, AReceiverThatCannotBeOpenedIsChosenAgainOrGivenUp) {
  EXPECT_EQ(ovktest::RunChild("open_refused", "cancel"), 0) << "Cancel: the start ends";
  EXPECT_EQ(ovktest::RunChild("open_refused", "again"), 0) << "OK: the choice again";
  ForgetReceiver("99999999");
}

TEST(StartupForms, TwoReceiversShowTheChoiceAndExitEndsTheStart) {
  ForgetReceiver("11111111");
  EXPECT_EQ(ovktest::RunChild("two_receivers_exit"), 0);
  // The start that failed saved nothing.
  char value[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("Receiver-11111111", "Freq", "", value, sizeof value, "ovk751.ini"), 0u);
  for (const char* file : {"\\11111111.k7s", "\\11111111.k7e"})
    EXPECT_EQ(GetFileAttributesA((rxtest::ExeDir() + file).c_str()), INVALID_FILE_ATTRIBUTES) << file;
}

TEST(StartupForms, TheChosenReceiverIsOpened) {
  EXPECT_EQ(ovktest::RunChild("two_receivers_select"), 0);
  ForgetReceiver("22222222");
}

TEST(StartupForms, NoReceiverOffersTheDemo) {
  EXPECT_EQ(ovktest::RunChild("no_receiver", "ok"), 0) << "OK: the demo receiver, and its About box";
  EXPECT_EQ(ovktest::RunChild("no_receiver", "cancel"), 0) << "Cancel: the start ends";
  ForgetReceiver("**DEMO**", "demo");
}

}  // namespace

namespace {

using K7OpenFn = int(__stdcall*)(const char*);

// The simulated API library beside this program, as another program on the
// same machine has it; its table lives while one is loaded.
HMODULE LoadApi() { return LoadLibraryA("OVK7510API.dll"); }

int OpenDemos(HMODULE api, int count) {
  auto open = reinterpret_cast<K7OpenFn>(GetProcAddress(api, "K7Open"));
  int opened = 0;
  for (int i = 0; i < count; ++i) opened += open && open(nullptr) != 0;
  return opened;
}

// Holds every demo slot and ends killed, so that nothing is let go.
OVK_CHILD(hold_demos_and_get_killed) {
  if (OpenDemos(LoadApi(), 16) != 16) return 1;
  TerminateProcess(GetCurrentProcess(), 0);
  return 2;
}

// Started with "/#demo" while every demo slot is held: by a running program
// (arg "live"), or by one that was killed ("killed").
OVK_CHILD(demo_held) {
  const bool live = arg == "live";
  vcltest::MessageBoxResponder boxes;
  boxes.Answer(IDOK);  // the warning, or no calibration file in this folder
  auto r = CreateMainWindow();
  int fail = r.EventSet ? 0 : kNoEvent;
  const auto all = boxes.Boxes();
  if (live) {
    if (all.size() != 1 || all[0].Text != "Unable to open the receiver" ||
        all[0].Flags != (MB_ICONWARNING | MB_TOPMOST))
      fail |= kWrongBoxes;
    if (!r.Form->OpenFailed || r.Form->K7->RadioHandle() != 0) fail |= kWrongOpen;
  } else {
    if (r.Form->OpenFailed || !r.Form->K7->Demo()) fail |= kWrongOpen;
    boxes.Answer(IDOK);  // no demodulator plug-in
  }
  RunUntilClosed(r.Form, !live);
  return fail;
}

// The child's own argument, then "/#demo" as an argument of the program.
std::string WithDemoArgument(const char* arg) { return std::string(arg) + "\" \"/#demo"; }

}  // namespace

TEST(StartupForms, ADemoHeldElsewhereIsReportedAndOneHeldByAKilledProgramOpens) {
  Devices({});
  HMODULE api = LoadApi();
  ASSERT_EQ(OpenDemos(api, 16), 16);
  EXPECT_EQ(ovktest::RunChild("demo_held", WithDemoArgument("live")), 0) << "held by a running program";
  FreeLibrary(api);

  api = LoadApi();  // keeps the table while the holder is killed
  ASSERT_EQ(ovktest::RunChild("hold_demos_and_get_killed"), 0);
  EXPECT_EQ(ovktest::RunChild("demo_held", WithDemoArgument("killed")), 0) << "held by a killed program";
  FreeLibrary(api);
  ForgetReceiver("**DEMO**", "demo");
}
