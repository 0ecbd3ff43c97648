// The plug-in host bound to the K751 component: the receiver's open and
// close reach the host, and a plug-in sees the receiver's capability block.
#include <gtest/gtest.h>

#include <cstring>

#include "FakePlugins.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "vcltest/SeamFakes.h"

using hosttest::ExeDir;
using hosttest::FakePlug;
using hosttest::PluginFolder;
using hosttest::PluginPathVariable;

namespace {

TEST(HostWithK751, OpenHandsThePluginsTheReceiver) {
  vcltest::MessageBoxResponder boxes;
  RADIO_INFO info{};
  info.size = sizeof info;
  // Eight characters are copied without a terminator; any bytes of the field after them are
  // already zero from the braces above.
  std::memcpy(info.serial, "00001234", 8);
  std::memcpy(info.model, "K7USBv20", 8);
  info.minFrequency = 9000;
  info.maxFrequency = 30000000;
  const std::string api = ExeDir() + "\\fakeapi.dll";
  // Windows maps a module once per process, so the data set through this handle is in the same
  // library that LoadDLL is given by path below.
  HMODULE fake = LoadLibraryA(api.c_str());
  reinterpret_cast<void(__stdcall*)()>(GetProcAddress(fake, "fakeReset"))();
  reinterpret_cast<void(__stdcall*)(const RADIO_INFO*)>(GetProcAddress(fake, "fakeSetInfo"))(&info);

  PluginFolder folder;
  FakePlug plug = folder.Add("p1.qlx", "name=Watcher\ntype=256\nhandle=17\n", "..\\receiver\\fakeplug");
  {
    TmyQLXserver host(nullptr);
    TmyK758 rx(nullptr);
    // The host must know the receiver before Open, since the open is what announces the API handle
    // to it.
    host.SetReceiver(&rx);
    rx.LoadDLL(api, ExeDir() + "\\..\\levelcal.dll");
    ASSERT_TRUE(rx.Open("00001234"));
    EXPECT_EQ(host.HostHandle(), 3) << "the API handle, announced at the open";
    ASSERT_EQ(host.Capabilities()->ModeCount, 8u);
    EXPECT_STREQ(host.Capabilities()->Model, "K751e");
    EXPECT_EQ(host.Capabilities()->SignalScale, 120u);

    {
      // The folder variable is needed only while LoadPlugins runs, so its own scope clears it
      // straight afterwards.
      PluginPathVariable env(folder.path());
      host.LoadPlugins();
    }
    // The handle 17 comes from the plug-in's configuration written above.
    ASSERT_EQ(host.StartPlugin("Watcher"), 17);
    EXPECT_EQ(plug.Lines("start"), (std::vector<std::string>{"start 3 caps=1 mask=0", "startquery 1"}));
    EXPECT_EQ(plug.Send(QLX_CMD_SET_FREQUENCY, 7100000), 0);
    EXPECT_EQ(plug.Send(QLX_CMD_GET_SETTING, QLX_GET_FREQUENCY), 7100000);
    // The plug-in's own frequency change comes back to it as exactly one notice.
    EXPECT_EQ(plug.Lines("notify 3 800 7100000").size(), 1u);
    EXPECT_EQ(plug.Send(QLX_CMD_SET_IF_GAIN_DB, 60), 0);
    EXPECT_EQ(plug.Send(QLX_CMD_GET_SETTING, QLX_GET_IF_GAIN_DB), 60);

    // Closing the receiver unloads the plug-ins first.
    rx.Close();
    EXPECT_FALSE(plug.Loaded());
    EXPECT_EQ(host.Receiver(), nullptr);
  }
  // Runs after the scope above has destroyed the receiver and then the host; the library reference
  // taken at the start is released last.
  TmyCustomQLXserver::AllowUnloadAgain();
  FreeLibrary(fake);
}

}  // namespace
