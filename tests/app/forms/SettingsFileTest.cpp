// The settings file over a whole start and close of the main window: every
// key lands in its control or the receiver, comes back from there at the
// close, and the close itself may be refused; each start in a process of its
// own.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "DockedStart.h"
#include "ExeDir.h"
#include "K7Settings.h"
#include "SettingsAwayFromDefaults.h"
#include "TmyFreqGraph.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TqdAlignEdit.h"
#include "TqdDateTimePanel.h"
#include "TqdSpeedButton.h"
#include "vcl/SysUtils.h"

namespace {

using formtest::ForgetReceiver;
using formtest::RunUntilClosed;
using formtest::Started;

constexpr const char* kSerial = "66666666";

// Every key away from its default, the receiver on and the memory file in
// the program's folder; the file then gets the values that the load rules
// change.
TK7Settings Given() {
  TK7Settings s = settingstest::AwayFromDefaults();
  s.Power = true;
  s.MemoryFile = "mine.k7m";
  return s;
}

void WriteKey(const char* Section, const char* Key, const char* Value) {
  WritePrivateProfileStringA((std::string(Section) + kSerial).c_str(), Key, Value, SETTINGS_FILE);
}

void WriteGiven() {
  WriteSettings(SETTINGS_FILE, kSerial, Given(), false);
  WriteKey("Receiver-", "CalFile", "ovk742.cal");
  WriteKey("Scope-", "RBW", "12");
  WriteKey("Scope-", "Height", "100");
}

TK7Settings ReadBack() { return ReadSettings(SETTINGS_FILE, kSerial, "", ""); }

// The start answers the missing calibration file, the close the missing
// demodulator.
struct Start : Started {
  ~Start() {
    boxes.Answer(IDOK);
    RunUntilClosed(&w(), true);
  }
};

OVK_CHILD(round_trip) {
  WriteGiven();
  const TK7Settings g = Given();
  TK7Settings expect = ReadBack();
  {
    Start start;
    TK7formParts& w = start.w();
    // Receiver.
    EXPECT_EQ(w.K7->GetFreq(), g.Frequency);
    EXPECT_EQ(w.K7->GetAGC(), g.AGC);
    EXPECT_NE(w.K7->GetAtten(), 0);
    EXPECT_EQ(w.K7->GetSquelch(), g.Squelch);
    EXPECT_EQ(w.myIntEdit2->Value(), g.IFGain);
    EXPECT_EQ(w.myIntEdit5->Value(), g.IFGain) << "the field's handler ran";
    EXPECT_TRUE(w.K7->GetAFC() && w.RememberedAFC);
    // Application.
    EXPECT_EQ(w.Vfo[0].Frequency, g.Vfo[0].Frequency);
    EXPECT_EQ(w.Vfo[0].IFShift, g.Vfo[0].Shift);
    EXPECT_EQ(w.Vfo[1].Mode, g.Vfo[1].Mode);
    EXPECT_EQ(w.Vfo[3].Frequency, -1);
    EXPECT_TRUE(w.VFObutton3->Down() && !w.VFObutton1->Down());
    EXPECT_EQ(w.ActiveVFO, &w.Vfo[2]);
    EXPECT_EQ(w.ActiveVFO->Frequency, g.Frequency) << "the active VFO holds the tuned frequency";
    EXPECT_TRUE(w.qdSpeedButton46->Down() && !w.qdSpeedButton45->Down());
    EXPECT_TRUE(w.Stayontop1->Checked());
    EXPECT_TRUE(GetWindowLongA(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(w.Left(), g.Left);
    EXPECT_EQ(w.Top(), g.Top);
    EXPECT_EQ(w.DemodulatorName, g.Demodulator);
    EXPECT_EQ(w.MemoryFileName, rxtest::ExeDir() + "\\mine.k7m");
    EXPECT_EQ(w.myFrequencyEdit2->Value(), g.Step);
    EXPECT_TRUE(w.qdSpeedButton9->Down());
    EXPECT_TRUE(w.qdSpeedButton41->Down() && !w.qdSpeedButton42->Down());
    EXPECT_EQ(w.qdDateTimePanel2->TimeSource(), tsLocal);
    // Scanner.
    EXPECT_EQ(w.ScanSettings.DelayMs, g.DelayMs);
    EXPECT_EQ(w.ScanSettings.ResumeRule, 0);
    EXPECT_EQ(w.ScanSettings.MemGroups, g.MemGroups);
    EXPECT_TRUE(w.ScanSettings.EnableGroups && w.ScanSettings.StopOnFound);
    EXPECT_TRUE(w.qdSpeedButton3->Down() && !w.qdSpeedButton10->Down() && !w.qdSpeedButton21->Down());
    EXPECT_EQ(w.Scanner.Direction(), 0);
    EXPECT_EQ(w.Scanner.ListenDeadline(), -1);
    // Scope.
    EXPECT_TRUE(w.qdSpeedButton60->Down() && !w.qdSpeedButton24->Down());
    EXPECT_EQ(w.ScopeHeight, MIN_SCOPE_HEIGHT);
    EXPECT_EQ(w.myFrequencyEdit3->Value(), g.ScopeStart);
    EXPECT_EQ(w.myFrequencyEdit4->Value(), g.ScopeStop);
    EXPECT_EQ(w.myFreqGraph1->Start(), g.ScopeStart);
    EXPECT_EQ(w.myFreqGraph1->Stop(), g.ScopeStart + (g.ScopeStop - g.ScopeStart) / 15 * 15) << "15 Hz points";
    EXPECT_EQ(w.myFrequencyEdit8->Value(), g.VBW);
    EXPECT_EQ(w.qdAlignEdit2->Tag(), 9);
    EXPECT_EQ(w.qdAlignEdit2->Text(), "8 kHz");
    EXPECT_TRUE(w.qdSpeedButton33->Down());
    for (TqdSpeedButton* b : {w.qdSpeedButton34, w.qdSpeedButton35, w.qdSpeedButton36, w.qdSpeedButton47,
                              w.qdSpeedButton48, w.qdSpeedButton49, w.qdSpeedButton50})
      EXPECT_FALSE(b->Down()) << b->Name();
    EXPECT_EQ(w.myIntEdit4->Value(), g.Period);
    EXPECT_EQ(w.myIntEdit8->Value(), g.SweepGain);
    // S-meter and exclusions.
    EXPECT_TRUE(w.qdSpeedButton18->Down() && w.qdSpeedButton78->Down() && w.qdSpeedButton77->Down());
    EXPECT_EQ(w.myIntEdit7->Value(), g.SMeterAvgTime);
    EXPECT_FALSE(w.ExclusionsEnabled);

    // The user changes some; the close writes what the window shows.
    w.qdSpeedButton45->OnClick(w.qdSpeedButton45);  // MHz
    // VFO 3 keeps the tuning it was left with; VFO 2 tunes.
    const TVfoSettings left{w.K7->GetFreq(), static_cast<int>(w.K7->GetReceiverMode()), w.K7->GetBandwidth(),
                            w.K7->GetIFshift()};
    EXPECT_EQ(left.Frequency, g.Frequency);
    w.VFObutton2->SetDown(true);
    w.VFObutton2->OnClick(w.VFObutton2);
    EXPECT_EQ(w.K7->GetFreq(), g.Vfo[1].Frequency);
    w.ScanSettings.ResumeRule = 3;
    w.qdSpeedButton21->SetDown(true);  // Range
    w.qdSpeedButton60->SetDown(false);
    w.qdSpeedButton24->SetDown(true);
    w.ExclusionsEnabled = true;
    w.myIntEdit8->SetValue(60);

    expect.MHz = true;
    expect.ActiveVfo = 2;
    expect.Vfo[2] = left;
    expect.Vfo[1] = {w.K7->GetFreq(), static_cast<int>(w.K7->GetReceiverMode()), w.K7->GetBandwidth(),
                     w.K7->GetIFshift()};
    expect.Frequency = g.Vfo[1].Frequency;
    expect.MemoryFile = w.MemoryFileName;
    expect.ResumeRule = 1;  // only "not 0" is kept
    expect.ScanKind = 1;
    expect.ScopeVisible = 1;
    expect.ExclusionsEnabled = true;
    expect.SweepGain = 60;
    expect.AFC = w.K7->GetAFC();
    // The VFO's recall gave the receiver its mode; nothing gave a volume.
    expect.Mode = static_cast<int>(w.K7->GetReceiverMode());
  }
  const TK7Settings saved = ReadBack();
  EXPECT_EQ(saved.CalFile, "ovk751.cal");
  EXPECT_EQ(saved.RBW, 9);
  EXPECT_EQ(saved.ScopeHeight, MIN_SCOPE_HEIGHT);
  EXPECT_EQ(saved.Vfo[1], expect.Vfo[1]);
  EXPECT_EQ(saved.Vfo[2], expect.Vfo[2]);
  EXPECT_EQ(saved.Demodulator, g.Demodulator);
  EXPECT_EQ(saved.MemoryFile, expect.MemoryFile);
  EXPECT_TRUE(saved == expect) << "a key did not come back as the window showed it";
  const std::string receiver = std::string("Receiver-") + kSerial;
  EXPECT_EQ(GetPrivateProfileIntA(receiver.c_str(), "Mode", -1, SETTINGS_FILE), expect.Vfo[1].Mode);
  return 0;
}

// A calibration file that cannot be loaded: the start warns, and the close
// keeps the name the user gave (the file may only be missing for a while).
OVK_CHILD(cal_file_kept) {
  const std::string name = arg;
  WriteKey("Receiver-", "CalFile", name.c_str());
  {
    Start start;
    EXPECT_TRUE(start.w().K7->CalibrationFile().empty()) << "the receiver drops what it cannot load";
  }
  char back[MAX_PATH] = {};
  GetPrivateProfileStringA((std::string("Receiver-") + kSerial).c_str(), "CalFile", "", back, sizeof back,
                           SETTINGS_FILE);
  EXPECT_EQ(std::string(back), name);
  // The next start (of any test on this receiver) finds no name it cannot load.
  WriteKey("Receiver-", "CalFile", nullptr);
  return 0;
}

// A window saved on a monitor that is gone opens inside the one there is.
OVK_CHILD(off_screen) {
  WriteKey("Application-", "Left", "5000");
  WriteKey("Application-", "Top", "-3000");
  Start start;
  TK7formParts& w = start.w();
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(w.Top(), work.top);
  EXPECT_EQ(w.Left() + w.Width(), work.right);
  return 0;
}

// Closed while minimised (or maximised), the window saves the place it
// comes back to, not the one Windows parks it at.
OVK_CHILD(minimised_close) {
  {
    Start start;
    TK7formParts& w = start.w();
    w.SetBounds(140, 90, w.Width(), w.Height());
    ShowWindow(w.Handle(), arg == "max" ? SW_MAXIMIZE : SW_MINIMIZE);
    EXPECT_TRUE(arg == "max" ? IsZoomed(w.Handle()) : IsIconic(w.Handle()));
  }
  const TK7Settings saved = ReadBack();
  EXPECT_EQ(saved.Left, 140);
  EXPECT_EQ(saved.Top, 90);
  return 0;
}

// A fresh installation (no settings): the VFO takes the mode and bandwidth
// the demodulator gave the receiver at its start instead of pushing CW and
// 0 Hz into both, and the close saves them.
OVK_CHILD(fresh_vfo) {
  {
    Started start;
    TK7formParts& w = start.w();
    const int64_t f = w.K7->GetFreq();
    // What a demodulator tells the receiver when it starts.
    w.K7->SetReceiverMode(1);
    w.K7->SetBandwidth(6000);
    start.boxes.Answer(IDOK);  // none in the plug-in folder
    formtest::RunPendingStart(w);
    EXPECT_EQ(w.K7->GetReceiverMode(), 1);
    EXPECT_EQ(w.K7->GetBandwidth(), 6000);
    EXPECT_EQ(w.K7->GetFreq(), f);
    EXPECT_EQ(w.ActiveVFO->Mode, 1);
    EXPECT_EQ(w.ActiveVFO->Bandwidth, 6000);
    RunUntilClosed(&w, true);
  }
  const TK7Settings saved = ReadBack();
  EXPECT_EQ(saved.Vfo[0].Mode, 1);
  EXPECT_EQ(saved.Vfo[0].Bandwidth, 6000);
  return 0;
}

// The close is refused while a plug-in holds "Exit" ("disabled"), and while a
// scan runs, which stops first and lets the close come back ("scan").
OVK_CHILD(close_query) {
  const bool scan = arg == "scan";
  const hosttest::FakePlug demod = formtest::Plug("demod.qlx");
  Started start;
  TK7formParts& w = start.w();
  formtest::RunPendingStart(w);
  if (scan) {
    // A search scan tests 7.2 MHz; the receiver was moved 5 kHz above it.
    w.myFrequencyEdit2->SetValue(5000);
    w.K7->SetFreq(7195000);
    w.qdSpeedButton10->SetDown(true);
    w.qdSpeedButton20->SetDown(true);
    w.qdSpeedButton20->OnClick(w.qdSpeedButton20);
    EXPECT_EQ(w.Scanner.State(), ScanState::Scanning);
    w.K7->SetFreq(7205000);
    w.Close();
    EXPECT_EQ(w.Scanner.State(), ScanState::Off) << "stopped first";
    EXPECT_EQ(w.K7->GetFreq(), 7200000);
    EXPECT_NE(w.K7->RadioHandle(), 0) << "refused this time";
    RunUntilClosed(&w, false);
    EXPECT_EQ(w.K7->RadioHandle(), 0) << "the posted close came back";
    EXPECT_EQ(ReadBack().Frequency, 7200000);
    return 0;
  }
  EXPECT_EQ(demod.Send(QLX_CMD_SET_DISABLED, 0x2), 0);
  EXPECT_FALSE(w.Exit1->Enabled());
  w.Close();
  EXPECT_NE(w.K7->RadioHandle(), 0);
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(demod.Send(QLX_CMD_SET_DISABLED, 0), 0);
  w.Close();
  EXPECT_EQ(w.K7->RadioHandle(), 0);
  RunUntilClosed(&w, false);
  return 0;
}

// A settings file that cannot be written: the close tries again a few times,
// then completes without it.
OVK_CHILD(save_refused) {
  {
    Start start;
    TK7formParts& w = start.w();
    w.myFrequencyEdit1->SetValue(7300000);
    RandSeed = 1;
  }
  // Each pause before another try draws one random length: the draws since
  // the close began count the pauses.
  const unsigned afterClose = RandSeed;
  RandSeed = 1;
  for (int pause = 0; pause < 4; ++pause) Random(2000);
  EXPECT_EQ(afterClose, RandSeed) << "four pauses between five tries, then the close went on";
  return 0;
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { ForgetReceiver(kSerial); }
  void TearDown() override { ForgetReceiver(kSerial); }
};

TEST_F(SettingsFile, EveryKeyGoesIntoTheWindowAndComesBackAtTheClose) { EXPECT_EQ(ovktest::RunChild("round_trip"), 0); }

TEST_F(SettingsFile, AnUnreadableCalibrationFileKeepsItsName) {
  for (const char* name : {"CON", "C:\\windows", "missing.cal"})
    EXPECT_EQ(ovktest::RunChild("cal_file_kept", name), 0) << name;
}

TEST_F(SettingsFile, AWindowOffTheMonitorsMovesOntoOne) { EXPECT_EQ(ovktest::RunChild("off_screen"), 0); }

TEST_F(SettingsFile, AMinimisedOrMaximisedWindowSavesItsRestoredPlace) {
  EXPECT_EQ(ovktest::RunChild("minimised_close", "min"), 0);
  EXPECT_EQ(ovktest::RunChild("minimised_close", "max"), 0);
}

TEST_F(SettingsFile, AFreshStartTakesTheReceiversModeAndBandwidth) { EXPECT_EQ(ovktest::RunChild("fresh_vfo"), 0); }

TEST_F(SettingsFile, ASettingsFileThatCannotBeWrittenDoesNotStopTheClose) {
  WriteKey("Receiver-", "Freq", "5000000");
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string file = std::string(windows) + "\\" + SETTINGS_FILE;
  // Another program holds the file for the whole close.
  HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const int result = ovktest::RunChild("save_refused");
  CloseHandle(held);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBack().Frequency, 5000000) << "the file is as it was";
}

TEST_F(SettingsFile, TheCloseWaitsForAPluginAndForTheScanToStop) {
  hosttest::PluginFolder folder;
  folder.Add("demod.qlx", "name=K751 Demodulator\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  hosttest::PluginPathVariable path(folder.path());
  EXPECT_EQ(ovktest::RunChild("close_query", "disabled"), 0) << "a plug-in holds Exit";
  EXPECT_EQ(ovktest::RunChild("close_query", "scan"), 0) << "a scan runs";
}

}  // namespace
