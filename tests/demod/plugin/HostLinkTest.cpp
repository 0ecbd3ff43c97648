// The panel's commands to the host, its reactions to the host's
// notifications, and the capability record it publishes.
#include <cstring>

#include "HostRecord.h"
#include "PanelFixture.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"

namespace demodtest {
namespace {

using HostLink = PanelTest;

// A window handle carries at most 32 significant bits even in a 64-bit process, so narrowing it
// through intptr_t loses nothing. The result can be compared with the plug-in number the fake host
// logs for a command.
int32_t WindowHandle(const DemodPanel* panel) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(panel->handle));
}

// The same command is sent twice and only HostLinkOpen differs, so the refusal must come from that
// flag. The unchanged log size shows that the callback was not entered, which the return value
// alone would not prove.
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
  // Both states are built from the same host record. The running block must be exactly eight mode
  // records longer than the stopped one, with nothing else resized.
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
    // With no modes the DSP part moves up to directly behind the frequency range. No gap is left
    // where the mode records would be.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(block->Dsp) - base, header + sizeof(QLX_FREQRANGE) + modes);
    EXPECT_EQ(block->Ranges[0].HighKHz, 30000u);
    EXPECT_STREQ(block->Dsp->Maker, "Analog Devices");
    EXPECT_STREQ(block->Serial, "**DEMO**");
    if (running) {
      // Compared with the stopped value 0x3, running adds 0x14040000, which is the three bits
      // 0x10000000, 0x04000000 and 0x00040000.
      EXPECT_EQ(block->Features, 0x14040003u);
      ASSERT_EQ(block->ModeCount, 8u);
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(block->Modes) - base, header + sizeof(QLX_FREQRANGE));
      // These are the host's mode codes in the panel's own order, where the position is ModeId
      // minus one for the modes tested below. Code 5 (USB) stands at index 3 and gives ModeId 4;
      // code 2 (FM) stands at index 7 and gives ModeId 8.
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
    // The caller owns the block that BuildCapabilities returns and must release it with
    // QlxFreeCaps, once per round.
    QlxFreeCaps(block);
  }

  // The host answers the publication with the notification that replaces
  // the panel's record inside the call.
  host_.relay = true;
  panel->PublishCapabilities(true);
  ASSERT_NE(host_.Last(QLX_CMD_SET_CAPABILITIES), nullptr);
  ASSERT_NE(panel->HostRecord, nullptr);
  // The panel's record now comes from its own publication, so it already contains the eight modes.
  // A later build starts from such a record and must not add them a second time.
  EXPECT_EQ(panel->HostRecord->ModeCount, 8u);
  EXPECT_EQ(panel->HostRecord->Modes[7].Mode, 2);

  // A panel left without its copy publishes nothing rather than a blank
  // block that would wipe the host's description of its receiver.
  FreeHostRecord(panel->HostRecord);
  // BuildCapabilities reads this pointer, so it must not be left pointing at the freed record.
  // Null is also the state under test.
  panel->HostRecord = nullptr;
  EXPECT_EQ(panel->BuildCapabilities(true), nullptr);
  const size_t published = host_.Count(QLX_CMD_SET_CAPABILITIES);
  panel->PublishCapabilities(false);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_CAPABILITIES), published);
}

