#pragma once
// The main window with the test plug-in docked as the demodulator, which
// sends the audio spectra (the window's heartbeat) through the real host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DockedStart.h"
#include "TqdSpeedButton.h"

namespace formtest {

constexpr const char* kDemod = "K751 Demodulator";
constexpr int kUSB = 5;
// The receiver's gain takes some 70 dB off: a power of 1e-1 reads about
// -80 dBm, 1e-7 lies below the scale.
// 10500 Hz over 700 bins; the upper sideband of 3000 Hz takes bins 350..550.
constexpr uint32_t kBw = 10500;
constexpr int kBins = 700;

// A press of the user: the button's Down as the mouse leaves it, then its
// click handler.
inline void Press(TqdSpeedButton* B, bool Down = true) {
  B->SetDown(Down);
  B->OnClick(B);
}

// The window with the demodulator docked and the receiver in USB, 3000 Hz.
// Setup runs once the simulated device exists, before the window starts.
struct Window {
  explicit Window(const std::function<void()>& Setup = {}) : demod(Plug("demod.qlx")), start(Setup) {
    EXPECT_EQ(start.StartFailure(), 0);
    RunPendingStart(w());
    EXPECT_EQ(w().DockedInstance, demod.Module());
    w().K7->SetReceiverMode(kUSB);
    w().K7->SetBandwidth(3000);
    w().K7->SetIFshift(0);
  }
  ~Window() { RunUntilClosed(&w(), true); }
  TK7form& w() { return start.w(); }
  // One audio spectrum from the demodulator: a noise floor with a carrier.
  void Block(float Carrier, int Bin = 450, float Noise = 1e-7f) {
    std::vector<float> v(kBins, Noise);
    v[Bin] = Carrier;
    Send(v);
  }
  void Send(std::vector<float>& V, uint32_t Bw = kBw) {
    demod.Send(QLX_CMD_AUDIO_SPECTRUM, Bw, static_cast<int>(V.size() * 4), V.data());
  }
  hosttest::FakePlug demod;
  Started start;
};

// Tests whose children start Window: the test plug-in in a plug-in folder of
// its own; the receiver's files go after each test.
class DockedDemodulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Add("demod.qlx", std::string("name=") + kDemod + "\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  }
  void TearDown() override { ForgetReceiver("66666666"); }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

}  // namespace formtest
