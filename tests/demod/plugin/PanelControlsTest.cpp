// The panel's controls against a receiver whose DSP is open (the stand-in
// library logs every DSP write): which words each handler writes and when,
// what the IF display and the host are told, and the coefficient banks.
#include <cstdio>
#include <cstring>

#include "DspWords.h"
#include "PanelFixture.h"
#include "SignalDisplay.h"

namespace demodtest {
namespace {

using Words = std::vector<uint16_t>;

class Controls : public PanelTest {
 protected:
  // A PCI receiver's panel, started as the host starts it: the start opens
  // the DSP, boots the program and refreshes the controls itself.
  DemodPanel* StartReceiver() {
    // Null comes back when the start fails, when there isn't exactly one instance, or when the
    // panel came up without its streams open. The ASSERT_NE in each test then stops it before it
    // drives a panel with no DSP behind it.
    CapsBlock caps(kMaker, "K7PCIv13", "00001234");
    if (Start(caps) == -1 || InstanceCount != 1) return nullptr;
    DemodPanel* panel = InstanceList[0];
    return panel->StreamsOpen ? panel : nullptr;
  }
  void SelectMode(DemodPanel* panel, const char* name) {
    // Comparing four characters takes in the terminator of names up to three letters, so "AM"
    // matches only a row named exactly "AM" and not a longer name that begins with it. The button
    // goes down first, then the mode handler is called by hand.
    for (int row = 0; row < kModeRows; ++row)
      if (std::strncmp(ModeTable[row].name, name, 4) == 0) panel->ModeButtons[row]->SetDown(1);
    panel->SetDemodMode(nullptr);
  }
  void SelectSagc(DemodPanel* panel, int speed) {
    // The order matches a click: the button is already down when the handler receives it as
    // sender. Speeds index the buttons directly; 0 is off, 1 slow and 3 fast in the tests below.
    panel->SagcButtons[speed]->SetDown(1);
    panel->SetSagcSpeed(panel->SagcButtons[speed]);
  }
  size_t WriteCount(uint32_t address) const { return api_.WritesTo(address).size(); }
  // With nothing logged since the last clear this returns an empty list, which equals no expected
  // word, so a missing write shows up as a failed comparison.
  Words LastWrite(uint32_t address) const {
    const auto all = api_.WritesTo(address);
    return all.empty() ? Words{} : all.back();
  }
};

// Looks at the window's own shown bit only; whether its parents are visible plays no part.
bool Shown(const KQ_Window* w) { return (w->state & KQSTATE_SHOWN) != 0; }

// Splits a 32-bit value into the two 16-bit words the DSP receives, low word first. 6710886 is
// 0x666666 and becomes 0x6666, 0x0066; a negative value gets its sign bits in the second word.
Words Long(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint16_t>(u & 0xFFFF), static_cast<uint16_t>(u >> 16)};
}

// A PCI start refreshes the controls itself once the program is booted,
// with no message handled and no refresh by hand: the DSP has the spectrum
// block size and the mode's passband, the preset buttons show the mode's
// presets, and the host hears the mode, its bandwidth and shift, the AGC
// speed and the audio filter.
TEST_F(Controls, APciStartRefreshesItsControls) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(LastWrite(DspAddrBlockSize), (Words{3072}));

  const int32_t mode = panel->Settings.ModeId;
  const ModeBlock& block = panel->Settings.ModeSettings[mode];
  // The settings hold half the bandwidth, while the edit, the presets and the host use the full
  // width: a stored 3000 appears as 6000.
  const int32_t bandwidth = 2 * static_cast<int32_t>(block.IfBandwidth);
  EXPECT_EQ(panel->IfBandwidthEdit->value, bandwidth);
  EXPECT_FALSE(api_.WritesTo(DspAddrIfShift).empty()) << "the passband's point";
  for (int i = 0; i < 15; ++i) {
    char label[16];
    // Labels are in kHz with at most three significant digits, so a preset of 3000 reads "3" and
    // one of 2300 reads "2.3".
    std::snprintf(label, sizeof label, "%.3g", block.IfPresets[i] * 0.001);
    EXPECT_STREQ(panel->PresetButtons[i]->name.text, label) << i;
    EXPECT_EQ(panel->PresetButtons[i]->down, block.IfPresets[i] == bandwidth) << i;
  }

