#pragma once
// Panels on simulated receivers: the receiver API library built on the
// simulated device beside the program, a temporary plug-in folder, the fake
// host and answered boxes. The DSP side of the simulated receiver lives in
// this process, so the test steps its demodulator program itself.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AudioErrorBox.h"
#include "DemodPanel.h"
#include "FakeHost.h"
#include "InstanceList.h"
#include "KQ_FatalBox.h"
#include "MessagePump.h"
#include "PluginExports.h"
#include "RegistrySearchPath.h"
#include "SimFixture.h"
#include "TempDir.h"
#include "k7sim.h"
#include "k7simdsp.h"

namespace simpanel {

constexpr char kMaker[] = "Orvantis Communications";
// The bound on waits for what the panel's block thread, its messages or the
// simulated receiver do: generous, since a loaded machine may keep a thread
// from running for seconds. Waits end as soon as their condition holds.
constexpr unsigned kPatienceMs = 15000;
constexpr int kPci = 0;
constexpr int kUsb = 1;

using apitest::SerialOf;
using apitest::SimCalls;

inline uint16_t Peek(int device, uint32_t address) {
  uint16_t w = 0;
  SimDspPeek(device, 0, address, &w, 1);
  return w;
}

// The frequency of a tone from the median distance between its upward zero
// crossings (interpolated), so that gaps of silence in a recording do not
// count.
inline double ToneFrequency(const int16_t* samples, size_t count, double rate) {
  std::vector<double> crossings, periods;
  for (size_t i = 1; i < count; ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0)
      crossings.push_back(static_cast<double>(i - 1) +
                          static_cast<double>(-samples[i - 1]) / (samples[i] - samples[i - 1]));
  for (size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
  if (periods.empty()) return 0;
  std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2), periods.end());
  return rate / periods[periods.size() / 2];
}

// The largest magnitude: a level that gaps of silence do not lower.
inline int Peak(const int16_t* samples, size_t count) {
  int peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

inline double Rms(const int16_t* samples, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

inline const char* ProductOf(int32_t startMode) {
  return startMode == kStartPci ? "K7PCIv13" : startMode == kStartUsb ? "K7USBv13" : "K7SERv13";
}

class SimPanelTest : public testing::Test {
 protected:
  SimPanelTest() : registry_(folder_.path()), host_(&qlxPluginNotify) {
    previousFatal_ = SetFatalHandler(&AnswerFatal);
    previousAudio_ = SetAudioErrorHandler(&AnswerAudio);
    audioBoxes() = 0;
  }
  void SetUp() override {
    SimReset();
    SimAddDevice(SerialOf(kPci).c_str(), FALSE);
    SimAddDevice(SerialOf(kUsb).c_str(), TRUE);
  }
  ~SimPanelTest() override {
    for (int d : {kPci, kUsb}) SimDemodAutoRun(d, 0);
    while (InstanceCount > 0) {
      const int32_t before = InstanceCount;
      InstanceList[0]->HandleHostNotify(InstanceList[0]->HostHandle, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
      ovktest::PumpUntil([&] { return InstanceCount < before; }, kPatienceMs);
      if (InstanceCount >= before) break;
    }
    SimReset();
    SetAudioErrorHandler(previousAudio_);
    SetFatalHandler(previousFatal_);
  }

  // A panel on the simulated receiver (start mode 25 PCI, 26 serial, 27 USB);
  // null when the start was refused.
  DemodPanel* StartOn(int device, int32_t startMode) {
    caps_ = std::make_unique<demodtest::CapsBlock>(kMaker, ProductOf(startMode), SerialOf(device).c_str());
    const int32_t before = InstanceCount;
    uint32_t mask = 0;
    if (qlxPluginStart(1, caps_->caps(), &demodtest::FakeHost::Callback, &mask) == -1 || InstanceCount != before + 1)
      return nullptr;
    DemodPanel* panel = InstanceList[before];
    EXPECT_EQ(panel->StartMode, startMode);
    // A PCI block posted before the interrupt thread listens would never be
    // taken.
    if (startMode == kStartPci && panel->StreamsOpen) {
      EXPECT_TRUE(ovktest::PumpUntil([&] { return SimDspEventRegistered(device) != FALSE; }, kPatienceMs));
    }
    return panel;
  }
  // Steps the PCI program n times, handling the panel's messages between;
  // every block must be acknowledged.
  static bool PciSteps(int n) {
    for (int i = 0; i < n; ++i) {
      if (!SimDemodStep(kPci, kPatienceMs)) return false;
      ovktest::PumpFor(0);
    }
    // The last block's acknowledgement: the block thread's last act.
    return ovktest::PumpUntil([] { return Peek(kPci, DspAddrMailbox) == 0; }, kPatienceMs);
  }
  static void Notify(DemodPanel* panel, int32_t code, uint32_t value) {
    qlxPluginNotify(panel->HostHandle, code, value, 0, nullptr);
  }
  static int& audioBoxes() {
    static int n = 0;
    return n;
  }

  ovktest::TempDir folder_;
  ovktest::RegistrySearchPath registry_;
  demodtest::FakeHost host_;
  std::unique_ptr<demodtest::CapsBlock> caps_;

 private:
  static int AnswerFatal(const char*, const char*, int) { return 1; }
  static void AnswerAudio(const char*, const char*) { ++audioBoxes(); }
  KQ_FatalHandler previousFatal_ = nullptr;
  AudioErrorHandler previousAudio_ = nullptr;
};

}  // namespace simpanel
