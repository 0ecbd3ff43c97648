// The panel's commands to the host, its reactions to the host's
// notifications, and the capability record it publishes.
#include <cstring>

#include "PanelFixture.h"

namespace demodtest {
namespace {

using HostLink = PanelTest;

int32_t WindowHandle(const DemodPanel* panel) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(panel->handle)); }

TEST_F(HostLink, AClosedLinkCallsNothing) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  const size_t before = host_.log.size();
  panel->HostLinkOpen = 0;
  EXPECT_EQ(panel->SendToHost(QLX_CMD_SET_VOLUME, 3, 0, nullptr), QLX_NOT_HANDLED);
  EXPECT_EQ(host_.log.size(), before);
  panel->HostLinkOpen = 1;
  EXPECT_EQ(panel->SendToHost(QLX_CMD_SET_VOLUME, 3, 0, nullptr), 0);
  EXPECT_EQ(host_.log.back().plugin, WindowHandle(panel));
}

TEST_F(HostLink, CapabilityRecordAddsOrDropsTheModes) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  const uint32_t header = sizeof(RADIODEVCAPS);
  for (bool running : {true, false}) {
    RADIODEVCAPS* block = panel->BuildCapabilities(running);
    ASSERT_NE(block, nullptr);
    const auto* base = reinterpret_cast<const uint8_t*>(block);
    const uint32_t modes = running ? 8 * sizeof(QLX_MODEREC) : 0;
    EXPECT_EQ(block->Size, header + sizeof(QLX_FREQRANGE) + modes + sizeof(QLX_DSPINFO));
    EXPECT_EQ(block->HeaderSize, header);
    EXPECT_TRUE(QlxCapsBlockValid(block, block->Size));
    // The parts follow the header in the order of their pointer fields.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(block->Ranges) - base, header);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(block->Dsp) - base, header + sizeof(QLX_FREQRANGE) + modes);
    EXPECT_EQ(block->Ranges[0].HighKHz, 30000u);
    EXPECT_STREQ(block->Dsp->Maker, "Analog Devices");
    EXPECT_STREQ(block->Serial, "**DEMO**");
    if (running) {
      EXPECT_EQ(block->Features, 0x14040003u);
      ASSERT_EQ(block->ModeCount, 8u);
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(block->Modes) - base, header + sizeof(QLX_FREQRANGE));
      const int32_t codes[8] = {1, 8, 4, 5, 13, 14, 0, 2};
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(block->Modes[i].Mode, codes[i]);
        EXPECT_EQ(std::vector<int32_t>(block->Modes[i].Values, block->Modes[i].Values + 6),
                  (std::vector<int32_t>{100, 1, 15000, 1, 7500, 0}));
      }
      EXPECT_EQ(block->V276, 31u);
      EXPECT_EQ(block->V280, 1u);
    } else {
      EXPECT_EQ(block->Features, 0x3u);
      EXPECT_EQ(block->ModeCount, 0u);
      EXPECT_EQ(block->Modes, nullptr);
    }
    QlxFreeCaps(block);
  }

  // The host answers the publication with the notification that replaces
  // the panel's record inside the call.
  host_.relay = true;
  panel->PublishCapabilities(true);
  ASSERT_NE(host_.Last(QLX_CMD_SET_CAPABILITIES), nullptr);
  ASSERT_NE(panel->HostRecord, nullptr);
  EXPECT_EQ(panel->HostRecord->ModeCount, 8u);
  EXPECT_EQ(panel->HostRecord->Modes[7].Mode, 2);
}

TEST(SpectrumLength, NearestResolutionWithinLimits) {
  const struct {
    uint32_t resolution, length;
  } cases[] = {{15, 4096}, {31, 2048}, {62, 1024}, {125, 512},   {250, 256}, {500, 128},
               {1000, 64}, {8000, 64}, {5, 2048},  {20000, 64}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(SpectrumLengthFor(c.resolution), c.length) << c.resolution;
}

TEST_F(HostLink, OnlyASpectrumRequestChangesTheLength) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->SpectrumLength, 3072u);
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 0, 0, nullptr);
  EXPECT_EQ(panel->SpectrumLength, 3072u);
  float relayed[4] = {};
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 125, sizeof relayed, relayed);
  EXPECT_EQ(panel->SpectrumLength, 3072u) << "a relayed spectrum is no request";
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 125, 0, nullptr);
  EXPECT_EQ(panel->SpectrumLength, 512u);
  EXPECT_EQ(panel->SpectrumFft.length, 512u);
}

TEST_F(HostLink, FrequencyComparesTheRawValue) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->TunedFrequency, 7050000u) << "asked at construction";
  panel->SpectrumFill = 768;
  qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7050000, 0, nullptr);
  EXPECT_EQ(panel->SpectrumFill, 768u) << "an unchanged frequency resets nothing";
  qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7060000, 0, nullptr);
  EXPECT_EQ(panel->TunedFrequency, 7060000u);
  EXPECT_EQ(panel->SpectrumFill, 0u);
  const uint32_t tens = QLX_FREQ_TENS | 300000000u;
  for (int round = 0; round < 2; ++round) {
    panel->SpectrumFill = 768;
    qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, tens, 0, nullptr);
    EXPECT_EQ(panel->TunedFrequency, 3000000000u);
    EXPECT_EQ(panel->SpectrumFill, 0u) << "applied again, round " << round;
  }
}

