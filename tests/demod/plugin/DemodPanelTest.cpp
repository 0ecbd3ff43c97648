// A panel's construction, its demo receiver run and its end.
#include <cstring>

#include "PanelFixture.h"
#include "PluginName.h"
#include "SettingsFile.h"

namespace demodtest {
namespace {

using Panel = PanelTest;

int32_t WindowHandle(const DemodPanel* panel) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(panel->handle));
}

// Stores a converted record for a serial in the test's settings file.
void StoreRecord(const std::string& folder, const char* serial, void (*edit)(SettingsRecord&)) {
  SettingsRecord record = DefaultSettings;
  ConvertAudioGains(&record);
  edit(record);
  ASSERT_EQ(SaveSettings(record, (folder + "\\K751Demod_Config.dat").c_str(), SerialKey(serial)), 1);
}

SettingsRecord LoadRecord(const std::string& folder, const char* serial) {
  SettingsRecord record{};
  KQString path{};
  KQString_Construct(&path);
  LoadSettings(&record, (folder + "\\").c_str(), SerialKey(serial), &path);
  KQString_Destruct(&path, 0);
  return record;
}

TEST_F(Panel, DemoStartsWithoutTheApiAndTellsTheHostItsState) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(api_.Log(), "") << "the demo receiver is never opened";
  EXPECT_EQ(panel->Built, 1);
  EXPECT_TRUE(IsWindowVisible(panel->handle));
  EXPECT_GE(panel->width, 470);
  EXPECT_EQ(panel->width, 476);
  EXPECT_EQ(panel->height, 276);
  EXPECT_STREQ(panel->name.text, "K751 Demodulator - **DEMO**");
  EXPECT_NE(panel->StreamTimer.id, 0u);
  EXPECT_EQ(panel->StreamTimer.interval, 10u);

  // The five queries while starting (handle 0), then the refresh (the
  // window's handle): SAGC, audio filter, bandwidth, shift, mode, the
  // squelch query and the volume.
  const int32_t window = WindowHandle(panel);
  ASSERT_GE(host_.log.size(), 12u);
  const uint32_t queries[5] = {QLX_GET_SQUELCHED, QLX_GET_FREQUENCY, QLX_GET_POWER, QLX_GET_SCAN_MODE, QLX_GET_AFC};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(host_.log[i].code, QLX_CMD_GET_SETTING);
    EXPECT_EQ(host_.log[i].value, queries[i]);
    EXPECT_EQ(host_.log[i].plugin, 0);
  }
  EXPECT_EQ(host_.Codes(5),
            (std::vector<int32_t>{QLX_CMD_SET_SAGC, QLX_CMD_SET_DEMOD_DATA, QLX_CMD_SET_BANDWIDTH, QLX_CMD_SET_IF_SHIFT,
                                  QLX_CMD_SET_MODE, QLX_CMD_GET_SETTING, QLX_CMD_SET_VOLUME}));
  for (size_t i = 5; i < host_.log.size(); ++i) EXPECT_EQ(host_.log[i].plugin, window);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_MODE)->value, 1u) << "AM, the default mode";
  EXPECT_EQ(host_.Last(QLX_CMD_GET_SETTING)->value, static_cast<uint32_t>(QLX_GET_SQUELCH));
  EXPECT_EQ(host_.Last(QLX_CMD_GET_SETTING)->size, 20);
}