// A host block with every one of the 13 parts present, each filled with
// its own byte; the counted and size-prefixed ones with a length of their own.
std::vector<uint8_t> FullHostBlock() {
  // Two passes over QLX_CAPS_POINTER_FIELDS: the first works out each length and the total, the
  // second fills the parts and links them. The buffer needs its final size before the second pass,
  // because the pointers stored there are absolute addresses into it.
  std::vector<uint32_t> lengths;
  RADIODEVCAPS header{};
  header.HeaderSize = sizeof(RADIODEVCAPS);
  header.Features = 0x10000003;  // one of the demodulator bits already set
  header.RangeCount = 2;
  header.ModeCount = 3;  // the host's own modes
  header.ModeRecordSize = sizeof(QLX_MODEREC);
  // The counts have to be in the header before the first loop below, which reads them back through
  // countOffset to size the counted parts.
  header.Count320 = 3;
  header.Count328 = 2;
  header.V276 = 7;
  header.V280 = 9;
  header.V388 = 0x388;
  std::memcpy(header.Serial, "12345678", 8);
  size_t total = sizeof header;
  for (const auto& f : QLX_CAPS_POINTER_FIELDS) {
    uint32_t length = f.length ? f.length : 36;  // size-prefixed parts: 36 bytes
    // For a counted part, length is the size of one record until this line. The three host modes,
    // for example, become 3 * sizeof(QLX_MODEREC).
    if (f.countOffset) length *= QlxCapsWordAt(&header, f.countOffset);
    lengths.push_back(length);
    total += length;
  }
  std::vector<uint8_t> bytes(total);
  std::memcpy(bytes.data(), &header, sizeof header);
  size_t at = sizeof header;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const auto& f = QLX_CAPS_POINTER_FIELDS[i];
    // The fill byte tells the parts apart: the first holds 0xA0, the last of the 13 holds 0xAC. A
    // part copied to the wrong place then fails the byte comparison.
    std::memset(bytes.data() + at, static_cast<int>(0xA0 + i), lengths[i]);
    // A size-prefixed part begins with its own length, here 36, so this write must come after the
    // memset that would otherwise overwrite it.
    if (!f.length && !f.countOffset) std::memcpy(bytes.data() + at, &lengths[i], sizeof lengths[i]);
    QlxCapsSetPointerAt(bytes.data(), f.offset, reinterpret_cast<uintptr_t>(bytes.data() + at));
    at += lengths[i];
  }
  // The header was copied into the buffer with Size still zero; the total includes the header
  // itself as well as the parts.
  reinterpret_cast<RADIODEVCAPS*>(bytes.data())->Size = static_cast<uint32_t>(total);
  // Returning the local vector elides or moves it, so the heap buffer stays where it is and the
  // stored pointers remain right. A copy of the vector would still point into the original's
  // buffer.
  return bytes;
}

TEST_F(HostLink, CapabilityRecordCarriesEveryPartInFieldOrder) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  std::vector<uint8_t> host = FullHostBlock();
  // This points into the vector's buffer, so the vector must not be resized or reassigned while
  // source is in use. The shortened HeaderSize written near the end is also seen through it.
  const auto* source = reinterpret_cast<const RADIODEVCAPS*>(host.data());
  ASSERT_TRUE(QlxCapsBlockValid(source, source->Size));
  FreeHostRecord(panel->HostRecord);
  panel->HostRecord = CopyHostRecord(source);
  ASSERT_NE(panel->HostRecord, nullptr);

  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "stopped");
    RADIODEVCAPS* block = panel->BuildCapabilities(running);
    ASSERT_NE(block, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    EXPECT_TRUE(QlxCapsBlockValid(block, block->Size));
    // The expected offset of the next part. It grows by each length in turn, so a part that is
    // missing, misplaced or wrongly sized shows up at the first field it affects.
    size_t at = sizeof(RADIODEVCAPS);
    for (size_t i = 0; i < 13; ++i) {
      const auto& f = QLX_CAPS_POINTER_FIELDS[i];
      const uintptr_t part = QlxCapsPointerAt(block, f.offset);
      const bool modes = f.offset == offsetof(RADIODEVCAPS, Modes);
      // A stopped block has a null mode pointer, and the offset is not advanced. The next part is
      // therefore expected exactly where the modes would have begun.
      if (modes && !running) {
        EXPECT_EQ(part, 0u) << "no mode records while stopped";
        continue;
      }
      ASSERT_EQ(part, reinterpret_cast<uintptr_t>(bytes + at)) << "part " << i;
      const uintptr_t from = QlxCapsPointerAt(source, f.offset);
      // A size-prefixed part has no length in the table, so its first word is read from the host's
      // copy: 36 for the parts made by FullHostBlock.
      uint32_t length = f.length ? f.length : QlxCapsWordAt(reinterpret_cast<const void*>(from), 0);
      // The panel's eight records replace the host's three instead of joining them. The other
      // counted parts keep the host's counts.
      if (f.countOffset) length *= modes ? 8 : QlxCapsWordAt(source, f.countOffset);
      // The mode records are the panel's own, so only their position and total length can be
      // checked against the host's block.
      if (!modes) {
        EXPECT_EQ(std::memcmp(bytes + at, reinterpret_cast<const void*>(from), length), 0) << "part " << i;
      }
      at += length;
    }
    EXPECT_EQ(block->Size, at);
    EXPECT_EQ(block->V388, 0x388u) << "the rest of the header is the host's";
    EXPECT_EQ(block->Count320, 3u);
    EXPECT_EQ(block->ModeRecordSize, sizeof(QLX_MODEREC));
    // The host's record came with 0x10000003. Stopping clears the 0x10000000 bit although the host
    // had set it, so the stopped value is 0x3 and not what the host sent.
    EXPECT_EQ(block->Features, running ? 0x14040003u : 0x3u);
    EXPECT_EQ(block->ModeCount, running ? 8u : 0u);
    // V276 and V280 go the other way from the feature bits: when stopped they fall back to the
    // host's 7 and 9, so the panel's 31 and 1 must not overwrite its stored record.
    EXPECT_EQ(block->V276, running ? 31u : 7u);
    EXPECT_EQ(block->V280, running ? 1u : 9u);
    QlxFreeCaps(block);
  }

  // Of a header the host declares shorter, only its own bytes are taken.
  reinterpret_cast<RADIODEVCAPS*>(host.data())->HeaderSize = offsetof(RADIODEVCAPS, V388);
  FreeHostRecord(panel->HostRecord);
  panel->HostRecord = CopyHostRecord(source);
  RADIODEVCAPS* block = panel->BuildCapabilities(false);
  ASSERT_NE(block, nullptr);
  // The buffer still holds 0x388 at this offset, but the declared header now ends just before it,
  // so the copy must read as zero.
  EXPECT_EQ(block->V388, 0u);
  EXPECT_EQ(block->HeaderSize, sizeof(RADIODEVCAPS));
  // V280 lies within the shortened header and is still carried over, while the built block
  // declares the full header size again.
  EXPECT_EQ(block->V280, 9u);
  QlxFreeCaps(block);
}

