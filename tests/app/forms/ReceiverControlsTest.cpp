// The main window's receiver controls and S-meter over the simulated
// receiver, with the test plug-in docked as the demodulator that sends the
// audio spectra; each start in a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ChildProcess.h"
#include "SpectrumBlocks.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySMeter.h"
#include "TmyUpDown.h"
#include "TqdAlignEdit.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "vcl/SysUtils.h"

namespace {

using formtest::kBins;
using formtest::Press;
using formtest::Window;

OVK_CHILD(agc_and_gain) {
  Window win;
  TK7formParts& w = win.w();
  // "Off": the IF gain is the user's, the S-meter and squelch are not.
  Press(w.qdSpeedButton22);
  EXPECT_EQ(w.K7->GetAGC(), 0);
  EXPECT_TRUE(w.qdPanel10->Enabled() && w.myIntEdit5->Enabled());
  EXPECT_FALSE(w.qdPanel7->Enabled() || w.qdPanel9->Enabled());
  EXPECT_EQ(w.qdAlignEdit1->Text(), "Off");
  // The strip's spinner, clamped at both ends.
  const struct {
    int Dir, Agc;
    const char* Text;
    TqdSpeedButton* Button;
  } steps[] = {{-1, 0, "Off", w.qdSpeedButton22},
               {2, 2, "Medium", w.qdSpeedButton5},
               {5, 3, "Fast", w.qdSpeedButton6},
               {1, 3, "Fast", w.qdSpeedButton6},
               {-2, 1, "Slow", w.qdSpeedButton4}};
  for (const auto& s : steps) {
    w.myUpDown18->SetControlDir(s.Dir);
    EXPECT_EQ(w.K7->GetAGC(), s.Agc) << s.Dir;
    EXPECT_EQ(w.qdAlignEdit1->Text(), s.Text);
    EXPECT_EQ(w.myUpDown18->Tag(), s.Agc);
    EXPECT_TRUE(s.Button->Down()) << s.Text;
  }
  EXPECT_FALSE(w.qdPanel10->Enabled() || w.myIntEdit5->Enabled());
  EXPECT_TRUE(w.qdPanel7->Enabled() && w.qdPanel9->Enabled());
  // A plug-in switches the AGC off through the host: the same controls follow.
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_AGC, 0), 0);
  EXPECT_TRUE(w.qdSpeedButton22->Down());
  EXPECT_TRUE(w.qdPanel10->Enabled());
  // Either IF gain field sets both and the receiver.
  w.myIntEdit5->SetValue(100);
  EXPECT_EQ(w.myIntEdit2->Value(), 100);
  EXPECT_EQ(w.K7->IfGainDB(), 100);
  // Attenuator: panel and strip.
  Press(w.qdSpeedButton43);
  EXPECT_NE(w.K7->GetAtten(), 0);
  EXPECT_TRUE(w.qdSpeedButton58->Down());
  Press(w.qdSpeedButton58, false);
  EXPECT_EQ(w.K7->GetAtten(), 0);
  EXPECT_TRUE(w.qdSpeedButton2->Down());
  // Volume and mute on the strip.
  w.myIntEdit6->SetValue(20);
  EXPECT_EQ(w.K7->GetReceiverVolume(), 20);
  Press(w.qdSpeedButton59);
  EXPECT_EQ(w.K7->GetMute(), 1);
  w.K7->SetMute(0);
  EXPECT_FALSE(w.qdSpeedButton59->Down());
  return 0;
}