TEST_F(Panel, DemoTimerSendsASpectrumEveryFourBlocks) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  // Blocks are counted, not time: 3072 samples make a spectrum.
  ASSERT_TRUE(ovktest::PumpUntil([&] { return host_.Count(QLX_CMD_AUDIO_SPECTRUM) >= 3; }, 10000));
  const HostCommand* spectrum = host_.Last(QLX_CMD_AUDIO_SPECTRUM);
  EXPECT_EQ(spectrum->value, 15000u);
  ASSERT_EQ(spectrum->size, 960 * 4);
  EXPECT_EQ(spectrum->plugin, WindowHandle(panel));
  float levels[960];
  std::memcpy(levels, spectrum->data.data(), sizeof levels);
  float peak = 0;
  for (float v : levels) peak = v > peak ? v : peak;
  EXPECT_GT(peak, 0.0f) << "the demo receiver's noise";
  EXPECT_LT(peak, 1e-3f) << "noise of at most 16 of 32767";

  // Stopping the blocks: power off drops them.
  qlxPluginNotify(1, QLX_NOTIFY_POWER, 0, 0, nullptr);
  const size_t after = host_.Count(QLX_CMD_AUDIO_SPECTRUM);
  ovktest::PumpFor(200);
  EXPECT_EQ(host_.Count(QLX_CMD_AUDIO_SPECTRUM), after);

  // Block by block, without the timer: 4 x 768 samples make the 3,072 of
  // a spectrum, so the fourth and the eighth block send one each. The demo
  // receiver's blocks run on the panel's thread, which handles their news
  // within the block: no message is posted for it.
  qlxPluginNotify(1, QLX_NOTIFY_POWER, 1, 0, nullptr);
  panel->StreamTimer.Stop();
  ovktest::PumpFor(50);
  ASSERT_EQ(panel->Engine.SpectrumLength, 4 * kIfBlockSamples);
  panel->Engine.SpectrumFill = 0;
  const size_t before = host_.Count(QLX_CMD_AUDIO_SPECTRUM);
  for (size_t block = 1; block <= 8; ++block) {
    panel->Engine.ProcessBlock(nullptr);
    EXPECT_EQ(host_.Count(QLX_CMD_AUDIO_SPECTRUM) - before, block / 4) << "after block " << block;
    EXPECT_EQ(panel->Engine.PostState.load(), 0);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, panel->handle, WM_USER, WM_USER, PM_NOREMOVE)) << "after block " << block;
  }
}

TEST_F(Panel, CloseSavesTheRecordAndSaysGoodbye) {
  host_.relay = true;
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  const int32_t window = WindowHandle(panel);
  panel->VolumeEdit->SetValue(7);
  panel->ApplyVolume(nullptr);
  panel->LoopButton->SetDown(1);
  host_.log.clear();
  ClosePanel(panel);
  ASSERT_EQ(InstanceCount, 0);
  ASSERT_FALSE(host_.log.empty());
  const HostCommand& bye = host_.log.back();
  EXPECT_EQ(bye.code, QLX_CMD_CLOSED);
  EXPECT_EQ(bye.plugin, window);
  EXPECT_EQ(bye.data, std::string("K751 Demodulator", 17));
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), 0u) << "no streams ran, nothing to withdraw";
  const SettingsRecord saved = LoadRecord(SearchPath(), kDemoSerial);
  EXPECT_EQ(saved.VolumeLevel, 7);
  EXPECT_EQ(saved.LoopPlayback, 1);
}

TEST_F(Panel, AFailedOpenRefusesTheStartAndWritesNoSettings) {
  StoreRecord(SearchPath(), "00001234", [](SettingsRecord& r) { r.VolumeLevel = 9; });
  const std::string before = ovktest::ReadFileBytes(ConfigFile());
  api_.SetResult("K7Open", 0);
  CapsBlock caps(kMaker, "K7PCIv13", "00001234");
  EXPECT_EQ(Start(caps), -1);
  EXPECT_EQ(InstanceCount, 0);
  ASSERT_FALSE(host_.log.empty());
  EXPECT_EQ(host_.log.back().code, QLX_CMD_CLOSED);
  EXPECT_EQ(host_.log.back().plugin, 0) << "the host never knew the panel's window";
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), 0u);
  EXPECT_EQ(ovktest::ReadFileBytes(ConfigFile()), before);

  // A record the panel cannot copy (its DSP part lies past its size) names
  // no receiver the panel could open.
  api_.Reset();
  CapsBlock broken(kMaker, "K7PCIv13", "00001234");
  broken.caps()->Size = sizeof(RADIODEVCAPS);
  EXPECT_EQ(Start(broken), -1);
  EXPECT_EQ(api_.Log().find("K7Open"), std::string::npos) << api_.Log();
  EXPECT_EQ(InstanceCount, 0);
}

