// The application's plug-in host on a simulated PCI receiver: the built
// demodulator boots its program on the receiver the application opened too
// (two opens of one slot) and keeps the block hand-shake going.
#include <gtest/gtest.h>

#include <string>

#include "HostedPluginFolder.h"
#include "MessagePump.h"
#include "PluginLibrary.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "k7dspmap.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace {

TEST(HostOnSim, DemodulatorRunsThePciReceiverTheApplicationOpened) {
  SimReset();
  SimAddDevice("SIM00001", FALSE);
  demodtest::HostedPluginFolder folder(demodtest::ProgramFolder());
  ASSERT_FALSE(folder.plugin().empty());
  {
    TmyQLXserver host(nullptr);
    host.SetServerID(QLX_HOST_IDENTITY);
    TmyK758 rx(nullptr);
    host.SetReceiver(&rx);
    rx.SetInit(true);
    ASSERT_TRUE(rx.Open("SIM00001"));
    ASSERT_FALSE(rx.Demo());
    int spectra = 0, goodbyes = 0;
    host.OnCallback = [&](TObject*, AnsiString, int cmd, DWORD, int, void*, int&) {
      spectra += cmd == QLX_CMD_AUDIO_SPECTRUM;
      goodbyes += cmd == QLX_CMD_CLOSED;
    };
    host.LoadPlugins();
    ASSERT_EQ(host.GetPluginCount(), 1);
    rx.SetPower(1);
    ASSERT_NE(host.StartPlugin("K751 Demodulator"), -1);
    EXPECT_EQ(SimDspProgram(0), kDspProgramDemodPci);
    ASSERT_TRUE(ovktest::PumpUntil([] { return SimDspEventRegistered(0) != FALSE; }, 3000));
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(SimDemodStep(0, 2000)) << "block " << i << " not acknowledged";
      ovktest::PumpFor(0);
    }
    EXPECT_TRUE(ovktest::PumpUntil([&] { return spectra >= 5; }, 5000)) << "the blocks' spectra reach the host";
    rx.Close();  // unloads the plug-ins first
    EXPECT_EQ(goodbyes, 1);
    host.OnCallback = nullptr;
  }
  SimReset();
}

}  // namespace
