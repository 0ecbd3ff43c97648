// The demodulator plug-in docked into the main window, switching
// demodulators, and the network plug-ins the command line names; each start
// in a process of its own, with copies of the test plug-in.
#include <gtest/gtest.h>

#include <cstring>

#include "ChildProcess.h"
#include "DockedStart.h"
#include "TqdPanel.h"

namespace {

using formtest::CreateMainWindow;
using formtest::Devices;
using formtest::ForgetReceiver;
using formtest::Plug;
using formtest::RunPendingStart;
using formtest::RunUntilClosed;
using formtest::Started;

// Failure bits a child reports as its exit code.
enum : int { kNoEvent = 1, kNotDocked = 2, kWrongBoxes = 4, kWrongPlugin = 8, kWrongReceiver = 16 };

constexpr const char* kDemod = "K751 Demodulator";
constexpr const char* kNotFound = "The demodulator not found.";
constexpr const char* kNotSuitable = "The selected demodulator is not suitable for this type of receiver";

HWND PluginWindow(const hosttest::FakePlug& Plug) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(Plug.Handle()));
}

// The window sits in the "Demodulator" panel, inside its bevel, as a child.
bool DockedIn(TK7formParts& W, HWND H) {
  if (!H || !IsWindow(H) || W.DockedWindow != H || GetParent(H) != W.qdPanel4->Handle()) return false;
  const LONG_PTR style = GetWindowLongPtrA(H, GWL_STYLE);
  if ((style & WS_POPUP) || !(style & WS_CHILD) || !IsWindowVisible(H)) return false;
  RECT r{};
  GetWindowRect(H, &r);
  MapWindowPoints(nullptr, W.qdPanel4->Handle(), reinterpret_cast<POINT*>(&r), 2);
  const int b = W.qdPanel4->BevelWidth();
  return r.left == b && r.top == b && r.right == W.qdPanel4->Width() - b && r.bottom == W.qdPanel4->Height() - b;
}

bool Checked(TMenuItem* Menu, const AnsiString& Caption) {
  for (int i = 0; i < Menu->Count(); ++i)
    if (Menu->Items(i)->Caption() == Caption) return Menu->Items(i)->Checked();
  return false;
}

// arg: the case; the plug-in folder holds "demod.qlx" configured for it.
OVK_CHILD(dock) {
  const hosttest::FakePlug demod = Plug("demod.qlx");
  Started start;
  TK7formParts& w = start.w();
  vcltest::MessageBoxResponder& boxes = start.boxes;
  int fail = start.StartFailure();
  // What starting the demodulator may change comes back from the VFO.
  w.K7->SetFreq(7000000);
  *w.ActiveVFO = {7100000, 5, 2400, 100};
  const bool refused = arg != "470";
  if (refused) boxes.Answer(IDOK);
  RunPendingStart(w);
  if (w.K7->GetFreq() != 7100000 || w.K7->GetReceiverMode() != 5 || w.K7->GetBandwidth() != 2400 ||
      w.K7->GetIFshift() != 100)
    fail |= kWrongReceiver;
  const auto all = boxes.Boxes();
  const AnsiString expected = arg == "469" ? kNotSuitable : kNotFound;
  if (!refused) {
    if (!DockedIn(w, PluginWindow(demod)) || w.DemodulatorName != kDemod || w.DockedInstance != demod.Module())
      fail |= kNotDocked;
    if (all.size() != 1) fail |= kWrongBoxes;
  } else {
    if (w.DockedWindow) fail |= kNotDocked;
    if (all.size() != 2 || all[1].Text != expected || all[1].Caption != "OVK751 error" ||
        all[1].Flags != (MB_ICONWARNING | MB_TOPMOST))
      fail |= kWrongBoxes;
    // Only a window that was refused stops its plug-in; an answer that is no
    // window, or a plug-in that already ran, stays running.
    const bool stopped = !demod.Lines("closing").empty();
    if (stopped != (arg == "469") || w.QLX->IsRunning(kDemod) != (arg == "nowindow" || arg == "running"))
      fail |= kWrongPlugin;
  }
  RunUntilClosed(&w, true);
  return fail;
}