TEST_F(HostLink, ModeAndBandwidthNotifications) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 5, 0, nullptr);  // USB
  EXPECT_EQ(panel->Settings.ModeId, 4);
  EXPECT_TRUE(panel->ModeButtons[3]->down);
  const size_t before = host_.log.size();
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 5, 0, nullptr);
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 99, 0, nullptr);
  EXPECT_EQ(host_.log.size(), before) << "the current mode and an unknown code change nothing";
  EXPECT_EQ(panel->Settings.ModeId, 4);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_MODE), 1u) << "only the panel's own refresh told the host its mode";

  const double usbBandwidth = panel->IfBandwidthEdit->value;
  qlxPluginNotify(1, QLX_NOTIFY_BANDWIDTH, 7501, 0, nullptr);
  EXPECT_EQ(panel->IfBandwidthEdit->value, usbBandwidth) << "above 7500 Hz in USB: ignored";
  qlxPluginNotify(1, QLX_NOTIFY_BANDWIDTH, 2301, 0, nullptr);
  EXPECT_EQ(panel->IfBandwidthEdit->value, 2301.0);
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 1, 0, nullptr);  // AM
  qlxPluginNotify(1, QLX_NOTIFY_BANDWIDTH, 7501, 0, nullptr);
  EXPECT_EQ(panel->IfBandwidthEdit->value, 7501.0);
  EXPECT_NE(host_.Last(QLX_CMD_SET_BANDWIDTH)->value, 7501u) << "a notified bandwidth is not echoed";
}

TEST_F(HostLink, RecordQueryAnswersOnlyIntoAWholeRecord) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  panel->RecordStopSize = 640;
  RECORDINGPARAMS params;
  std::memset(&params, 0x55, sizeof params);
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(-1), 100, &params);
  EXPECT_EQ(params.Path[0], 0x55) << "a short buffer is left alone";
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(-1), sizeof params, &params);
  EXPECT_STREQ(params.Path, panel->Settings.RecordFileName);
  EXPECT_EQ(std::string(params.Path).substr(SearchPath().size()), "\\..\\Recordings\\untitled.wav");
  EXPECT_EQ(params.StopSizeKiB, 640);
  EXPECT_FALSE(panel->RecordButton->down) << "a query changes no state";

  RECORDINGPARAMS start{};
  std::strcpy(start.Path, "C:\\elsewhere.wav");
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, 0, 40, &start);
  EXPECT_STREQ(panel->Settings.RecordFileName, params.Path) << "a start needs the whole record";
}

TEST_F(HostLink, PowerOffDisablesAndPowerOnEnablesTheDemoPanel) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->enabled, 1);
  qlxPluginNotify(1, QLX_NOTIFY_POWER, 0, 0, nullptr);
  EXPECT_EQ(panel->PowerOn, 0);
  EXPECT_EQ(panel->enabled, 0);
  qlxPluginNotify(1, QLX_NOTIFY_POWER, 1, 0, nullptr);
  EXPECT_EQ(panel->enabled, 1) << "the demo receiver is ready at once";
  EXPECT_EQ(panel->PowerOnPending, 0);
}

TEST_F(HostLink, CapabilitiesAreTakenUnlessClosingOrShort) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  CapsBlock other(kMaker, "K7PCIv13-demo", "12345678");
  const RADIODEVCAPS* kept = panel->HostRecord;
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, 100, other.caps());
  EXPECT_EQ(panel->HostRecord, kept) << "a block larger than its size";
  panel->state |= KQSTATE_CLOSING;
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, static_cast<int32_t>(other.caps()->Size), other.caps());
  panel->state &= ~KQSTATE_CLOSING;
  EXPECT_EQ(panel->HostRecord, kept) << "a closing panel takes nothing";
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, static_cast<int32_t>(other.caps()->Size), other.caps());
  ASSERT_NE(panel->HostRecord, nullptr);
  EXPECT_EQ(std::string(panel->HostRecord->Serial, 8), "12345678");
}

TEST_F(HostLink, AnotherDemodulatorStoppingGivesTheReceiverBack) {
  CapsBlock caps(kMaker, "K7PCIv13", "00001234");
  ASSERT_NE(Start(caps), -1);
  DemodPanel* panel = InstanceList[0];
  auto opens = [&] {
    const std::string log = api_.Log();
    size_t n = 0;
    for (size_t at = log.find("K7Open"); at != std::string::npos; at = log.find("K7Open", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(opens(), 1u);
  char own[] = "K751 Demodulator";
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x481, 16, own);
  char other[] = "Other Demodulator";
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x281, 17, other);
  EXPECT_EQ(opens(), 1u) << "its own name, or another category: nothing";
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x480, 17, other);
  EXPECT_EQ(opens(), 2u);
  EXPECT_EQ(panel->StreamsOpen, 1);
}

}  // namespace
}  // namespace demodtest