// From 15 to 1000, resolution times length stays near 64000: 125 * 512 and 250 * 256 hit it
// exactly, 15 * 4096 gives 61440. Coarser requests stay at 64, zero gives zero, and 5 gives 2048,
// less than the 4096 for 15.
TEST(SpectrumLength, NearestResolutionWithinLimits) {
  const struct {
    uint32_t resolution, length;
  } cases[] = {{15, 4096}, {31, 2048}, {62, 1024}, {125, 512},  {250, 256}, {500, 128},
               {1000, 64}, {8000, 64}, {5, 2048},  {20000, 64}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(SpectrumLengthFor(c.resolution), c.length) << c.resolution;
}

TEST_F(HostLink, OnlyASpectrumRequestChangesTheLength) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Engine.SpectrumLength, 3072u);
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 0, 0, nullptr);
  EXPECT_EQ(panel->Engine.SpectrumLength, 3072u);
  float relayed[4] = {};
  // The value is 125 here and in the request below; only the attached data and its size differ, so
  // they are what marks a relayed spectrum.
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 125, sizeof relayed, relayed);
  EXPECT_EQ(panel->Engine.SpectrumLength, 3072u) << "a relayed spectrum is no request";
  qlxPluginNotify(1, QLX_NOTIFY_AUDIO_SPECTRUM, 125, 0, nullptr);
  EXPECT_EQ(panel->Engine.SpectrumLength, 512u);
  // The transform must be resized together with the engine's length, or the two would disagree
  // about the size of a block.
  EXPECT_EQ(panel->SpectrumFft.length, 512u);
}

TEST_F(HostLink, FrequencyComparesTheRawValue) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->TunedFrequency, 7050000u) << "asked at construction";
  // 768 is just a non-zero mark: if it survives, the notification reset nothing, and if it turns
  // to zero, the gathered samples were dropped.
  panel->Engine.SpectrumFill = 768;
  qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7050000, 0, nullptr);
  EXPECT_EQ(panel->Engine.SpectrumFill, 768u) << "an unchanged frequency resets nothing";
  qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7060000, 0, nullptr);
  EXPECT_EQ(panel->TunedFrequency, 7060000u);
  EXPECT_EQ(panel->Engine.SpectrumFill, 0u);
  // The flag says the rest counts tens of hertz: 300000000 becomes 3000000000. The raw value with
  // its flag never equals that stored frequency, so repeating the same notification resets the
  // fill again in the second round.
  const uint32_t tens = QLX_FREQ_TENS | 300000000u;
  for (int round = 0; round < 2; ++round) {
    panel->Engine.SpectrumFill = 768;
    qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, tens, 0, nullptr);
    EXPECT_EQ(panel->TunedFrequency, 3000000000u);
    EXPECT_EQ(panel->Engine.SpectrumFill, 0u) << "applied again, round " << round;
  }
}

