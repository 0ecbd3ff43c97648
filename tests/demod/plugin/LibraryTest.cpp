// The built K751Demod.qlx seen only through its four exports, as a host sees
// it: loaded from the program folder one level up, beside its runtime.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>

#include "FakeHost.h"
#include "PluginLibrary.h"
#include "MessagePump.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"

namespace demodtest {
namespace {

TEST(PluginLibrary, RunsADemoPanelThroughItsExports) {
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry(folder.path());
  PluginLibrary plugin;
  ASSERT_TRUE(plugin.loaded()) << plugin.path;
  const auto [init, start, notify, done] = std::tuple(plugin.init, plugin.start, plugin.notify, plugin.done);
  HMODULE module = plugin.module;

  char name[QLX_NAME_SIZE] = {};
  EXPECT_EQ(init(QLX_HOST_VERSION, QLX_DEFAULT_HOST_IDENTITY, name, sizeof name), 0);
  ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  EXPECT_STREQ(name, "K751 Demodulator");

  {
    FakeHost host(notify, 5);
    host.relay = true;
    CapsBlock caps("Orvantis Communications", "K7PCIv13-demo", "**DEMO**");
    uint32_t mask = 0;
    const int32_t handle = start(5, caps.caps(), &FakeHost::Callback, &mask);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(mask, 0xFFF000F5u);
    const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    ASSERT_TRUE(IsWindow(window));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_GE(r.right - r.left, 470);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 2; }, 10000));

    notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, 5000));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host.Count(QLX_NOTIFY_PLUGIN_STOPPED), 0u);
    done();
  }
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetFileAttributesA(folder.file("K751Demod_Config.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace demodtest