  const HostCommand* sent = host_.Last(QLX_CMD_SET_MODE);
  ASSERT_NE(sent, nullptr);
  // The host has its own mode numbers, so the panel's mode id is looked up in the table before the
  // sent value is compared.
  for (const ModeRow& row : ModeTable) {
    if (row.modeId == mode) {
      EXPECT_EQ(sent->value, static_cast<uint32_t>(row.hostMode));
    }
  }
  ASSERT_NE(sent = host_.Last(QLX_CMD_SET_BANDWIDTH), nullptr);
  EXPECT_EQ(sent->value, static_cast<uint32_t>(bandwidth));
  ASSERT_NE(sent = host_.Last(QLX_CMD_SET_IF_SHIFT), nullptr);
  EXPECT_EQ(static_cast<int32_t>(sent->value), static_cast<int32_t>(panel->Settings.IfShift));
  EXPECT_NE(host_.Last(QLX_CMD_SET_SAGC), nullptr);
  EXPECT_NE(host_.Last(QLX_CMD_SET_DEMOD_DATA), nullptr);
}

TEST_F(Controls, AgcWordsAreWrittenOnlyWhenTheyChange) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  // Starting from Off makes the step to Slow change all three AGC words; otherwise a word that
  // already held its value would not be written and the exact lists below would fail.
  SelectSagc(panel, 0);
  api_.ClearDspWrites();

  SelectSagc(panel, 1);  // Slow: 25 ms attack, 4 s decay, AM reference -10 dB
  EXPECT_EQ(api_.WritesTo(DspAddrAgcAttack), std::vector<Words>{Long(dspwords::AgcTimeCoefficient(0.025))});
  EXPECT_EQ(api_.WritesTo(DspAddrAgcDecay), std::vector<Words>{Long(dspwords::AgcTimeCoefficient(4.0))});
  // -10 dB is a power ratio of 0.1, and 0.1 of 32768 is 3276.8, cut to 3276.
  EXPECT_EQ(api_.WritesTo(DspAddrAgcMaxGain), std::vector<Words>{{3276}});
  EXPECT_EQ(host_.Last(QLX_CMD_SET_SAGC)->value, 1u);

  api_.ClearDspWrites();
  SelectSagc(panel, 1);
  // The DSP side remembers what it was last sent: choosing the same speed again writes none of the
  // three words.
  EXPECT_EQ(WriteCount(DspAddrAgcAttack) + WriteCount(DspAddrAgcDecay) + WriteCount(DspAddrAgcMaxGain), 0u);

  // The log is not cleared after the repeated Slow, which wrote nothing, so these counts belong to
  // Fast alone. The reference level is the same for both speeds, hence no gain write.
  SelectSagc(panel, 3);  // Fast: only the time constants differ
  EXPECT_EQ(WriteCount(DspAddrAgcAttack), 1u);
  EXPECT_EQ(WriteCount(DspAddrAgcDecay), 1u);
  EXPECT_EQ(WriteCount(DspAddrAgcMaxGain), 0u);

  api_.ClearDspWrites();
  // Off is expressed by a maximum gain of 0 alone; the attack and decay words stay as they were.
  // The second Off leaves the count at 1.
  SelectSagc(panel, 0);  // Off
  EXPECT_EQ(api_.WritesTo(DspAddrAgcMaxGain), std::vector<Words>{{0}});
  EXPECT_EQ(WriteCount(DspAddrAgcAttack), 0u);
  SelectSagc(panel, 0);
  EXPECT_EQ(WriteCount(DspAddrAgcMaxGain), 1u);

  // The setup dialog's reference level.
  SelectSagc(panel, 2);
  api_.ClearDspWrites();
  // Two identical calls give one write. -6 dB is 10^-0.6 = 0.2512, and that share of 32768 is
  // 8230.9, cut to 8230.
  panel->SetSagcReference(-6.0f);
  panel->SetSagcReference(-6.0f);
  EXPECT_EQ(api_.WritesTo(DspAddrAgcMaxGain), std::vector<Words>{{8230}});
}

