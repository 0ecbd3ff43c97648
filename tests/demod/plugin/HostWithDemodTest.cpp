// The application's plug-in host on the demo receiver loads the built
// demodulator from a plug-in folder, starts it and unloads it again.
#include <gtest/gtest.h>

#include <string>

#include "ExeDir.h"
#include "HostedPluginFolder.h"
#include "MessagePump.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"

namespace {

TEST(HostWithDemod, StartsOnTheDemoReceiverAndUnloadsCleanly) {
  demodtest::HostedPluginFolder folder(rxtest::ExeDir());
  const std::string plugin = folder.plugin();
  ASSERT_FALSE(plugin.empty());
  {
    TmyQLXserver host(nullptr);
    host.SetServerID(QLX_HOST_IDENTITY);
    TmyK758 rx(nullptr);
    host.SetReceiver(&rx);
    rx.SetInit(true);
    ASSERT_TRUE(rx.GetInit());
    ASSERT_TRUE(rx.Open(""));
    ASSERT_TRUE(rx.Demo());
    int spectra = 0, goodbyes = 0;
    host.OnCallback = [&](TObject*, AnsiString, int cmd, DWORD, int, void*, int&) {
      spectra += cmd == QLX_CMD_AUDIO_SPECTRUM;
      goodbyes += cmd == QLX_CMD_CLOSED;
    };

    host.LoadPlugins();
    ASSERT_EQ(host.GetPluginCount(), 1);
    EXPECT_EQ(host.GetPluginName(0), "K751 Demodulator") << "initialised with the shared identity";
    EXPECT_EQ(host.GetPluginType("K751 Demodulator"), 0x481);
    const int handle = host.StartPlugin("K751 Demodulator");
    ASSERT_NE(handle, -1);
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(handle))));
    EXPECT_TRUE(host.IsRunning("K751 Demodulator"));
    // Switched on after the start, as the main window does: the panel, idle
    // while the power was off, takes up its blocks.
    rx.SetPower(1);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return spectra >= 2; }, 10000)) << "the demo panel's blocks reach the host";
    // What the panel told the receiver while it started, the host did not
    // know it yet: its first block tells it again, so the receiver takes the
    // panel's filter (a fresh installation's receiver has none).
    EXPECT_GT(rx.GetBandwidth(), 0);

    rx.Close();  // unloads the plug-ins first
    EXPECT_EQ(goodbyes, 1) << "the panel said goodbye before its library went";
    EXPECT_EQ(GetModuleHandleA(plugin.c_str()), nullptr);
    host.OnCallback = nullptr;
  }
  EXPECT_NE(GetFileAttributesA(folder.file("K751Demod_Config.dat").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the panel saved its record under the demo receiver's key";
}

}  // namespace