TEST_F(HostLink, FrequencyWhileScanningRestartsTheGatheredBlocks) {
  // PCI receivers skip part of the next block; the others wait for the
  // DSP's marker of the first fresh block.
  for (const char* product : {"K7PCIv13-demo", "K7USBv20"}) {
    SCOPED_TRACE(product);
    CapsBlock caps(kMaker, product, kDemoSerial);
    ASSERT_NE(Start(caps), -1);
    DemodPanel* panel = InstanceList[InstanceCount - 1];
    // With the timer stopped, its ticks cannot change the engine fields that are set by hand
    // below.
    panel->StreamTimer.Stop();
    panel->Scanning = 1;
    panel->Engine.ScanAwaitingMarker = 0;
    panel->Engine.ScanBlockValid = 1;
    // Starting from zero, a non-zero time afterwards can only have been stamped by the
    // notification.
    panel->Engine.RetuneTime = 0;
    panel->Engine.DisplayFill = panel->Engine.SpectrumFill = 768;
    qlxPluginNotify(1, QLX_NOTIFY_FREQUENCY, 7100000, 0, nullptr);
    EXPECT_EQ(panel->Engine.DisplayFill + panel->Engine.SpectrumFill, 0u);
    const bool pci = panel->StartMode == kStartPci;
    // On PCI both scan flags keep the values set above. Otherwise the block is marked invalid, the
    // wait for the marker begins and the retune time is stamped.
    EXPECT_EQ(panel->Engine.ScanAwaitingMarker, pci ? 0 : 1);
    EXPECT_EQ(panel->Engine.ScanBlockValid, pci ? 1 : 0);
    EXPECT_EQ(panel->Engine.RetuneTime != 0, !pci);
    EXPECT_EQ(panel->Engine.FilterUpdatePending, 0);
    ClosePanel(panel);
  }
}

TEST_F(HostLink, SquelchNotificationCountsOnlyInFmWithAWholeRecord) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  // The second member is the squelch level, the 37 that must later appear in the edit field and in
  // the settings.
  SQUELCHPARAMS params{0, 37, {}};
  qlxPluginNotify(1, QLX_NOTIFY_SQUELCH, QLX_SQUELCH_THRESHOLD, sizeof params, &params);
  EXPECT_FALSE(panel->SquelchButton->down) << "not in AM";
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 2, 0, nullptr);  // FM
  ASSERT_EQ(panel->Settings.ModeId, 8);
  qlxPluginNotify(1, QLX_NOTIFY_SQUELCH, QLX_SQUELCH_THRESHOLD, 16, &params);
  EXPECT_FALSE(panel->SquelchButton->down) << "a short record";
  // Counted only after the switch to FM, so that commands sent by the mode change are not mistaken
  // for an answer to the squelch notification.
  const size_t before = host_.log.size();
  qlxPluginNotify(1, QLX_NOTIFY_SQUELCH, QLX_SQUELCH_THRESHOLD, sizeof params, &params);
  EXPECT_TRUE(panel->SquelchButton->down);
  EXPECT_EQ(panel->SquelchEdit->value, 37.0);
  EXPECT_EQ(panel->Settings.FmSquelchOn[0], 1);
  EXPECT_EQ(panel->Settings.FmSquelchLevel[0], 37);
  ASSERT_EQ(host_.log.size(), before + 1) << "only the squelch query goes out";
  EXPECT_EQ(host_.log.back().value, static_cast<uint32_t>(QLX_GET_SQUELCH));
  // The record is unchanged and still says 37. Only the missing threshold flag in the value
  // switches the squelch off.
  qlxPluginNotify(1, QLX_NOTIFY_SQUELCH, 0, sizeof params, &params);
  EXPECT_FALSE(panel->SquelchButton->down);
  EXPECT_EQ(panel->Settings.FmSquelchOn[0], 0);
}