TEST_F(Controls, FmHidesTheSagcGroupAndTurnsTheAgcOff) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SelectSagc(panel, 2);
  // Makes sure the gain is not 0 beforehand, so that the 0 seen after the switch to FM is really
  // written by the switch.
  ASSERT_NE(LastWrite(DspAddrAgcMaxGain), Words{0});
  api_.ClearDspWrites();

  SelectMode(panel, "FM");
  EXPECT_EQ(LastWrite(DspAddrAgcMaxGain), Words{0});
  EXPECT_EQ(LastWrite(DspAddrDemodKind), Words{4});
  EXPECT_FALSE(Shown(panel->SagcLabel));
  for (KQ_Button* b : panel->SagcButtons) EXPECT_FALSE(Shown(b));
  for (KQ_Window* w : {static_cast<KQ_Window*>(panel->SquelchButton), static_cast<KQ_Window*>(panel->SquelchEdit),
                       static_cast<KQ_Window*>(panel->NoiseEdit)})
    EXPECT_TRUE(Shown(w));

  // Whatever the speed, FM keeps the maximum gain at 0.
  SelectSagc(panel, 3);
  EXPECT_EQ(LastWrite(DspAddrAgcMaxGain), Words{0});
  panel->SetSagcReference(-6.0f);
  EXPECT_EQ(LastWrite(DspAddrAgcMaxGain), Words{0});

  // Back in AM the gain returns to 3276, the -10 dB word. The -6 dB set while in FM did not reach
  // AM, because each mode keeps its own reference.
  SelectMode(panel, "AM");
  EXPECT_TRUE(Shown(panel->SagcButtons[0]));
  EXPECT_FALSE(Shown(panel->SquelchButton));
  EXPECT_EQ(LastWrite(DspAddrAgcMaxGain), Words{3276});
}

TEST_F(Controls, NotchWordsAreRewrittenEveryTime) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  // Ten words are five coefficients, each a low word followed by its sign word. Here the first is
  // 16384, the filter's unity, and the other four are 0, so the signal goes through unchanged.
  const Words passThrough{16384, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  panel->NotchButton->SetDown(0);
  api_.ClearDspWrites();
  panel->OnNotchButton(panel->NotchButton);
  panel->OnNotchButton(panel->NotchButton);
  // Unlike the AGC words, the notch is sent on every call even when nothing changed, so two calls
  // leave two equal entries. With the notch off the display keeps just the passband's band.
  EXPECT_EQ(api_.WritesTo(DspAddrNotch), (std::vector<Words>{passThrough, passThrough}));
  EXPECT_EQ(panel->IfDisplay->bands.size(), 1u);

  panel->NotchButton->SetDown(1);
  panel->OnNotchButton(panel->NotchButton);
  panel->NotchFreqEdit->SetValue(-6000);
  panel->OnNotchEdit(panel->NotchFreqEdit, -6000);
  panel->NotchWidthEdit->SetValue(1000);
  panel->OnNotchEdit(panel->NotchWidthEdit, 1000);
  // Negative coefficients show the pairing: 43660 followed by 0xFFFF is 43660 - 65536 = -21876.
  EXPECT_EQ(LastWrite(DspAddrNotch), (Words{15469, 0, 15469, 0, 43660, 0xFFFF, 51136, 0xFFFF, 21722, 0}));
  ASSERT_EQ(panel->IfDisplay->bands.size(), 2u);
  // The notch frequency is relative to the 12000 Hz centre of the IF: 12000 - 6000 = 6000, and
  // half the width of 1000 on either side gives 5500 to 6500.
  EXPECT_FLOAT_EQ(panel->IfDisplay->bands[1].low, 5500.0f);
  EXPECT_FLOAT_EQ(panel->IfDisplay->bands[1].high, 6500.0f);
  EXPECT_EQ(panel->IfDisplay->traceColors.size(), 2u);

  // While the host scans the notch passes everything.
  qlxPluginNotify(1, QLX_NOTIFY_SCAN_MODE, 1, 0, nullptr);
  EXPECT_EQ(LastWrite(DspAddrNotch), passThrough);
  EXPECT_NE(LastWrite(DspAddrControl)[0] & 0x400, 0) << "the scan bit";
}

