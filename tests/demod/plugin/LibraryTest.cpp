// The built K751Demod.qlx seen only through its four exports, as a host sees
// it: loaded from the program folder one level up, beside its runtime.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "ChildProcess.h"
#include "FakeHost.h"
#include "MessagePump.h"
#include "PluginLibrary.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"

namespace demodtest {
namespace {

// A plug-in folder of its own in the registry and the library loaded; the
// test frees the library itself.
class LoadedPlugin : public testing::Test {
 protected:
  LoadedPlugin() : registry(folder.path()) {}
  // A demo receiver's panel started for host handle 5: its window or null.
  // The host must exist: it answers the panel through its static callback.
  HWND StartDemo(FakeHost& /*host*/) {
    CapsBlock caps("Orvantis Communications", "K7PCIv13-demo", "**DEMO**");
    uint32_t mask = 0;
    const int32_t handle = plugin.start(5, caps.caps(), &FakeHost::Callback, &mask);
    EXPECT_EQ(mask, 0xFFF000F5u);
    return handle == -1 ? nullptr : reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
  }
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry;
  const PluginLibrary plugin;
};

TEST_F(LoadedPlugin, RunsADemoPanelThroughItsExports) {
  ASSERT_TRUE(plugin.loaded());
  const auto [module, init, start, notify, done] =
      std::tuple(plugin.module, plugin.init, plugin.start, plugin.notify, plugin.done);

  char name[QLX_NAME_SIZE] = {};
  EXPECT_EQ(init(QLX_HOST_VERSION, QLX_DEFAULT_HOST_IDENTITY, name, sizeof name), 0);
  ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  EXPECT_STREQ(name, "K751 Demodulator");

  {
    FakeHost host(notify, 5);
    host.relay = true;
    const HWND window = StartDemo(host);
    ASSERT_TRUE(IsWindow(window));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_GE(r.right - r.left, 470);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 2; }, 10000));

    notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, 5000));
    EXPECT_FALSE(IsWindow(window));
    // The host relays the goodbye as "plug-in stopped" inside the call; the
    // panel on its way out answers it with nothing: the goodbye is the last
    // it sent.
    EXPECT_EQ(host.log.back().code, QLX_CMD_CLOSED);
    done();
  }
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetFileAttributesA(folder.file("K751Demod_Config.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The host's unload runs in a loop below one of the panel's handlers (its
// block message here; a box's loop in a user's hands): the host asks for the
// close, waits for the goodbye in vain, calls qlxPluginDone and frees the
// library. The handler still returns into mapped code, and the panel closes
// once it has. In a process of its own: the library stays loaded there.
OVK_CHILD(unload_under_a_handler) {
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry(folder.path());
  const PluginLibrary plugin;
  if (!plugin.loaded()) return 10;
  char name[QLX_NAME_SIZE] = {};
  plugin.init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name);
  FakeHost host(plugin.notify, 5);
  int result = 11;  // no spectrum came
  host.commandHook = [&](int32_t code) {
    if (code != QLX_CMD_AUDIO_SPECTRUM || result != 11) return;
    plugin.notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) > 0; }, 500);
    result = host.Count(QLX_CMD_CLOSED) != 0 ? 12 : 0;  // 12: a goodbye under the handler
    plugin.done();
    FreeLibrary(plugin.module);
    if (result == 0 && !GetModuleHandleA(plugin.path.c_str())) result = 13;  // unmapped under the handler
  };
  CapsBlock caps("Orvantis Communications", "K7PCIv13-demo", "**DEMO**");
  uint32_t mask = 0;
  if (plugin.start(5, caps.caps(), &FakeHost::Callback, &mask) == -1) return 14;
  ovktest::PumpUntil([&] { return result != 11; }, 10000);
  host.commandHook = nullptr;
  if (result != 0) return result;
  return ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, 5000) ? 0 : 15;
}

TEST(PluginLibraryUnload, UnderARunningHandlerKeepsTheLibraryAndClosesThePanelAfterIt) {
  EXPECT_EQ(ovktest::RunChild("unload_under_a_handler", {}, 30000), 0)
      << "10 not loaded, 12 goodbye under the handler, 13 unloaded under it, 14 no start, 15 no close after it";
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host window the panel is docked into, as the application docks it.
HWND DockingWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DemodLibraryTestHost";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

void Dock(HWND panel, HWND host) {
  SetWindowLongPtrA(panel, GWL_STYLE, (GetWindowLongPtrA(panel, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
  SetParent(panel, host);
}

// The host destroys its window with the panel inside, without a close
// notification, or right after one before the posted close is dispatched:
// either way the panel ends as a close ends it.
class HostWindowDestroyed : public LoadedPlugin, public testing::WithParamInterface<bool> {};

TEST_P(HostWindowDestroyed, ThePanelEnds) {
  const bool closeFirst = GetParam();
  {
    ASSERT_TRUE(plugin.loaded());
    const auto [module, init, start, notify, done] =
        std::tuple(plugin.module, plugin.init, plugin.start, plugin.notify, plugin.done);
    char name[QLX_NAME_SIZE] = {};
    ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
    {
      FakeHost host(notify, 5);
      host.relay = true;
      const HWND panel = StartDemo(host);
      ASSERT_NE(panel, nullptr);
      const HWND hostWindow = DockingWindow();
      ASSERT_NE(hostWindow, nullptr);
      Dock(panel, hostWindow);
      EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 1; }, 10000));
      const std::string config = folder.file("K751Demod_Config.dat");
      const std::string loaded = FileBytes(config);
      notify(5, QLX_NOTIFY_VOLUME, 3, 0, nullptr);  // a change only the close saves

      if (closeFirst) notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
      DestroyWindow(hostWindow);
      EXPECT_FALSE(IsWindow(panel));
      EXPECT_EQ(host.Count(QLX_CMD_CLOSED), 1u) << "goodbye";
      EXPECT_TRUE(FileBytes(config) != loaded) << "settings saved";

      // Unlisted and its timer stopped: no panel takes a notification any
      // more, nothing comes from it, and a power-off no longer waits for a
      // block message that cannot come. The pauses check that nothing
      // happens within them (a timer left running would fire meanwhile).
      ovktest::PumpUntil([] { return false; }, 200);
      const size_t sent = host.log.size();
      const DWORD before = GetTickCount();
      EXPECT_EQ(notify(5, QLX_NOTIFY_POWER, 0, 0, nullptr), 0);
      EXPECT_EQ(notify(5, QLX_NOTIFY_VOLUME, 9, 0, nullptr), 0);
      // No panel is listed: the calls return in well under a millisecond, a
      // power-off that waited would take its one-second bound.
      EXPECT_LT(GetTickCount() - before, 500u);
      ovktest::PumpUntil([] { return false; }, 200);
      EXPECT_EQ(host.log.size(), sent);
      done();
    }
    EXPECT_TRUE(FreeLibrary(module));
    // A timer left behind would now call into the unloaded library.
    ovktest::PumpUntil([] { return false; }, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(PluginLibrary, HostWindowDestroyed, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& paramInfo) {
                           return paramInfo.param ? "AfterTheCloseNotification" : "WithoutAClose";
                         });

}  // namespace
}  // namespace demodtest
