// The built K751Demod.qlx, through its exports only, on a simulated PCI
// receiver: it boots its program and keeps the block hand-shake going.
#include <windows.h>
#include <gtest/gtest.h>

#include <tuple>

#include "FakeHost.h"
#include "MessagePump.h"
#include "PluginLibrary.h"
#include "RegistrySearchPath.h"
#include "TempDir.h"
#include "k7dspmap.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace {

TEST(PluginOnSim, BuiltPluginRunsAPciReceiver) {
  SimReset();
  SimAddDevice("SIM00001", FALSE);
  ovktest::TempDir folder;
  ovktest::RegistrySearchPath registry(folder.path());
  demodtest::PluginLibrary plugin;
  ASSERT_TRUE(plugin.loaded()) << plugin.path;
  const auto [init, start, notify, done] = std::tuple(plugin.init, plugin.start, plugin.notify, plugin.done);
  char name[QLX_NAME_SIZE] = {};
  ASSERT_EQ(init(QLX_HOST_VERSION, QLX_HOST_IDENTITY, name, sizeof name), 0x481);
  {
    demodtest::FakeHost host(notify, 5);
    host.relay = true;
    demodtest::CapsBlock caps("Orvantis Communications", "K7PCIv13", "SIM00001");
    uint32_t mask = 0;
    ASSERT_NE(start(5, caps.caps(), &demodtest::FakeHost::Callback, &mask), -1);
    EXPECT_EQ(SimDspProgram(0), kDspProgramDemodPci);
    // Bounds for the plug-in's threads: generous, a loaded machine may keep
    // one from running for seconds. A block posted before the interrupt
    // thread listens would never be taken.
    constexpr unsigned kPatienceMs = 15000;
    ASSERT_TRUE(ovktest::PumpUntil([] { return SimDspEventRegistered(0) != FALSE; }, kPatienceMs));
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(SimDemodStep(0, kPatienceMs)) << "block " << i << " not acknowledged";
      ovktest::PumpFor(0);
    }
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_AUDIO_SPECTRUM) >= 5; }, kPatienceMs));
    notify(5, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(ovktest::PumpUntil([&] { return host.Count(QLX_CMD_CLOSED) == 1; }, kPatienceMs));
    done();
  }
  FreeLibrary(plugin.module);
  SimReset();
}

}  // namespace
