#pragma once
// The main window with the test plug-in docked as the demodulator, and the
// audio-spectrum blocks it sends: they take the real demodulator's road
// (host, receiver, the window's heartbeat).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DockedStart.h"
#include "TqdSpeedButton.h"
#include "qlx.h"

namespace formtest {

constexpr const char* kDemod = "K751 Demodulator";
constexpr int kLSB = 4;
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
  TK7formParts& w() { return start.w(); }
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

// A carrier on the air: frequency in Hz and linear power.
struct Carrier {
  int64_t Frequency;
  float Power = 1e-1f;
};

// The channel of a receiver tuned to a frequency, as the scanner maps it
// into the spectrum: LSB ends at the middle, USB starts there, every other
// mode is centred; the IF shift moves it.
struct Tuning {
  int64_t Frequency;
  int Mode = kUSB;
  int Bandwidth = 3000;
  int IFShift = 0;
};

// The block a demodulator tuned as T sends: Bins values over Bw Hz, noise
// with each carrier in the middle of the channel that a receiver tuned to
// the carrier's frequency would hear, where that lies inside the block.
inline std::vector<float> SpectrumAt(const Tuning& T, const std::vector<Carrier>& Carriers, uint32_t Bw = 15000,
                                     int Bins = 960, float Noise = 1e-7f) {
  std::vector<float> v(Bins, Noise);
  const int64_t bw = Bw;
  const int64_t start = T.Mode == kLSB ? bw / 2 - T.Bandwidth : T.Mode == kUSB ? bw / 2 : (bw - T.Bandwidth) / 2;
  for (const Carrier& c : Carriers) {
    const int64_t at = start + T.IFShift + (c.Frequency - T.Frequency) + T.Bandwidth / 2;
    if (at < 0 || at >= bw) continue;
    v[static_cast<size_t>(at * (Bins - 1) / bw)] = c.Power;
  }
  return v;
}

}  // namespace formtest