OVK_CHILD(mode_buttons) {
  Window win;
  TK7formParts& w = win.w();
  // The demodulator's modes on the buttons, as its capabilities put them.
  const int modes[8] = {1, 8, 4, 5, 13, 14, 0, 2};
  for (int i = 0; i < 8; ++i) {
    w.ModeButtons[i]->SetTag(modes[i]);
    w.ModeButtons[i]->SetVisible(true);
  }
  w.K7->SetReceiverMode(4);
  EXPECT_TRUE(w.ModeButtons[2]->Down());
  Press(w.ModeButtons[4]);
  EXPECT_EQ(w.K7->GetReceiverMode(), 13);
  EXPECT_EQ(w.ActiveVFO->Mode, 13);
  EXPECT_TRUE(w.ModeButtons[4]->Down() && !w.ModeButtons[2]->Down());
  // A wider control panel keeps the block from the demodulator to the
  // S-meter centred; every child moves with it.
  const int block = w.qdPanel7->Left() + w.qdPanel7->Width() - w.qdPanel4->Left();
  const int knob = w.qdKnob1->Left() - w.qdPanel4->Left();
  w.qdPanel1->SetWidth(w.qdPanel1->Width() + 101);
  EXPECT_EQ(w.qdPanel4->Left(), (w.qdPanel1->Width() - block) / 2);
  EXPECT_EQ(w.qdKnob1->Left() - w.qdPanel4->Left(), knob);
  return 0;
}

OVK_CHILD(power) {
  Window win;
  TK7formParts& w = win.w();
  int scanStops = 0, sweepStops = 0;
  w.Scanner.OnStop = [&] { ++scanStops; };
  w.Sweep.OnStop = [&] { ++sweepStops; };
  // The plug-in disables the IF gain and S-meter panels.
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_DISABLED, (1u << 14) | (1u << 10)), 0);
  EXPECT_FALSE(w.qdPanel10->Enabled() || w.qdPanel7->Enabled());
  EXPECT_TRUE(w.qdPanel9->Enabled());
  // Off during a scan: the scan and the sweep stop; only power and scope
  // buttons stay usable.
  w.K7->SetScanMode(1);
  w.Scanner.SetStateForTest(ScanState::Scanning, 1, w.K7->GetFreq());
  w.Sweep.SetStateForTest(SweepState::Paused);
  Press(w.qdSpeedButton1, false);
  EXPECT_EQ(w.K7->GetPower(), 0);
  EXPECT_EQ(w.Scanner.State(), ScanState::Off);
  EXPECT_EQ(w.Sweep.State(), SweepState::Off);
  EXPECT_EQ(scanStops, 1);
  EXPECT_EQ(sweepStops, 1);
  EXPECT_TRUE(w.qdPanel1->Enabled() && w.qdPanel15->Enabled() && w.qdSpeedButton1->Enabled());
  EXPECT_FALSE(w.qdPanel3->Enabled() || w.qdPanel9->Enabled() || w.qdKnob1->Enabled() || w.mySMeter->Enabled());
  EXPECT_FALSE(w.qdPanel16->Enabled() || w.qdPanel17->Enabled());
  // On again: everything back, but the plug-in's flags hold again.
  w.K7->SetScanMode(0);
  Press(w.qdSpeedButton1, true);
  EXPECT_NE(w.K7->GetPower(), 0);
  EXPECT_TRUE(w.qdPanel3->Enabled() && w.qdPanel9->Enabled() && w.qdKnob1->Enabled() && w.qdPanel17->Enabled());
  EXPECT_FALSE(w.qdPanel10->Enabled() || w.qdPanel7->Enabled());
  // The flags cleared: the S-meter comes back; the IF gain stays the AGC's.
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_DISABLED, 0), 0);
  EXPECT_TRUE(w.qdPanel7->Enabled());
  EXPECT_FALSE(w.qdPanel10->Enabled());
  EXPECT_NE(w.K7->GetAGC(), 0);
  // Every control panel flag: the whole panel.
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_DISABLED, 0x00FFFF02), 0);
  EXPECT_FALSE(w.qdPanel1->Enabled() || w.Exit1->Enabled());
  EXPECT_TRUE(w.myFrequencyEdit1->ReadOnly());
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_DISABLED, 0), 0);
  EXPECT_TRUE(w.qdPanel1->Enabled() && w.Exit1->Enabled());
  // The plug-in switches the power off: the controls follow all the same.
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_POWER, 0), 0);
  EXPECT_FALSE(w.qdSpeedButton1->Down());
  EXPECT_FALSE(w.qdPanel9->Enabled());
  EXPECT_EQ(w.Scanner.State(), ScanState::Off);
  // No scan or sweep ran this time: nothing was asked to stop.
  EXPECT_EQ(scanStops, 1);
  EXPECT_EQ(sweepStops, 1);
  return 0;
}