TEST_F(Controls, IfShiftPassbandAndToneWordsByMode) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  // The point is the middle of the passband. AM and DSB use 12000 + shift; USB adds half the
  // bandwidth and LSB subtracts it, so USB at shift -1000 gives 12000 - 1000 + 1150 = 12150. The
  // word is the point x 32768 / 24000 with the fraction cut: 12150 gives 16588.8, sent as 16588.
  const struct {
    const char* mode;
    int32_t shift;
    int16_t shiftWord;
    bool tone;
    int32_t sideband;
  } cases[] = {{"AM", 0, 16384, false, 0},
               {"USB", 0, 17954, true, -1},       // point 13150
               {"LSB", 0, 14813, true, 1},        // point 10850
               {"DSB", 500, 17066, false, 0},     // point 12500
               {"USB", -1000, 16588, true, -1}};  // point 12150
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.shift);
    SelectMode(panel, c.mode);
    // The mode switch writes these words too, so the log is cleared after it and the single entry
    // expected below comes from ApplyIfFilter.
    api_.ClearDspWrites();
    panel->ApplyIfFilter(2300, 1, c.shift, 1);
    EXPECT_EQ(api_.WritesTo(DspAddrIfShift), std::vector<Words>{{static_cast<uint16_t>(c.shiftWord)}});
    EXPECT_EQ(WriteCount(DspAddrPassband), 0u) << "no passband drag";
    if (c.tone) {
      // In the single sideband modes the tone sits at half the bandwidth, 2300 / 2 = 1150, and the
      // sideband word carries the sign: -1 for USB, 1 for LSB. The other modes write no tone.
      EXPECT_EQ(LastWrite(DspAddrToneFrequency), Long(dspwords::ToneFrequencyWord(1150)));
      EXPECT_EQ(LastWrite(DspAddrSideband), Words{static_cast<uint16_t>(c.sideband)});
    } else {
      EXPECT_EQ(WriteCount(DspAddrToneFrequency), 0u);
    }
    // Unchanged and not forced: nothing.
    api_.ClearDspWrites();
    panel->ApplyIfFilter(2300, 0, c.shift, 0);
    EXPECT_EQ(WriteCount(DspAddrIfShift), 0u);
  }

  // CW sends the stored tone with the lower sideband sign.
  api_.ClearDspWrites();
  SelectMode(panel, "CW");
  // The first write after the switch is checked, not the last, so the stored tone has to go out
  // straight away.
  EXPECT_EQ(api_.WritesTo(DspAddrToneFrequency).front(), Long(6710886));
  EXPECT_EQ(api_.WritesTo(DspAddrSideband).front(), Words{0xFFFF});

  // A passband drag moves the offset by the change of the point, and
  // letting go puts it back to 0.
  SelectMode(panel, "AM");
  // This call, made with the drag flag off, sets the point at 12000 from which the drag is
  // measured. Moving to shift 100 then changes the point by 100, and 100 x 4.096 = 409.6 is sent
  // as 409.
  panel->ApplyIfFilter(6000, 0, 0, 1);
  api_.ClearDspWrites();
  panel->PassbandDrag = 1;
  panel->ApplyIfFilter(6000, 0, 100, 1);
  EXPECT_EQ(api_.WritesTo(DspAddrPassband), std::vector<Words>{{409}});
  panel->PassbandDrag = 0;
  // The same width and shift are applied again with the flag off: the offset returns to 0 although
  // the point did not move.
  panel->ApplyIfFilter(6000, 0, 100, 1);
  EXPECT_EQ(LastWrite(DspAddrPassband), Words{0});
}

TEST_F(Controls, CoefficientBanksSwitchAtMostOnceInNineBlocks) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  // The refresh's designs go out with the first block, to the second banks.
  api_.ClearDspWrites();
  // A design is only held in the engine until a hand-over. That call writes the taps to the bank
  // not in use and points the DSP at it, so the running filter never has its taps changed
  // underneath it. The audio bank's 256 words are 128 taps of two words each.
  panel->Engine.HandOverBanks();
  EXPECT_EQ(api_.WritesTo(DspAddrIfFirBank), std::vector<Words>{{221}});
  EXPECT_EQ(api_.WritesTo(221).size(), 1u);
  EXPECT_EQ(api_.WritesTo(DspAddrAudioFirBank), std::vector<Words>{{541}});
  EXPECT_EQ(api_.WritesTo(541).at(0).size(), 256u);
  // Twenty blocks without a new design run out the rest period after the switch, so the next
  // design can be taken by the very next block. The bank numbers are read only afterwards, when
  // they are settled.
  for (int i = 0; i < 20; ++i) panel->Engine.HandOverBanks();
  const uint8_t ifBank = panel->Engine.IfBank, audioBank = panel->Engine.AudioBank;
  api_.ClearDspWrites();

  // The first block after a design takes it (the stand-in library has no
  // mailbox to read, so the block is the engine's hand-over alone).
  panel->ApplyIfFilter(4000, 1, 0, 0);
  panel->Engine.HandOverBanks();
  // Bank numbers are 0 or 1, so the exclusive or with 1 names the idle bank, the one the new
  // design must land in. Its 384 words are 192 taps of two words each.
  const uint32_t ifAddress = DspAddrIfCoefficients[ifBank ^ 1];
  ASSERT_EQ(api_.WritesTo(ifAddress).size(), 1u);
  EXPECT_EQ(api_.WritesTo(ifAddress)[0].size(), 384u);
  EXPECT_EQ(LastWrite(DspAddrIfFirBank), Words{static_cast<uint16_t>(ifAddress)});
  const uint32_t audioAddress = DspAddrAudioCoefficients[audioBank ^ 1];
  EXPECT_EQ(api_.WritesTo(audioAddress).size(), 1u) << "the audio filter follows the bandwidth";
  EXPECT_EQ(LastWrite(DspAddrAudioFirBank), Words{static_cast<uint16_t>(audioAddress)});
  // The taps go as sign-extended pairs; the centre tap is the last.
  const Words taps = api_.WritesTo(ifAddress)[0];
  EXPECT_EQ(taps[2 * 191], static_cast<uint16_t>(panel->Engine.IfFir.taps16[191]));
  EXPECT_EQ(taps[2 * 191 + 1], panel->Engine.IfFir.taps16[191] < 0 ? 0xFFFF : 0);

  // Three designs during the rest: one switch at its end, with the last.
  api_.ClearDspWrites();
  // The switch above started a new rest. The next eight blocks must hold the designs back and the
  // ninth sends only the newest, 7000, to the bank in use before that switch. Twenty more blocks
  // add nothing, since no design is left waiting.
  for (int32_t bw : {3000, 5000, 7000}) panel->ApplyIfFilter(bw, 1, 0, 0);
  for (int block = 0; block < 8; ++block) panel->Engine.HandOverBanks();
  EXPECT_EQ(WriteCount(DspAddrIfFirBank), 0u);
  panel->Engine.HandOverBanks();
  ASSERT_EQ(api_.WritesTo(DspAddrIfFirBank),
            std::vector<Words>{{static_cast<uint16_t>(DspAddrIfCoefficients[ifBank])}});
  const Words last = api_.WritesTo(DspAddrIfCoefficients[ifBank]).at(0);
  for (int i = 0; i < 192; ++i) ASSERT_EQ(last[2 * i], static_cast<uint16_t>(panel->Engine.IfFir.taps16[i])) << i;
  for (int block = 0; block < 20; ++block) panel->Engine.HandOverBanks();
  EXPECT_EQ(WriteCount(DspAddrIfFirBank), 1u);
}