class DemodulatorDock : public ::testing::Test {
 protected:
  void TearDown() override { ForgetReceiver("66666666"); }
  // A copy of the test plug-in, named and configured.
  void Add(const char* File, const std::string& Name, const std::string& Config) {
    folder_.Add(File, "name=" + Name + "\n" + Config, "..\\receiver\\fakeplug");
  }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(DemodulatorDock, AWindowOf470IsDockedAndNarrowerOrNoWindowIsRefused) {
  const struct {
    const char* Case;
    const char* Config;
  } cases[] = {
      {"470", "type=0x481\nwidth=470\n"},     {"469", "type=0x481\nwidth=469\n"},
      {"failed", "type=0x481\nhandle=-1\n"},   // the plug-in's start failed
      {"nowindow", "type=0x481\nhandle=1\n"},  // an answer that is no window
      {"running", "type=0x4A1\nwidth=480\n"},  // started on loading, never docked
  };
  for (const auto& c : cases) {
    Add("demod.qlx", kDemod, c.Config);
    EXPECT_EQ(ovktest::RunChild("dock", c.Case), 0) << c.Case;
  }
}

// The folder holds the demodulator, a narrow one and a wide one.
OVK_CHILD(switch_demod) {
  const hosttest::FakePlug demod = Plug("demod.qlx"), narrow = Plug("narrow.qlx"), wide = Plug("wide.qlx");
  Started start;
  TK7formParts& w = start.w();
  vcltest::MessageBoxResponder& boxes = start.boxes;
  int fail = start.StartFailure();
  RunPendingStart(w);
  if (!DockedIn(w, PluginWindow(demod))) fail |= kNotDocked;
  // The docked one again: its start would answer no window, so the docked
  // window is taken as it is.
  if (!w.StartDemodulator(kDemod) || !DockedIn(w, PluginWindow(demod)) || boxes.Count() != 1 ||
      demod.Lines("start ").size() != 1)
    fail |= kNotDocked;

  // A plug-in asks for the narrow one: it is refused and the old one comes back.
  boxes.Answer(IDOK);
  char name[] = "Narrow";
  demod.Send(QLX_CMD_START_PLUGIN, 0, sizeof name, name);
  if (boxes.Count() != 2 || boxes.Last().Text != kNotSuitable) fail |= kWrongBoxes;
  if (narrow.Lines("closing").size() != 1 || demod.Lines("closing").size() != 1 || demod.Lines("start ").size() != 2)
    fail |= kWrongPlugin;
  if (!DockedIn(w, PluginWindow(demod)) || w.DemodulatorName != kDemod || !Checked(w.Demodulators1, kDemod))
    fail |= kNotDocked;

  // The menu picks the wide one.
  TMenuItem* item = nullptr;
  for (int i = 0; i < w.Demodulators1->Count(); ++i)
    if (w.Demodulators1->Items(i)->Caption() == "Wide") item = w.Demodulators1->Items(i);
  if (!item) return fail | kWrongPlugin;
  item->Click();
  if (!DockedIn(w, PluginWindow(wide)) || w.DemodulatorName != "Wide" || !Checked(w.Demodulators1, "Wide") ||
      Checked(w.Demodulators1, kDemod) || w.QLX->IsRunning(kDemod))
    fail |= kNotDocked;
  // The current one again: nothing happens.
  item->Click();
  if (wide.Lines("start ").size() != 1 || boxes.Count() != 2) fail |= kWrongPlugin;
  RunUntilClosed(&w, true);
  return fail;
}

TEST_F(DemodulatorDock, SwitchingFallsBackToTheOldDemodulator) {
  Add("demod.qlx", kDemod, "type=0x481\nwidth=480\n");
  Add("narrow.qlx", "Narrow", "type=0x481\nwidth=300\n");
  Add("wide.qlx", "Wide", "type=0x481\nwidth=500\n");
  EXPECT_EQ(ovktest::RunChild("switch_demod"), 0);
}

// The command line names the network client and server; the client takes the
// demodulator's place.
OVK_CHILD(net_args) {
  const hosttest::FakePlug client = Plug("client.qlx"), server = Plug("server.qlx"), demod = Plug("demod.qlx");
  Started start;
  TK7formParts& w = start.w();
  int fail = start.StartFailure();
  if (!DockedIn(w, PluginWindow(client)) || w.DemodulatorName != "Client" || w.StartDemodulatorPending)
    fail |= kNotDocked;
  auto told = [](const hosttest::FakePlug& p, const char* code, const char* block) {
    const auto lines = p.Lines("notify ");
    int n = 0;
    for (const std::string& l : lines)
      if (l.find(std::string(" ") + code + " 0 130 " + block + " ") != std::string::npos) ++n;
    return n == 1;
  };
  if (!told(client, "400a", "'host.example':5000")) fail |= kWrongPlugin;
  // No port: 0.
  if (server.Lines("start ").size() != 1 || !told(server, "400b", "'10.0.0.1':0")) fail |= kWrongPlugin;
  // A pause that checks that nothing happens: a demodulator start posted by
  // mistake would have run within it.
  ovktest::PumpFor(200);
  if (!demod.Lines("start ").empty()) fail |= kWrongPlugin;
  RunUntilClosed(&w, true);
  return fail;
}

TEST_F(DemodulatorDock, NetworkPluginsGetTheirAddressAndPort) {
  Add("demod.qlx", kDemod, "type=0x481\nwidth=480\n");
  Add("client.qlx", "Client", "type=0x691\nwidth=480\n");
  Add("server.qlx", "Server", "type=0x700\n");
  // The options follow the child's own argument on its command line.
  EXPECT_EQ(ovktest::RunChild("net_args", "x\" /CLIENT:Host.Example:5000 \"/server:10.0.0.1"), 0);
}

}  // namespace