OVK_CHILD(smeter) {
  vcltest::FakeTicks ticks(100000);
  Window win;
  TK7formParts& w = win.w();
  const double initial = w.K7->GetSS();
  // A carrier in the passband moves the needle to the receiver's level.
  win.Block(1e-1f);
  const double strong = w.K7->GetSS();
  EXPECT_NE(strong, initial);
  EXPECT_DOUBLE_EQ(w.mySMeter->Position(), strong);
  EXPECT_EQ(w.myLabel24->Caption(), FormatFloat("0", strong) + " dBm");
  EXPECT_TRUE(w.myLabel24->Visible());
  // At most one measurement in 100 ms.
  win.Block(1e-3f);
  EXPECT_DOUBLE_EQ(w.K7->GetSS(), strong);
  ticks.Advance(100);
  win.Block(1e-3f);
  const double weak = w.K7->GetSS();
  EXPECT_LT(weak, strong);
  // Outside the passband the carrier is not measured.
  ticks.Advance(100);
  win.Block(1e-1f, 100);
  EXPECT_LT(w.K7->GetSS(), weak);
  // Values that are no numbers count as the floor.
  ticks.Advance(100);
  std::vector<float> bad(kBins, std::numeric_limits<float>::quiet_NaN());
  bad[450] = std::numeric_limits<float>::infinity();
  win.Send(bad);
  EXPECT_TRUE(std::isfinite(w.K7->GetSS()));
  EXPECT_DOUBLE_EQ(w.mySMeter->Position(), w.K7->GetSS());
  // A passband of a single bin leaves the meter as it was.
  w.K7->SetBandwidth(10);
  ticks.Advance(100);
  const double before = w.K7->GetSS();
  win.Block(1e-1f, 350);
  EXPECT_DOUBLE_EQ(w.K7->GetSS(), before);
  w.K7->SetBandwidth(3000);
  // "Range": the second needle shows the minimum, below the peak.
  Press(w.qdSpeedButton79);
  EXPECT_TRUE(w.mySMeter->ShowSecNeedle());
  ticks.Advance(100);
  win.Block(1e-1f);
  EXPECT_LT(w.mySMeter->SecPosition(), w.mySMeter->Position());
  // The unit buttons.
  Press(w.qdSpeedButton18);
  EXPECT_TRUE(w.mySMeter->ShowUV() && !w.mySMeter->ShowDBM());
  // The AGC off: meter disabled, level hidden.
  w.K7->SetAGC(0);
  ticks.Advance(100);
  win.Block(1e-3f);
  EXPECT_FALSE(w.mySMeter->Enabled());
  EXPECT_FALSE(w.myLabel23->Visible() || w.myLabel24->Visible());
  AnsiString text;
  TFont font;
  w.mySMeter->OnDebugString(w.mySMeter, 6, text, &font);
  EXPECT_EQ(text, "AGC off");
  EXPECT_EQ(font.Color(), clRed);
  // The service overlays of "/d" and "/r".
  w.DebugOverlay = w.RawLevelOverlay = true;
  const struct {
    int Index;
    const char* Prefix;
    TColor Color;
  } overlay[] = {{0, "AGC:", clBlue}, {2, "AG:", clBlue}, {5, " ", clYellow}, {6, "D=", clYellow}, {3, "", clBlue}};
  for (const auto& o : overlay) {
    text.clear();
    font.SetColor(clBlue);
    w.mySMeter->OnDebugString(w.mySMeter, o.Index, text, &font);
    EXPECT_EQ(text.rfind(o.Prefix, 0), 0u) << o.Index << " " << text;
    EXPECT_EQ(text.empty(), *o.Prefix == 0) << o.Index;
    EXPECT_EQ(font.Color(), o.Color) << o.Index;
  }
  return 0;
}