TEST_F(Controls, UsbBandwidthSetsTheBandFromTheCarrier) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "USB");
  // An odd width shows the rounding: the host hears 2301, but the stored half is the whole number
  // 1150, so the drawn band is 2300 wide. In USB it starts at the carrier and extends upwards. No
  // preset equals 2301, so all the buttons are up.
  panel->OnIfBandwidthEdit(panel->IfBandwidthEdit, 2301);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_BANDWIDTH)->value, 2301u);
  const int32_t c = panel->IfCentre;
  EXPECT_FLOAT_EQ(panel->IfDisplay->bands[0].low, static_cast<float>(c));
  EXPECT_FLOAT_EQ(panel->IfDisplay->bands[0].high, static_cast<float>(c + 2300));
  EXPECT_EQ(panel->Settings.ModeSettings[kModeUsb].IfBandwidth, 1150.0);
  for (KQ_Button* b : panel->PresetButtons) EXPECT_FALSE(b->down);

  panel->OnIfBandwidthEdit(panel->IfBandwidthEdit, 2300);  // the fifth preset
  for (int i = 0; i < 15; ++i) EXPECT_EQ(panel->PresetButtons[i]->down, i == 4) << i;
  // With the carrier at 12000, a width of 7500 reaches 19500, the same upper limit that stops a
  // dragged passband.
  EXPECT_EQ(panel->IfBandwidthEdit->maximum, 7500.0);
}

TEST_F(Controls, DraggedEditsSnap) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->IfShiftEdit->spin, nullptr);
  // Only the spin's dragging flag tells a drag from a typed value. While it is set, 250 goes to
  // the next full hundred, 300, and that value reaches the edit, the settings and the host alike;
  // the step is 100. Without it 155 is kept and the step is 10.
  panel->IfShiftEdit->spin->dragging = 1;
  panel->IfShiftEdit->SetValue(250);
  panel->OnIfShiftEdit(panel->IfShiftEdit, 250);
  EXPECT_EQ(panel->IfShiftEdit->value, 300.0);
  EXPECT_EQ(panel->Settings.IfShift, 300.0);
  EXPECT_EQ(panel->IfShiftEdit->dragSteps, 100);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_IF_SHIFT)->value, 300u);
  panel->IfShiftEdit->spin->dragging = 0;
  panel->OnIfShiftEdit(panel->IfShiftEdit, 155);
  EXPECT_EQ(panel->Settings.IfShift, 155.0) << "typed values stay";
  EXPECT_EQ(panel->IfShiftEdit->dragSteps, 10);
}