TEST_F(HostLink, ModeAndBandwidthNotifications) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 5, 0, nullptr);  // USB
  EXPECT_EQ(panel->Settings.ModeId, 4);
  EXPECT_TRUE(panel->ModeButtons[3]->down);
  // Taken after the switch to USB, so the repeated mode and the unknown code 99 are measured
  // without that change's own commands.
  const size_t before = host_.log.size();
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 5, 0, nullptr);
  qlxPluginNotify(1, QLX_NOTIFY_MODE, 99, 0, nullptr);
  EXPECT_EQ(host_.log.size(), before) << "the current mode and an unknown code change nothing";
  EXPECT_EQ(panel->Settings.ModeId, 4);
  EXPECT_EQ(host_.Count(QLX_CMD_SET_MODE), 1u) << "only the panel's own refresh told the host its mode";

  const double usbBandwidth = panel->IfBandwidthEdit->value;
  // One hertz above the limit. The same 7501 is accepted after the switch to AM below, so the
  // limit depends on the mode and not on the notification.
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
  // A recognisable fill: a query that wrote into a buffer declared too short would change the
  // first byte.
  std::memset(&params, 0x55, sizeof params);
  // The value chooses the action: -1, passed as unsigned, asks for the current file and stop size,
  // while 0 starts a recording.
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(-1), 100, &params);
  EXPECT_EQ(params.Path[0], 0x55) << "a short buffer is left alone";
  qlxPluginNotify(1, QLX_NOTIFY_RECORD, static_cast<uint32_t>(-1), sizeof params, &params);
  EXPECT_STREQ(params.Path, panel->Settings.RecordFileName);
  EXPECT_EQ(std::string(params.Path).substr(SearchPath().size()), "\\..\\Recordings\\untitled.wav");
  EXPECT_EQ(params.StopSizeKiB, 640);
  EXPECT_FALSE(panel->RecordButton->down) << "a query changes no state";

  RECORDINGPARAMS start{};
  std::strcpy(start.Path, "C:\\elsewhere.wav");
  // The path itself takes only 17 bytes with its terminator and would fit into 40. The start is
  // still refused, because the size must cover the whole structure.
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
  // Nothing may be left pending, since the demo panel is enabled inside the notification itself,
  // with no message pumped in between.
  EXPECT_EQ(panel->Engine.PowerOnPending, 0);
}

TEST_F(HostLink, PowerOffRightAfterTheCloseRequestStopsWaitingForTheClosedPanel) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  qlxPluginNotify(1, QLX_NOTIFY_CLOSE, 0, 0, nullptr);  // its close message waits in the queue
  // The panel must still be listed here. If the close had run at once, the power-off would find no
  // panel and the test would prove nothing.
  ASSERT_EQ(InstanceCount, 1);
  panel->Engine.PostState.store(1);  // as if a block's message were still on its way
  // The counter is only compared by difference, so rounds counted before this point do not matter.
  const uint32_t roundsBefore = PowerOffWaitRounds;
  qlxPluginNotify(1, QLX_NOTIFY_POWER, 0, 0, nullptr);
  // The panel is destroyed by now. From here on only globals and the host's log may be read, not
  // the panel pointer.
  EXPECT_EQ(InstanceCount, 0) << "the wait dispatched the close";
  ASSERT_EQ(host_.Count(QLX_CMD_CLOSED), 1u);
  // The first pump dispatches the close; a wait that went on would pump again
  // (reading the destroyed panel's state) until its one-second bound.
  EXPECT_EQ(PowerOffWaitRounds - roundsBefore, 1u) << "and did not go on waiting on the destroyed panel";
}