OVK_CHILD(averaging) {
  vcltest::FakeTicks ticks(100000);
  Window win;
  TK7formParts& w = win.w();
  Press(w.qdSpeedButton77);
  EXPECT_TRUE(w.myIntEdit7->Enabled() && w.myUpDown20->Enabled());
  w.myIntEdit7->SetValue(1);
  // A second of a weak carrier, then a step up: the mean shows the step
  // fully once a second of blocks has passed.
  for (int i = 0; i < 10; ++i, ticks.Advance(100)) win.Block(1e-4f);
  const double weak = w.K7->GetSS();
  win.Block(1e-1f);
  const double first = w.K7->GetSS();
  EXPECT_GT(first, weak);
  for (int i = 0; i < 10; ++i) {
    ticks.Advance(100);
    win.Block(1e-1f);
  }
  const double settled = w.K7->GetSS();
  EXPECT_GT(settled, first);
  // Without averaging the step shows at once.
  Press(w.qdSpeedButton77, false);
  EXPECT_FALSE(w.myIntEdit7->Enabled());
  ticks.Advance(100);
  win.Block(1e-1f);
  EXPECT_DOUBLE_EQ(w.K7->GetSS(), settled);
  return 0;
}

OVK_CHILD(tune_to_peak) {
  vcltest::FakeTicks ticks(100000);
  Window win;
  TK7formParts& w = win.w();
  // "TTP": AFC for 5 s, then off.
  Press(w.qdSpeedButton73, false);
  EXPECT_TRUE(w.K7->GetAFC());
  ticks.Advance(4999);
  win.Block(1e-6f);
  EXPECT_TRUE(w.K7->GetAFC());
  ticks.Advance(1);
  win.Block(1e-6f);
  EXPECT_FALSE(w.K7->GetAFC());
  EXPECT_FALSE(w.qdSpeedButton74->Down());
  // "TTP" then "AFC" within the 5 s: AFC stays.
  Press(w.qdSpeedButton73, false);
  Press(w.qdSpeedButton74);
  EXPECT_TRUE(w.RememberedAFC);
  ticks.Advance(6000);
  win.Block(1e-6f);
  EXPECT_TRUE(w.K7->GetAFC() && w.qdSpeedButton74->Down());
  // "TTP" while "AFC" is down does nothing.
  Press(w.qdSpeedButton73, false);
  EXPECT_EQ(w.TuneToPeakDeadline, 0u);
  // A plug-in switches AFC off during a tune-to-peak: it ends.
  Press(w.qdSpeedButton74, false);
  Press(w.qdSpeedButton73, false);
  EXPECT_EQ(win.demod.Send(QLX_CMD_SET_AFC, 0), 0);
  EXPECT_EQ(w.TuneToPeakDeadline, 0u);
  EXPECT_FALSE(w.qdSpeedButton74->Down());
  return 0;
}