TEST_F(Controls, VolumeWords) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  panel->Settings.ModeSettings[kModeFm].AudioGain = 32;
  // The word is the volume times a gain. AM with the AGC on uses 16, so 31 x 16 = 496; with it off
  // the mode's own audio gain of 32 applies, giving 992. FM runs without AGC and so uses its own
  // gain even at speed 1. Squelch or power off makes the word 0.
  const struct {
    const char* mode;
    int sagc;
    int32_t squelched, power;
    uint16_t word;
  } cases[] = {{"AM", 1, 0, 1, 496},
               {"FM", 1, 0, 1, 992},
               {"AM", 1, 1, 1, 0},
               {"AM", 0, 0, 0, 0},
               {"AM", 0, 0, 1, 31 * 32}};  // AM's converted default gain 2 x 16
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " sagc " << c.sagc << " squelched " << c.squelched);
    SelectMode(panel, c.mode);
    SelectSagc(panel, c.sagc);
    panel->Squelched = c.squelched;
    panel->PowerOn = c.power;
    panel->VolumeEdit->SetValue(31);
    panel->ApplyVolume(panel->VolumeEdit);
    EXPECT_EQ(LastWrite(DspAddrVolume), Words{c.word});
    // Muting affects only the DSP word: the host is still told 31, and the edit keeps its value.
    // The panel's enabled state follows the power flag.
    EXPECT_EQ(host_.Last(QLX_CMD_SET_VOLUME)->value, 31u);
    EXPECT_EQ(panel->enabled, c.power);
  }
}

TEST_F(Controls, BlankerAndControlWords) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  panel->BlankerButton->SetDown(1);
  // The threshold is a percentage of 32767: 80 gives 26213.6, cut to 26213, and 100 gives 32767.
  panel->ThresholdEdit->SetValue(80);
  panel->OnBlankerButton(panel->BlankerButton);
  EXPECT_EQ(LastWrite(DspAddrNoiseBlanker), Words{26213});
  // The edit itself still holds 80, so the full-scale word shows that the handler works from the
  // value passed to it.
  panel->OnThresholdEdit(panel->ThresholdEdit, 100);
  EXPECT_EQ(LastWrite(DspAddrNoiseBlanker), Words{32767});
  panel->BlankerButton->SetDown(0);
  panel->OnBlankerButton(panel->BlankerButton);
  EXPECT_EQ(LastWrite(DspAddrNoiseBlanker), Words{0x7FFF});

  // A PCI receiver never synchronises; the restart bit goes out once.
  panel->Engine.FilterUpdatePending = 1;
  panel->Engine.SetDspControlWord(0x20);
  EXPECT_EQ(LastWrite(DspAddrControl), Words{0x3030});
  EXPECT_EQ(panel->Engine.FilterUpdatePending, 0);
  panel->Engine.SetDspControlWord(panel->Engine.ControlWord);
  EXPECT_EQ(LastWrite(DspAddrControl), Words{0x1030});
}

TEST_F(Controls, RestoreDefaultsPutsBackTheCurrentModesSettings) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SelectMode(panel, "AM");
  // Every kind of per-mode setting is moved off its default, and one USB value as well, which must
  // survive because the restore touches the current mode only.
  panel->ApplyIfFilter(4000, 1, 0, 0);
  panel->Settings.ModeSettings[kModeAm].AudioGain = 5;
  panel->Settings.ModeSettings[kModeAm].IfPresets[0] = 1234;
  panel->Settings.ModeSettings[kModeAm].SagcReference = 0;
  panel->Settings.ModeSettings[kModeUsb].IfBandwidth = 500;
  panel->RestoreDefaults();
  // The edit shows the full width of 6000 and the settings hold half of it, 3000. The first preset
  // is a full width, so its 3000 is labelled "3".
  EXPECT_EQ(panel->IfBandwidthEdit->value, 6000.0);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_BANDWIDTH)->value, 6000u);
  const ModeBlock& am = panel->Settings.ModeSettings[kModeAm];
  EXPECT_EQ(am.IfBandwidth, 3000.0);
  EXPECT_EQ(am.AudioGain, 32.0);
  EXPECT_EQ(am.IfPresets[0], 3000.0);
  EXPECT_EQ(am.SagcReference, -10.0);
  EXPECT_STREQ(panel->PresetButtons[0]->name.text, "3");
  EXPECT_EQ(panel->Settings.ModeSettings[kModeUsb].IfBandwidth, 500.0) << "other modes keep theirs";
}