TEST_F(Panel, AReceiverPublishesItsModesWhileStarting) {
  // Only USB receivers get their own sound output and the one-second
  // watchdog; PCI and serial receivers run without a timer. The stand-in
  // library reads no DSP words, so a USB or serial program never reports
  // its block size: a serial start gives up after its bound and withdraws
  // the modes again, the panel staying built; a USB program is looked for
  // again on the watchdog's ticks, its modes published meanwhile.
  const struct {
    const char* product;
    const char* dspOpen;
    uint32_t timer;
    bool usbAudio;
    bool streaming;
  } cases[] = {{"K7PCIv13", "dspOpen 3 1", 0, false, true},
               {"K7SERv10", "dspOpen 3 3", 0, false, false},
               {"K7USBv20", "dspOpen 3 3", 1000, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    api_.Reset();
    host_.log.clear();
    CapsBlock caps(kMaker, c.product, "00001234");
    ASSERT_NE(Start(caps), -1);
    DemodPanel* panel = InstanceList[0];
    EXPECT_NE(api_.Log().find(c.dspOpen), std::string::npos) << api_.Log();
    auto first = std::find_if(host_.log.begin(), host_.log.end(),
                              [](const HostCommand& command) { return command.code == QLX_CMD_SET_CAPABILITIES; });
    ASSERT_NE(first, host_.log.end());
    const HostCommand* published = &*first;
    EXPECT_EQ(published->plugin, 0) << "sent before the panel was built";
    RADIODEVCAPS header;
    std::memcpy(&header, published->data.data(), sizeof header);
    EXPECT_EQ(header.ModeCount, 8u);
    EXPECT_EQ(panel->StreamTimer.id != 0, c.timer != 0);
    if (c.timer) {
      EXPECT_EQ(panel->StreamTimer.interval, c.timer);
    }
    EXPECT_EQ(panel->Engine.UsbAudio != nullptr, c.usbAudio);
    EXPECT_NE(panel->Engine.SecondaryAudio, nullptr);
    EXPECT_STREQ(panel->name.text, "K751 Demodulator - 00001234");

    EXPECT_EQ(panel->StreamsOpen, c.streaming ? 1 : 0);
    std::memcpy(&header, host_.Last(QLX_CMD_SET_CAPABILITIES)->data.data(), sizeof header);
    EXPECT_EQ(header.ModeCount, c.streaming ? 8u : 0u);

    host_.log.clear();
    ClosePanel(panel);
    if (c.streaming) {
      EXPECT_EQ(host_.Codes(), (std::vector<int32_t>{QLX_CMD_SET_CAPABILITIES, QLX_CMD_CLOSED}));
      std::memcpy(&header, host_.log[0].data.data(), sizeof header);
      EXPECT_EQ(header.ModeCount, 0u) << "the modes are withdrawn";
    } else {
      EXPECT_EQ(host_.Codes(), std::vector<int32_t>{QLX_CMD_CLOSED});
    }
  }
}

TEST_F(Panel, AStoredModeWithoutAButtonSelectsNone) {
  StoreRecord(SearchPath(), kDemoSerial, [](SettingsRecord& r) { r.ModeId = 1; });  // AMN
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  for (KQ_Button* b : panel->ModeButtons) EXPECT_FALSE(b->down);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_MODE), 0u);
}

// Docked, the panel hands the keyboard to the window three parents up (the
// host's window that holds the dock); with fewer parents the focus stays.
TEST_F(Panel, DockedFocusGoesThreeParentsUp) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  const HWND top = HostWindow("host", nullptr, 640, 480);
  const HWND dock = HostWindow("", top, 600, 400);
  const HWND inner = HostWindow("", dock, 580, 380);
  ASSERT_TRUE(top && dock && inner);

  Dock(panel, dock);  // two parents
  SetFocus(inner);
  EXPECT_EQ(panel->SetFocused(1), 1);
  EXPECT_EQ(GetFocus(), inner) << "two parents up is not the host's window";

  SetParent(panel->handle, inner);  // three parents
  EXPECT_EQ(panel->SetFocused(1), 1);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(panel->SetFocused(0), 0);

  // Undocked again before the host's windows go, as the host closes.
  SetParent(panel->handle, nullptr);
  DestroyWindow(top);
}

TEST_F(Panel, FocusStaysWhenThePanelIsNotDocked) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  panel->SetFocused(1);
  const HWND focus = GetFocus();
  EXPECT_EQ(panel->SetFocused(1), 1);
  EXPECT_EQ(GetFocus(), focus) << "without three parents there is nobody to hand the keyboard to";
  EXPECT_EQ(panel->SetFocused(0), 0);
}

}  // namespace
}  // namespace demodtest