TEST_F(HostLink, CapabilitiesAreTakenUnlessClosingOrShort) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  CapsBlock other(kMaker, "K7PCIv13-demo", "12345678");
  const RADIODEVCAPS* kept = panel->HostRecord;
  // The block is complete, but the size passed with it is 100, less than its own Size field, so it
  // has to be refused before its parts are read.
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, 100, other.caps());
  EXPECT_EQ(panel->HostRecord, kept) << "a block larger than its size";
  // The flag is set by hand for one call and removed straight after. The identical call that
  // follows is accepted, which pins the refusal on the closing state.
  panel->state |= KQSTATE_CLOSING;
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, static_cast<int32_t>(other.caps()->Size), other.caps());
  panel->state &= ~KQSTATE_CLOSING;
  EXPECT_EQ(panel->HostRecord, kept) << "a closing panel takes nothing";
  qlxPluginNotify(1, QLX_NOTIFY_CAPABILITIES, 0, static_cast<int32_t>(other.caps()->Size), other.caps());
  ASSERT_NE(panel->HostRecord, nullptr);
  // The contents are checked instead of the pointer, because a new record may be given the address
  // of a freed one. Exactly eight characters are compared, so no terminator is needed.
  EXPECT_EQ(std::string(panel->HostRecord->Serial, 8), "12345678");
}

TEST_F(HostLink, ControlNotificationsSetTheControlsWithoutEcho) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  // One count covers all five notifications below, so a command echoed by whichever control is
  // caught at the end.
  const size_t before = host_.log.size();
  qlxPluginNotify(1, QLX_NOTIFY_VOLUME, 12, 0, nullptr);
  EXPECT_EQ(panel->VolumeEdit->value, 12.0);
  EXPECT_EQ(panel->Settings.VolumeLevel, 12);
  qlxPluginNotify(1, QLX_NOTIFY_MUTE, 1, 0, nullptr);
  EXPECT_TRUE(panel->MuteButton->down);
  EXPECT_EQ(panel->Settings.MuteOn, 1);
  qlxPluginNotify(1, QLX_NOTIFY_SAGC, 2, 0, nullptr);
  EXPECT_TRUE(panel->SagcButtons[2]->down);
  // The speed is the index of the button, and pressing one must leave the others up.
  EXPECT_FALSE(panel->SagcButtons[0]->down);
  EXPECT_EQ(panel->Settings.SagcSpeed, 2);
  qlxPluginNotify(1, QLX_NOTIFY_SQUELCHED, 1, 0, nullptr);
  EXPECT_EQ(panel->Squelched, 1);
  qlxPluginNotify(1, QLX_NOTIFY_AFC, 1, 0, nullptr);
  EXPECT_EQ(panel->AfcOn, 1);
  EXPECT_EQ(host_.log.size(), before) << "nothing goes back to the host";
}

TEST_F(HostLink, DemodDataSetsTheAudioFilterAndItsOwnRelayChangesNothing) {
  // Set before the panel starts, so that the commands of its first refresh already come back as
  // notifications.
  host_.relay = true;
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->AudioFilterButton->down) << "its own refresh came back unchanged";
  // Lower cut-off, upper cut-off and de-emphasis, in that order. A lower cut-off above zero
  // selects the band-pass; the zero written further down turns the same filter into a low-pass.
  int32_t record[3] = {300, 2700, -6};
  qlxPluginNotify(1, QLX_NOTIFY_DEMOD_DATA, 2, sizeof record, record);
  EXPECT_TRUE(panel->AudioFilterButton->down);
  EXPECT_TRUE(panel->SetupWindow->bandPassButton->down);
  EXPECT_TRUE(panel->SetupWindow->filterOnButton->down);
  EXPECT_EQ(panel->SetupWindow->cutOffLowEdit->value, 300.0);
  EXPECT_EQ(panel->SetupWindow->cutOffHighEdit->value, 2700.0);
  EXPECT_EQ(panel->SetupWindow->deemphasisEdit->value, -6.0);
  EXPECT_EQ(panel->Settings.AudioFilterSettings[panel->Settings.ModeId].FilterOn, 1);
  record[0] = 0;
  // Four bytes cover one int32_t, so the other two fields count as absent and the upper cut-off
  // keeps its 2700.
  qlxPluginNotify(1, QLX_NOTIFY_DEMOD_DATA, 2, 4, record);  // only the lower cut-off fits
  EXPECT_TRUE(panel->SetupWindow->lowPassButton->down);
  EXPECT_EQ(panel->SetupWindow->cutOffHighEdit->value, 2700.0);
  qlxPluginNotify(1, QLX_NOTIFY_DEMOD_DATA, 7, 0, nullptr);
  EXPECT_TRUE(panel->AudioFilterButton->down) << "other values change nothing";
  qlxPluginNotify(1, QLX_NOTIFY_DEMOD_DATA, 0, 0, nullptr);
  EXPECT_FALSE(panel->AudioFilterButton->down);
  // The on state is stored separately for each mode, so it is looked up under the current ModeId.
  EXPECT_EQ(panel->Settings.AudioFilterSettings[panel->Settings.ModeId].FilterOn, 0);
}

