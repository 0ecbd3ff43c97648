// The application's plug-in host on simulated receivers: the built
// demodulator boots its program on the receiver the application opened too
// (two opens of one slot) and keeps the block hand-shake going; on a USB
// receiver its stream status comes back through the host's relay on the
// stream thread.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "HostedPluginFolder.h"
#include "MessagePump.h"
#include "PluginLibrary.h"
#include "TmyK758.h"
#include "TmyQLXserver.h"
#include "k7dspmap.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace {

// The application's host and receiver component on one simulated receiver
// that the application opened, with the built plug-in in the host's folder.
class HostOnSim : public testing::Test {
 protected:
  void Open(const char* serial, BOOL usb) {
    SimReset();
    SimAddDevice(serial, usb);
    ASSERT_FALSE(folder_.plugin().empty());
    host_.emplace(nullptr);
    host_->SetServerID(QLX_HOST_IDENTITY);
    rx_.emplace(nullptr);
    host_->SetReceiver(&*rx_);
    rx_->SetInit(true);
    ASSERT_TRUE(rx_->Open(serial));
    ASSERT_FALSE(rx_->Demo());
  }
  void TearDown() override {
    rx_.reset();
    host_.reset();
    SimReset();
  }

  demodtest::HostedPluginFolder folder_{demodtest::ProgramFolder()};
  std::optional<TmyQLXserver> host_;
  std::optional<TmyK758> rx_;
};

TEST_F(HostOnSim, DemodulatorRunsThePciReceiverTheApplicationOpened) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM00001", FALSE));
  {
    TmyQLXserver& host = *host_;
    TmyK758& rx = *rx_;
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
}

TEST_F(HostOnSim, UsbStreamStatusRelayIsAnsweredWithoutTheInstanceList) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM00002", TRUE));
  {
    TmyQLXserver& host = *host_;
    TmyK758& rx = *rx_;
    std::atomic<int> statuses{0};
    std::atomic<DWORD> statusThread{0};
    host.OnCallback = [&](TObject*, AnsiString, int cmd, DWORD, int, void*, int&) {
      if (cmd != QLX_CMD_STREAM_STATUS) return;
      statusThread = GetCurrentThreadId();
      ++statuses;
    };
    host.LoadPlugins();
    ASSERT_EQ(host.GetPluginCount(), 1);
    rx.SetPower(1);
    ASSERT_NE(host.StartPlugin("K751 Demodulator"), -1);
    EXPECT_EQ(SimDspProgram(0), kDspProgramDemodUsb);
    // The host relays each status record to every running plug-in, the
    // sender too, at once on the sender's stream thread.
    for (int i = 0; i < 2000 && statuses < 20; ++i) {
      SimDemodStep(0, 0);
      ovktest::PumpUntil(
          [] {
            SimRing* ring = SimStreamRing(0, 0);
            return !ring || ring->read == ring->write;
          },
          5000);
    }
    ASSERT_GE(statuses.load(), 20) << "the stream synchronised and its blocks reached the host";
    EXPECT_NE(statusThread.load(), GetCurrentThreadId());
    // The relay as the stream thread makes it: the plug-in answers it
    // without walking its list of panels (a panel taking it answers 1).
    const auto notify =
        reinterpret_cast<QLX_PLUGIN_NOTIFY>(GetProcAddress(GetModuleHandleA("K751Demod.qlx"), QLX_EXPORT_NOTIFY));
    ASSERT_NE(notify, nullptr);
    uint8_t record[531] = {};
    int32_t answer = -1;
    std::thread relay([&] { answer = notify(host.HostHandle(), QLX_NOTIFY_STREAM_STATUS, 3, sizeof record, record); });
    relay.join();
    EXPECT_EQ(answer, 0);
    rx.Close();
    host.OnCallback = nullptr;
  }
}

}  // namespace