OVK_CHILD(squelch) {
  Window win;
  TK7formParts& w = win.w();
  w.myIntEdit3->SetValue(-90);
  EXPECT_EQ(w.K7->GetSquelch(), -90);
  EXPECT_DOUBLE_EQ(w.mySMeter->Squelch(), -90);
  // A middle-button drag: only the timer moves the mark.
  w.myUpDown4->OnMiddleStart(w.myUpDown4);
  EXPECT_TRUE(w.SquelchTimer->Enabled());
  w.myIntEdit3->SetValue(-70);
  EXPECT_DOUBLE_EQ(w.mySMeter->Squelch(), -90);
  w.SquelchTimer->OnTimer(w.SquelchTimer);
  EXPECT_DOUBLE_EQ(w.mySMeter->Squelch(), -70);
  w.myUpDown4->OnMiddleEnd(w.myUpDown4);
  EXPECT_FALSE(w.SquelchTimer->Enabled());
  EXPECT_EQ(w.K7->GetSquelch(), -70);
  // A plug-in's squelch reaches field and mark.
  w.K7->SetSquelch(-110);
  EXPECT_EQ(w.myIntEdit3->Value(), -110);
  EXPECT_DOUBLE_EQ(w.mySMeter->Squelch(), -110);
  // "Def": squelch defeated, its field locked; a plug-in lifts it again.
  Press(w.qdSpeedButton8);
  EXPECT_TRUE(w.K7->GetSquelchDefeat() && w.mySMeter->Defeat());
  EXPECT_FALSE(w.myIntEdit3->Enabled() || w.myUpDown4->Enabled());
  w.K7->SetSquelchDefeat(false);
  EXPECT_FALSE(w.qdSpeedButton8->Down());
  EXPECT_TRUE(w.myIntEdit3->Enabled() && !w.mySMeter->Defeat());
  return 0;
}

// The S-meter's choices come from the settings and go back at the close.
OVK_CHILD(smeter_settings) {
  for (const char* kv : {"Unit=2", "Peak=2", "Avg=1", "AvgTime=5"}) {
    const std::string k(kv, std::strchr(kv, '=') - kv);
    WritePrivateProfileStringA("S-Meter-66666666", k.c_str(), std::strchr(kv, '=') + 1, "ovk751.ini");
  }
  {
    Window win;
    TK7formParts& w = win.w();
    EXPECT_TRUE(w.qdSpeedButton18->Down() && w.mySMeter->ShowUV() && !w.mySMeter->ShowDBM());
    EXPECT_TRUE(w.qdSpeedButton79->Down() && w.mySMeter->ShowSecNeedle());
    EXPECT_TRUE(w.qdSpeedButton77->Down() && w.myIntEdit7->Enabled());
    EXPECT_EQ(w.myIntEdit7->Value(), 5);
    Press(w.qdSpeedButton17);
    Press(w.qdSpeedButton78);
    Press(w.qdSpeedButton77, false);
  }
  auto read = [](const char* Key) { return GetPrivateProfileIntA("S-Meter-66666666", Key, -1, "ovk751.ini"); };
  EXPECT_EQ(read("Unit"), 1);
  EXPECT_EQ(read("Peak"), 1);
  EXPECT_EQ(read("Avg"), 0);
  EXPECT_EQ(read("AvgTime"), 5);
  return 0;
}

class ReceiverControls : public formtest::DockedDemodulatorTest {};

TEST_F(ReceiverControls, AgcIfGainAttenuatorVolumeAndMute) { EXPECT_EQ(ovktest::RunChild("agc_and_gain"), 0); }
TEST_F(ReceiverControls, ModeButtons) { EXPECT_EQ(ovktest::RunChild("mode_buttons"), 0); }
TEST_F(ReceiverControls, PowerAndThePluginsDisableFlags) { EXPECT_EQ(ovktest::RunChild("power"), 0); }
TEST_F(ReceiverControls, SpectrumBlocksMoveTheSMeter) { EXPECT_EQ(ovktest::RunChild("smeter"), 0); }
TEST_F(ReceiverControls, AveragingShowsAStepFullyAfterItsTime) { EXPECT_EQ(ovktest::RunChild("averaging"), 0); }
TEST_F(ReceiverControls, TuneToPeak) { EXPECT_EQ(ovktest::RunChild("tune_to_peak"), 0); }
TEST_F(ReceiverControls, SMeterChoicesComeFromTheSettingsAndGoBack) {
  EXPECT_EQ(ovktest::RunChild("smeter_settings"), 0);
}
TEST_F(ReceiverControls, SquelchFieldDragAndDefeat) { EXPECT_EQ(ovktest::RunChild("squelch"), 0); }

}  // namespace