TEST_F(HostLink, ScanningDisablesTheDisplayUntilItEnds) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  // Both fills start non-zero, so the zero sum below shows that beginning a scan dropped what had
  // been gathered.
  panel->Engine.DisplayFill = panel->Engine.SpectrumFill = 768;
  qlxPluginNotify(1, QLX_NOTIFY_SCAN_MODE, 1, 0, nullptr);
  EXPECT_EQ(panel->Scanning, 1);
  EXPECT_EQ(panel->IfDisplay->enabled, 0);
  EXPECT_EQ(panel->Engine.ScanAwaitingMarker, 1);
  EXPECT_EQ(panel->Engine.DisplayFill + panel->Engine.SpectrumFill, 0u);
  qlxPluginNotify(1, QLX_NOTIFY_SCAN_MODE, 0, 0, nullptr);
  EXPECT_EQ(panel->Scanning, 0);
  EXPECT_EQ(panel->IfDisplay->enabled, 1);
}

TEST_F(HostLink, MinimizingHidesThePanelAndItsShownSetup) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  panel->ToggleSetup(nullptr);
  ASSERT_TRUE(IsWindowVisible(panel->SetupWindow->handle));
  qlxPluginNotify(1, QLX_NOTIFY_MINIMIZED, 1, 0, nullptr);
  EXPECT_FALSE(IsWindowVisible(panel->handle));
  // The panel has to remember that the setup window was open; without this, restoring could not
  // tell whether to show it again.
  EXPECT_EQ(panel->SetupWasShown, 1);
  qlxPluginNotify(1, QLX_NOTIFY_MINIMIZED, 0, 0, nullptr);
  EXPECT_TRUE(IsWindowVisible(panel->handle));
  EXPECT_TRUE(IsWindowVisible(panel->SetupWindow->handle));
}

TEST_F(HostLink, AnotherDemodulatorStoppingGivesTheReceiverBack) {
  CapsBlock caps(kMaker, "K7PCIv13", "00001234");
  ASSERT_NE(Start(caps), -1);
  DemodPanel* panel = InstanceList[0];
  // Counts how often the receiver was opened by searching the recorded API log for the call's
  // name, resuming one character after each hit.
  auto opens = [&] {
    const std::string log = api_.Log();
    size_t n = 0;
    for (size_t at = log.find("K7Open"); at != std::string::npos; at = log.find("K7Open", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(opens(), 1u);
  char own[] = "K751 Demodulator";
  // The size is the length of the name without its terminator: 16 here, 17 for the other one.
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x481, 16, own);
  char other[] = "Other Demodulator";
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x281, 17, other);
  EXPECT_EQ(opens(), 1u) << "its own name, or another category: nothing";
  const size_t before = host_.log.size();
  // 0x480 differs from the panel's own 0x481 only in the lowest bit and still counts as the same
  // category, whereas 0x281 above has 0x200 in place of 0x400.
  qlxPluginNotify(1, QLX_NOTIFY_PLUGIN_STOPPED, 0x480, 17, other);
  EXPECT_EQ(opens(), 2u);
  EXPECT_EQ(panel->StreamsOpen, 1);
  // The running streams end (their modes withdrawn) before the receiver is
  // opened again.
  std::vector<uint32_t> modeCounts;
  for (size_t i = before; i < host_.log.size(); ++i) {
    if (host_.log[i].code != QLX_CMD_SET_CAPABILITIES) continue;
    RADIODEVCAPS header;
    // The logged data is a plain byte buffer, so the header is copied out instead of being read in
    // place. Only ModeCount is used; the pointers inside are not followed.
    std::memcpy(&header, host_.log[i].data.data(), sizeof header);
    modeCounts.push_back(header.ModeCount);
  }
  // Zero modes first, then eight: the order matters, since the reverse would leave the host with a
  // description that lacks the running panel's modes.
  EXPECT_EQ(modeCounts, (std::vector<uint32_t>{0, 8}));
}

}  // namespace
}  // namespace demodtest