TEST_F(Controls, ZoomStopsAtItsLimits) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SignalDisplay* d = panel->IfDisplay;
  EXPECT_EQ(d->maxFrequency - d->minFrequency, 20000.0);
  // The start is already the widest view, 2000 to 22000 around 12000, so zooming out must leave
  // both ends alone.
  panel->ZoomIfDisplay(panel->ZoomOutButton);
  EXPECT_EQ(d->minFrequency, 2000.0);
  EXPECT_EQ(d->maxFrequency, 22000.0);
  // Eight presses are more than needed to reach the narrowest span of 4000; the surplus ones must
  // not move the view, as the extra press below confirms for the lower end too.
  for (int i = 0; i < 8; ++i) panel->ZoomIfDisplay(panel->ZoomInButton);
  EXPECT_EQ(d->maxFrequency - d->minFrequency, 4000.0);
  const double low = d->minFrequency;
  panel->ZoomIfDisplay(panel->ZoomInButton);
  EXPECT_EQ(d->maxFrequency - d->minFrequency, 4000.0);
  EXPECT_EQ(d->minFrequency, low);
  // 12,000,000 / 4,000 Hz = 3,000, raised to a power of two.
  EXPECT_EQ(d->fftLength, 4096u);
  EXPECT_EQ(panel->Engine.DisplayBlock, 4096u);
  // The widest span asks for 600, raised to the floor of 1,536, then 2,048.
  for (int i = 0; i < 8; ++i) panel->ZoomIfDisplay(panel->ZoomOutButton);
  EXPECT_EQ(d->maxFrequency - d->minFrequency, 20000.0);
  EXPECT_EQ(d->fftLength, 2048u);
  EXPECT_EQ(panel->Engine.DisplayBlock, 2048u);
}

TEST_F(Controls, DraggedMarkersMoveThePassbandAndTheNotch) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SignalDisplay* d = panel->IfDisplay;
  SelectMode(panel, "AM");
  panel->ApplyIfFilter(6000, 1, 0, 1);

  // Markers 0, 1 and 2 are the passband's centre, lower edge and upper edge. Writing a frequency
  // and calling the handler stands for a drag; the shift is the distance from 12000, here 1000.
  d->markers[0].frequency = 13000;  // passband centre
  DemodPanel::OnIfMarkerDragged(panel, d, 0);
  EXPECT_EQ(panel->Settings.IfShift, 1000.0);
  EXPECT_EQ(host_.Last(QLX_CMD_SET_IF_SHIFT)->value, 1000u);
  // Half the 6000 width must still fit under 19500, so the centre stops at 16500 and the shift at
  // 4500 instead of 6000.
  d->markers[0].frequency = 18000;  // the passband stays below 19.5 kHz
  DemodPanel::OnIfMarkerDragged(panel, d, 0);
  EXPECT_EQ(panel->Settings.IfShift, 4500.0);

  d->markers[2].frequency = d->markers[0].frequency + 2000;  // upper edge: twice the distance
  DemodPanel::OnIfMarkerDragged(panel, d, 2);
  EXPECT_EQ(panel->IfBandwidthEdit->value, 4000.0);

  SelectMode(panel, "USB");
  panel->ApplyIfFilter(2400, 1, 0, 1);
  // In USB the lower edge is the carrier, so the width is the plain distance between the edges,
  // 3000, not twice the distance from the centre as in AM. Dragging the carrier edge moves the
  // band and leaves the width alone.
  d->markers[2].frequency = d->markers[1].frequency + 3000;  // the far edge sets the width
  DemodPanel::OnIfMarkerDragged(panel, d, 2);
  EXPECT_EQ(panel->IfBandwidthEdit->value, 3000.0);
  d->markers[1].frequency += 100;  // the carrier edge keeps it
  DemodPanel::OnIfMarkerDragged(panel, d, 1);
  EXPECT_EQ(panel->IfBandwidthEdit->value, 3000.0);

  panel->NotchButton->SetDown(1);
  panel->OnNotchButton(panel->NotchButton);
  // Turning the notch on adds three markers after the passband's: 3 is its centre and 5 its upper
  // edge. 14000 is 2000 above the IF centre, and an edge 150 away from the centre means a width of
  // 300.
  ASSERT_EQ(d->markers.size(), 6u);
  d->markers[3].frequency = 14000;
  DemodPanel::OnIfMarkerDragged(panel, d, 3);
  EXPECT_EQ(panel->Settings.NotchFrequency, 2000.0);
  d->markers[5].frequency = d->markers[3].frequency + 150;
  DemodPanel::OnIfMarkerDragged(panel, d, 5);
  EXPECT_EQ(panel->Settings.NotchWidth, 300.0);

  // Band colours: the passband yellow, the notched trace dark red.
  EXPECT_EQ(DemodPanel::IfBandColor(panel, d, 0, 0), 0x80u);
  EXPECT_EQ(DemodPanel::IfBandColor(panel, d, 0, 1), 0x00FFFFu);
  EXPECT_EQ(DemodPanel::IfBandColor(panel, d, 1, 1), 0xFFFFFFu);
}

// A 32-bit top-down DIB for the label hook to draw into.
class LabelCanvas {
 public:
  LabelCanvas() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height puts the top row first. At 32 bits a pixel the rows need no padding, so
    // the pixels form one plain array of width x height that Clear and Count can walk.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~LabelCanvas() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one is put back
    // first. The pixel memory belongs to the bitmap and goes with it.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  void Clear() { std::memset(bits_, 0, kWidth * kHeight * 4); }
  // Pixels of a colour (COLORREF) in the picture.
  int Count(uint32_t colorref) const {
    // A COLORREF has red in the low byte and a 32-bit DIB pixel has blue there, so the two are
    // swapped: red 0x0000FF is searched for as 0xFF0000. The pixel's top byte is no colour and is
    // masked off.
    const uint32_t rgb = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
    int n = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) n += (bits_[i] & 0xFFFFFF) == rgb;
    return n;
  }

 private:
  static constexpr int kWidth = 200, kHeight = 40;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

TEST_F(Controls, CarrierLabelIsDrawnAtTheCarrierMarkerOnly) {
  DemodPanel* panel = StartReceiver();
  ASSERT_NE(panel, nullptr);
  SignalDisplay* d = panel->IfDisplay;
  LabelCanvas canvas;
  d->drawDC = canvas.dc();
  // The label belongs to kind 1 at the carrier's marker: the centre in AM, the lower edge in USB
  // and the upper edge in LSB. The hook returns 1 just when it draws, and the canvas must agree.
  const struct {
    const char* mode;
    int kind;
    int32_t marker;
    int drawn;
  } cases[] = {{"AM", 1, 0, 1},  {"AM", 0, 0, 0},  {"AM", 1, 1, 0}, {"USB", 1, 1, 1},
               {"USB", 1, 0, 0}, {"LSB", 1, 2, 1}, {"LSB", 1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " kind " << c.kind << " marker " << c.marker);
    SelectMode(panel, c.mode);
    canvas.Clear();
    EXPECT_EQ(DemodPanel::DrawIfMarkerLabel(panel, d, c.kind, c.marker, 2, 2), c.drawn);
    EXPECT_EQ(canvas.Count(0xFFFFFF) > 0, c.drawn == 1);
  }

  // 7,050,300 Hz: the last three digits in green; "PBT" in red while the
  // passband is dragged; in kHz no green.
  SelectMode(panel, "AM");
  panel->ApplyIfFilter(6000, 0, 0, 0);
  panel->TunedFrequency = 7050300;
  panel->PassbandDrag = 1;
  canvas.Clear();
  DemodPanel::DrawIfMarkerLabel(panel, d, 1, 0, 2, 2);
  EXPECT_GT(canvas.Count(0x00FF00), 0);
  EXPECT_GT(canvas.Count(0x0000FF), 0);
  panel->PassbandDrag = 0;
  panel->Settings.ShowKhz = 1;
  panel->TunedFrequency = 1234567;
  canvas.Clear();
  DemodPanel::DrawIfMarkerLabel(panel, d, 1, 0, 2, 2);
  EXPECT_EQ(canvas.Count(0x00FF00), 0);
  EXPECT_EQ(canvas.Count(0x0000FF), 0);
  EXPECT_GT(canvas.Count(0xFFFFFF), 0);

  // A disabled panel (power off) dims the label with the plot: each colour
  // half-way from the background.
  const uint32_t dimmedWhite = ColorInterpolate(d->backgroundColor, 0xFFFFFF, 2, 1);
  ASSERT_NE(dimmedWhite, 0xFFFFFFu);
  panel->Enable(false);
  // The display's own flag stays set while its panel is disabled, so the dimming has to come from
  // the panel's state and not from that flag.
  ASSERT_TRUE(d->enabled);
  canvas.Clear();
  DemodPanel::DrawIfMarkerLabel(panel, d, 1, 0, 2, 2);
  EXPECT_EQ(canvas.Count(0xFFFFFF), 0);
  EXPECT_GT(canvas.Count(dimmedWhite), 0);
  panel->Enable(true);
  // The display must let go of the DC before the canvas deletes it at the end of the test.
  d->drawDC = nullptr;
}

}  // namespace
}  // namespace demodtest
