// The main window started with "/msm" as the slave of a master program: the
// announcement, the link, the master's commands and state blocks, recording,
// remote tuning and the master check; each start in a process of its own on
// the simulated receiver, with the test plug-in docked as the demodulator and
// the fake master on the child's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "ChildProcess.h"
#include "DockedStart.h"
#include "FakeMaster.h"
#include "MemoryForm.h"
#include "RecallForm.h"
#include "TmyFrequencyEdit.h"
#include "TmyLabel.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "vcl/Application.h"
#include "vcl/Screen.h"
#include "vcltest/TimerTesting.h"

// A child cannot ASSERT: it ends with a failure code instead.
#define OR_END(cond)            \
  do {                          \
    EXPECT_TRUE(cond) << #cond; \
    if (!(cond)) return 1;      \
  } while (0)

namespace {

using formtest::FakeMaster;
using formtest::ForgetReceiver;
using formtest::Plug;
using formtest::RunPendingStart;
using formtest::RunUntilClosed;
using formtest::Started;

constexpr const char* kDemod = "K751 Demodulator";
constexpr const char* kSerial = "66666666";
constexpr int kAM = 1;

// The slave started with its demodulator docked; the master window exists
// before the start, so it hears the announcement.
struct Slave {
  Slave() : demod(Plug("demod.qlx")) {
    EXPECT_EQ(start.StartFailure(), 0);
    RunPendingStart(w());
    Application->CreateForm(RecallForm);
    Application->CreateForm(MemoryForm);
    // A slave's announcement reaches the master.
    ovktest::PumpUntil([&] { return !w().Slave.IsSlave() || !master.Announced().empty(); });
  }
  ~Slave() {
    if (IsWindow(w().Handle()) && w().K7->RadioHandle() != 0) RunUntilClosed(&w(), true);
  }
  TK7formParts& w() { return start.w(); }
  HWND h() { return w().Handle(); }
  // Links the master and lets the slave's answers arrive.
  void Link(FakeMaster& By, int Top) {
    const size_t serials = By.Of(WM_COPYDATA, kMsmSerial).size();
    By.Link(h(), Top);
    ovktest::PumpUntil([&] { return By.Of(WM_COPYDATA, kMsmSerial).size() > serials; });
  }
  // Linked, with the receiver in AM at 7 MHz: the remote tunings' start.
  TmyK758& LinkedInAM() {
    Link(master, 100);
    TmyK758& k = *w().K7;
    k.SetReceiverMode(kAM);
    k.SetFreq(7000000);
    return k;
  }
  void Pump() { ovktest::PumpFor(100); }
  int Statuses(WPARAM Status) {
    int n = 0;
    for (const auto& e : master.Of(WM_MSM_STATUS)) n += e.W == Status;
    return n;
  }
  hosttest::FakePlug demod;
  FakeMaster master;
  Started start;
};

TMemoryRecord* Channel(int Number, int64_t F, const char* Callsign) {
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = F;
  m->Mode = kAM;
  m->Squelch = -90;
  std::strncpy(m->Callsign, Callsign, sizeof m->Callsign - 1);
  return m;
}

// The plug-in's notifications whose log line holds Part (code, value, size, data).
int Told(const hosttest::FakePlug& Plug, const std::string& Part) {
  int n = 0;
  for (const std::string& l : Plug.Lines("notify ")) n += l.find(Part) != std::string::npos;
  return n;
}

// The start announces the window and leaves it off the screen, framed for
// the master; the link places it and tells the master what it tunes.
OVK_CHILD(announce_and_link) {
  Slave s;
  TK7formParts& w = s.w();
  EXPECT_TRUE(w.Slave.IsSlave());
  EXPECT_EQ(w.BorderStyle(), bsNone);
  EXPECT_EQ(w.Left(), 30000);
  EXPECT_EQ(w.Top(), 30000);
  EXPECT_EQ(w.ClientHeight(), w.qdPanel1->Height());
  EXPECT_EQ(w.Exit1->Caption(), "Close this receiver");
  EXPECT_FALSE(w.Stayontop1->Visible());
  EXPECT_FALSE(w.QLX->Visible());
  EXPECT_FALSE(w.qdSpeedButton24->Visible());
  EXPECT_EQ(w.qdSpeedButton60->Left(), 6);
  EXPECT_EQ(w.qdSpeedButton60->Width(), w.qdPanel17->Width() - 12);
  EXPECT_TRUE(w.MSMTimer->Enabled());
  EXPECT_TRUE(w.K7->GetMute());
  EXPECT_NE(w.Slave.Announcement(), 0u);
  OR_END(s.master.Announced().size() == 1u);
  EXPECT_EQ(s.master.Announced()[0], s.h());

  // A memory on the tuned frequency names it.
  w.Memories.Add(Channel(1, w.K7->GetFreq(), "SLAVE"));
  const int storeHeight = MemoryForm->ClientHeight();
  s.master.Clear();
  w.Show();
  s.Link(s.master, 100);
  EXPECT_EQ(w.Slave.Master(), s.master.Handle());
  EXPECT_FALSE(w.Visible());
  EXPECT_TRUE(w.K7->GetMute());
  EXPECT_TRUE(w.qdSpeedButton44->Visible());
  const auto serial = s.master.Of(WM_COPYDATA, kMsmSerial);
  OR_END(serial.size() == 1u);
  EXPECT_EQ(serial[0].Bytes, std::string(kSerial) + '\0');
  EXPECT_EQ(serial[0].W, reinterpret_cast<WPARAM>(s.h()));
  const auto label = s.master.Of(WM_COPYDATA, kMsmLabel);
  OR_END(label.size() == 1u);
  EXPECT_EQ(label[0].Bytes, std::string("SLAVE") + '\0');
  const auto freq = s.master.Of(WM_MSM_FREQUENCY);
  OR_END(freq.size() == 2u);
  EXPECT_EQ(freq[0].W, static_cast<WPARAM>(w.K7->GetFreq()));
  EXPECT_EQ(freq[0].L, static_cast<LPARAM>(w.K7->GetReceiverMode()));
  EXPECT_EQ(w.Top(), 100);
  EXPECT_EQ(w.Left(), (Screen->Width() - w.Width()) / 2);
  EXPECT_EQ(s.Statuses(kMsmReceiverOff), 0) << "the receiver is on";
  EXPECT_EQ(MemoryForm->ClientHeight(), storeHeight + 12);
  EXPECT_TRUE(MemoryForm->Find<TControl>("myIntEdit5")->Visible());
  EXPECT_TRUE(RecallForm->Headers[TRecallForm::colPriority]->Visible());

  // Another master, with the receiver off: the status says so, after the
  // serial and the label; the Store dialog does not grow again.
  FakeMaster other;
  w.K7->SetPower(0);
  s.Pump();
  s.Link(other, 40);
  EXPECT_EQ(w.Slave.Master(), other.Handle());
  EXPECT_EQ(w.Top(), 40);
  OR_END(!other.Log().empty());
  EXPECT_EQ(other.Log().front().Type, kMsmSerial);
  const auto status = other.Of(WM_MSM_STATUS);
  OR_END(status.size() == 1u);
  EXPECT_EQ(status[0].W, kMsmReceiverOff);
  EXPECT_EQ(MemoryForm->ClientHeight(), storeHeight + 12);
  w.K7->SetPower(1);
  return 0;
}

// Activation brings the slave in front with its sound; deactivation mutes it
// and nothing unmutes it then. The master can disable it and close it.
OVK_CHILD(activate_and_close) {
  Slave s;
  TK7formParts& w = s.w();
  s.Link(s.master, 100);
  s.demod.ClearLog();
  s.master.Send(s.h(), WM_MSM_ACTIVATE, 1);
  EXPECT_TRUE(w.Visible() && IsWindowVisible(s.h()));
  EXPECT_EQ(w.Top(), 100);
  // The foreground is the whole desktop's: a test running beside this one may
  // have taken it since, but no other window of this process has.
  DWORD front = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &front);
  EXPECT_TRUE(GetForegroundWindow() == s.h() || front != GetCurrentProcessId());
  EXPECT_EQ(GetActiveWindow(), s.h());
  EXPECT_EQ(GetFocus(), w.qdKnob1->Handle());
  EXPECT_TRUE(w.QLX->Visible());
  EXPECT_EQ(Told(s.demod, " 4002 "), 1);
  EXPECT_FALSE(w.K7->GetMute());

  s.master.Send(s.h(), WM_MSM_ACTIVATE, 0);
  EXPECT_TRUE(w.K7->GetMute());
  EXPECT_FALSE(w.QLX->Visible());
  EXPECT_TRUE(w.Visible()) << "the next active slave comes in front";
  w.K7->SetMute(0);
  EXPECT_TRUE(w.K7->GetMute()) << "an inactive slave stays silent";

  s.master.Send(s.h(), WM_MSM_ENABLE, 1);
  EXPECT_FALSE(IsWindowEnabled(s.h()));
  s.master.Send(s.h(), WM_MSM_ENABLE, 0);
  EXPECT_TRUE(IsWindowEnabled(s.h()));
  const int64_t f = w.K7->GetFreq();
  s.master.Clear();
  s.master.Send(s.h(), WM_MSM_NOTHING, 1, 1);
  s.Pump();
  EXPECT_TRUE(s.master.Log().empty());
  EXPECT_EQ(w.K7->GetFreq(), f);

  // The class library's size check no longer sees the window's moves.
  int checks = 0;
  w.OnCanResize = TCanResizeEvent([&](TObject*, int&, int&, bool& Resize) {
    ++checks;
    Resize = false;
  });
  w.SetBounds(10, 20, w.Width() + 10, w.Height() - 10);
  RECT r{};
  GetWindowRect(s.h(), &r);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, w.Width());
  EXPECT_EQ(r.bottom - r.top, w.Height());

  s.master.Post(s.h(), WM_MSM_CLOSE);
  s.master.Clear();
  RunUntilClosed(&w, false);
  EXPECT_FALSE(w.MSMTimer->Enabled());
  EXPECT_EQ(w.K7->RadioHandle(), 0);
  ovktest::PumpUntil([&] { return !s.master.Of(WM_MSM_CLOSE).empty(); });
  EXPECT_EQ(s.master.Of(WM_MSM_CLOSE).size(), 1u);
  return 0;
}

// The state block: what it keeps and what it sets, and the answer to a query.
OVK_CHILD(state_blocks) {
  Slave s;
  TK7formParts& w = s.w();
  s.Link(s.master, 100);
  TmyK758& k = *w.K7;
  k.SetReceiverMode(kAM);
  k.SetSquelch(-100);
  k.SetAGC(2);
  k.SetAtten(0);
  k.SetIFshift(100);
  k.SetBandwidth(6000);
  k.SetSquelchDefeat(false);
  k.SetIfGainDB(10);

  // Every field kept: only the frequency moves.
  TMSMStateBlock b = FakeMaster::KeepAll(7100000);
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmStateBlock, b), 1);
  EXPECT_EQ(k.GetFreq(), 7100000);
  EXPECT_EQ(k.GetReceiverMode(), kAM);
  EXPECT_EQ(k.GetSquelch(), -100);
  EXPECT_EQ(k.GetAGC(), 2);
  EXPECT_EQ(k.GetIFshift(), 100);
  EXPECT_EQ(k.GetBandwidth(), 6000);
  EXPECT_EQ(k.IfGainDB(), 10);

  // Each keep marker alone: its value stays while the others are taken.
  auto baseline = [&] {
    k.SetReceiverMode(kAM);
    k.SetBandwidth(6000);
    k.SetIfGainDB(10);
    k.SetAtten(0);
    k.SetAGC(2);
    k.SetIFshift(100);
    k.SetSAGC(0);
    k.SetSquelchDefeat(false);
  };
  auto full = [] {
    TMSMStateBlock f = FakeMaster::KeepAll(7150000);
    f.Mode = 4;
    f.Bandwidth = 2400;
    f.IfGainDB = 20;
    f.Atten = 1;
    f.AGC = 0;
    f.IFShift = -200;
    f.SAGC = 1;
    f.SquelchDefeat = 1;
    return f;
  };
  const struct {
    const char* Name;
    int32_t TMSMStateBlock::*Field;
    int32_t Keep;
    std::function<int()> Read;
    int Before, After;
  } markers[] = {
      {"mode", &TMSMStateBlock::Mode, kMsmKeep, [&] { return int(k.GetReceiverMode()); }, kAM, 4},
      {"bandwidth", &TMSMStateBlock::Bandwidth, kMsmKeep, [&] { return k.GetBandwidth(); }, 6000, 2400},
      {"IF gain", &TMSMStateBlock::IfGainDB, kMsmKeep, [&] { return k.IfGainDB(); }, 10, 20},
      {"attenuator", &TMSMStateBlock::Atten, kMsmKeep, [&] { return int(k.GetAtten() != 0); }, 0, 1},
      {"AGC", &TMSMStateBlock::AGC, kMsmKeep, [&] { return k.GetAGC(); }, 2, 0},
      {"IF shift", &TMSMStateBlock::IFShift, kMsmKeep, [&] { return k.GetIFshift(); }, 100, -200},
      {"SAGC", &TMSMStateBlock::SAGC, kMsmKeepFlag, [&] { return k.GetSAGC(); }, 0, 1},
      {"defeat", &TMSMStateBlock::SquelchDefeat, kMsmKeepFlag, [&] { return int(k.GetSquelchDefeat()); }, 0, 1},
  };
  for (const auto& m : markers) {
    for (bool keep : {true, false}) {
      baseline();
      TMSMStateBlock f = full();
      if (keep) f.*m.Field = m.Keep;
      s.master.SendBlock(s.h(), kMsmStateBlock, f);
      EXPECT_EQ(m.Read(), keep ? m.Before : m.After) << m.Name << (keep ? " kept" : " taken");
    }
  }

  // Squelch values that keep: at or above 0, and what is no number (M2); a
  // mode outside the receiver's numbers keeps too.
  const struct {
    double Squelch;
    int32_t Mode;
    int SquelchAfter;
    int ModeAfter;
  } squelches[] = {
      {0.0, kMsmKeep, -100, kAM},
      {5.5, 15, -100, kAM},
      {std::numeric_limits<double>::quiet_NaN(), -1, -100, kAM},
      {-std::numeric_limits<double>::infinity(), 0x7FFFFFFF, -100, kAM},
      {-80.9, 5, -80, 5},
  };
  for (const auto& c : squelches) {
    b = FakeMaster::KeepAll(7100000);
    b.Squelch = c.Squelch;
    b.Mode = c.Mode;
    k.SetSquelch(-100);
    k.SetReceiverMode(kAM);
    s.master.SendBlock(s.h(), kMsmStateBlock, b);
    EXPECT_EQ(k.GetSquelch(), c.SquelchAfter) << c.Squelch;
    EXPECT_EQ(k.GetReceiverMode(), c.ModeAfter) << c.Mode;
  }

  // Values beyond the controls' ranges are clamped to them; a bandwidth of
  // 0 or below is none, and the squelch's hundredths for the master fit
  // their word.
  const struct {
    const char* Name;
    std::function<void(TMSMStateBlock&)> Set;
    std::function<int()> Read;
    int After;
  } clamps[] = {
      {"squelch -3e7", [](TMSMStateBlock& Given) { Given.Squelch = -3e7; }, [&] { return k.GetSquelch(); }, -140},
      {"squelch -1e300", [](TMSMStateBlock& Given) { Given.Squelch = -1e300; }, [&] { return k.GetSquelch(); }, -140},
      {"squelch -5", [](TMSMStateBlock& Given) { Given.Squelch = -5; }, [&] { return k.GetSquelch(); }, -20},
      {"AGC 12345", [](TMSMStateBlock& Given) { Given.AGC = 12345; }, [&] { return k.GetAGC(); }, 3},
      {"AGC -7", [](TMSMStateBlock& Given) { Given.AGC = -7; }, [&] { return k.GetAGC(); }, 0},
      {"IF gain 500", [](TMSMStateBlock& Given) { Given.IfGainDB = 500; }, [&] { return k.IfGainDB(); }, 120},
      {"IF gain -9", [](TMSMStateBlock& Given) { Given.IfGainDB = -9; }, [&] { return k.IfGainDB(); }, 0},
      {"attenuator 5", [](TMSMStateBlock& Given) { Given.Atten = 5; }, [&] { return int(k.GetAtten() != 0); }, 1},
      {"IF shift INT_MAX", [](TMSMStateBlock& Given) { Given.IFShift = INT32_MAX; }, [&] { return k.GetIFshift(); },
       3000},
      {"IF shift -99999", [](TMSMStateBlock& Given) { Given.IFShift = -99999; }, [&] { return k.GetIFshift(); }, -3000},
      {"bandwidth 99999", [](TMSMStateBlock& Given) { Given.Bandwidth = 99999; }, [&] { return k.GetBandwidth(); },
       15000},
      {"bandwidth -1000", [](TMSMStateBlock& Given) { Given.Bandwidth = -1000; }, [&] { return k.GetBandwidth(); },
       6000},
      {"bandwidth 0", [](TMSMStateBlock& Given) { Given.Bandwidth = 0; }, [&] { return k.GetBandwidth(); }, 6000},
      {"SAGC 99", [](TMSMStateBlock& Given) { Given.SAGC = 99; }, [&] { return k.GetSAGC(); }, 3},
      {"SAGC -7", [](TMSMStateBlock& Given) { Given.SAGC = -7; }, [&] { return k.GetSAGC(); }, 0},
  };
  for (const auto& c : clamps) {
    baseline();
    k.SetSquelch(-100);
    b = FakeMaster::KeepAll(7100000);
    c.Set(b);
    s.master.Clear();
    s.master.SendBlock(s.h(), kMsmStateBlock, b);
    EXPECT_EQ(c.Read(), c.After) << c.Name;
  }
  k.SetSquelch(-100);
  b = FakeMaster::KeepAll(7100000);
  b.Squelch = -3e7;
  s.master.Clear();
  s.master.SendBlock(s.h(), kMsmStateBlock, b);
  OR_END(ovktest::PumpUntil([&] { return !s.master.Of(WM_MSM_LEVEL).empty(); }));
  EXPECT_EQ(static_cast<int32_t>(s.master.Of(WM_MSM_LEVEL).back().L), -14000);

  // A full block sets everything, the demodulator data reaching the plug-in.
  b = FakeMaster::KeepAll(7200000);
  b.Mode = 4;
  b.Bandwidth = 2400;
  b.IfGainDB = 20;
  b.Atten = 1;
  b.AGC = 0;
  b.IFShift = -200;
  b.Squelch = -110;
  b.SAGC = 1;
  b.DemodValue = 7;
  b.DemodSize = 4;
  std::memcpy(b.DemodData, "\x01\x02\xfe\xff", 4);
  b.SquelchDefeat = 1;
  s.demod.ClearLog();
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmStateBlock, b), 1);
  EXPECT_EQ(k.GetFreq(), 7200000);
  EXPECT_EQ(k.GetReceiverMode(), 4);
  EXPECT_EQ(k.GetBandwidth(), 2400);
  EXPECT_EQ(k.IfGainDB(), 20);
  EXPECT_NE(k.GetAtten(), 0) << "on (the library says -1)";
  EXPECT_EQ(k.GetAGC(), 0);
  EXPECT_EQ(k.GetIFshift(), -200);
  EXPECT_EQ(k.GetSquelch(), -110);
  EXPECT_EQ(k.GetSAGC(), 1);
  EXPECT_TRUE(k.GetSquelchDefeat());
  EXPECT_EQ(Told(s.demod, " e06 7 4 0102feff "), 1) << s.demod.Log();

  // F9: a short block and a missing one are answered and change nothing; a
  // size beyond the block's data is taken as the whole data.
  b = FakeMaster::KeepAll(7300000);
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmStateBlock, &b, sizeof b - 1), 1);
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmStateBlock, nullptr, sizeof b), 1);
  EXPECT_EQ(k.GetFreq(), 7200000);
  b.DemodValue = 9;
  b.DemodSize = 5000;
  s.master.SendBlock(s.h(), kMsmStateBlock, b);
  EXPECT_EQ(k.GetFreq(), 7300000);
  EXPECT_EQ(k.DemodDataSize(), kMsmDemodDataCapacity);

  // A block of another type is not the slave link's: passed on, not taken.
  b = FakeMaster::KeepAll(7400000);
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmLabel, b), 0);
  EXPECT_EQ(k.GetFreq(), 7300000);

  // The query's answer goes to the window that asked, not to the master.
  FakeMaster asker;
  s.master.Clear();
  s.master.Send(s.h(), WM_MSM_QUERY, reinterpret_cast<WPARAM>(asker.Handle()));
  EXPECT_TRUE(s.master.Of(WM_COPYDATA, kMsmStateBlock).empty());
  TMSMStateBlock a{};
  OR_END(asker.LastBlock(a));
  EXPECT_EQ(asker.Of(WM_COPYDATA, kMsmStateBlock)[0].W, reinterpret_cast<WPARAM>(s.h()));
  const TMSMStateBlock zero{};
  EXPECT_EQ(std::memcmp(&a, &zero, offsetof(TMSMStateBlock, Frequency)), 0) << "the recording part";
  EXPECT_EQ(a.Frequency, 7300000);
  EXPECT_EQ(a.Mode, 4);
  EXPECT_EQ(a.Bandwidth, 2400);
  EXPECT_EQ(a.IfGainDB, 20);
  EXPECT_EQ(a.Atten, k.GetAtten());
  EXPECT_EQ(a.AGC, 0);
  EXPECT_EQ(a.IFShift, -200);
  EXPECT_EQ(a.Squelch, -110.0);
  EXPECT_EQ(a.SAGC, 1);
  EXPECT_EQ(a.DemodValue, 9);
  EXPECT_EQ(a.DemodSize, kMsmDemodDataCapacity);
  EXPECT_EQ(a.SquelchDefeat, 1);
  return 0;
}

// The master's recording commands, and the demodulator's reports of its
// recording; the plug-in answers each command with a stop report.
OVK_CHILD(recording) {
  Slave s;
  TK7formParts& w = s.w();
  s.Link(s.master, 100);
  s.demod.Send(QLX_CMD_RECORDING, static_cast<uint32_t>(QLX_RECORDING_AUDIO));
  s.Pump();
  EXPECT_EQ(s.Statuses(kMsmRecording), 1);

  for (int request : {1, 0}) {
    TMSMStateBlock b = FakeMaster::KeepAll(w.K7->GetFreq());
    std::strcpy(b.Recording.Path, "C:\\rec\\one.wav");
    b.Recording.WriteMode = 2;
    b.RecordingRequest = request;
    s.demod.ClearLog();
    s.master.Clear();
    EXPECT_EQ(s.master.SendBlock(s.h(), kMsmRecordBlock, b), 1);
    s.Pump();
    const std::string value = request ? " 0 " : " 3 ";
    EXPECT_EQ(Told(s.demod, " e08" + value + "1040 'C:\\rec\\one.wav' 2 "), 1) << s.demod.Log();
    EXPECT_FALSE(w.Slave.RecordingByMaster());
    EXPECT_EQ(s.Statuses(kMsmIdle), 0) << "the stop report came during the command";
    // Recording again for the next round.
    s.demod.Send(QLX_CMD_RECORDING, static_cast<uint32_t>(QLX_RECORDING_IF));
  }
  s.master.Clear();
  s.demod.Send(QLX_CMD_RECORDING, static_cast<uint32_t>(QLX_RECORDING_OFF));
  s.Pump();
  EXPECT_EQ(s.Statuses(kMsmIdle), 1) << "a later stop report";

  s.demod.ClearLog();
  EXPECT_EQ(s.master.Send(s.h(), WM_MSM_STOP_RECORDING), 1);
  EXPECT_EQ(Told(s.demod, " e08 -1 0 "), 1) << s.demod.Log();
  return 0;
}

// Remote tuning: queued commands of one kind act once; another kind waits.
OVK_CHILD(remote_tuning) {
  Slave s;
  TK7formParts& w = s.w();
  TmyK758& k = s.LinkedInAM();
  s.Pump();
  auto knobStep = [&](int64_t f, bool up) { return tuning::KnobStep(kAM, f, up, 0); };
  const int64_t three = knobStep(knobStep(knobStep(7000000, true), true), true);

  s.master.Clear();
  const double angle = w.qdKnob1->Angle();
  for (int i = 0; i < 3; ++i) s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  s.Pump();
  EXPECT_EQ(k.GetFreq(), three);
  EXPECT_EQ(s.master.Of(WM_MSM_FREQUENCY).size(), 2u) << "one retune";
  const double moved = w.qdKnob1->Angle() - angle;
  w.qdKnob1->Step(true, 0, false);
  EXPECT_DOUBLE_EQ(moved, w.qdKnob1->Angle() - angle - moved) << "one visible detent";
  EXPECT_NE(moved, 0.0);

  // A volume command between knob commands: each kind acts once, with the
  // sum of its counts.
  k.SetReceiverVolume(10);
  k.SetFreq(7000000);
  s.Pump();
  s.master.Clear();
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneVolume, 2);
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, static_cast<LPARAM>(-1));
  s.Pump();
  EXPECT_EQ(k.GetReceiverVolume(), 12);
  EXPECT_EQ(k.GetFreq(), knobStep(7000000, true));
  EXPECT_EQ(s.master.Of(WM_MSM_FREQUENCY).size(), 2u) << "one retune";

  // Steps of the step size.
  k.SetFreq(7000000);
  const int64_t step = w.myFrequencyEdit2->Value();
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneStep, static_cast<LPARAM>(-3));
  s.Pump();
  EXPECT_EQ(k.GetFreq(), 7000000 - 3 * step);

  // Volume at both ends.
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneVolume, 100);
  s.Pump();
  EXPECT_EQ(k.GetReceiverVolume(), 31);
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneVolume, static_cast<LPARAM>(-100));
  s.Pump();
  EXPECT_EQ(k.GetReceiverVolume(), 0);

  // A huge count ends at the range's edge at once (M3): one message, a few
  // ms even on a loaded machine, where stepping the count would take
  // minutes.
  const DWORD begun = GetTickCount();
  s.master.Send(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 2000000000);
  EXPECT_LT(GetTickCount() - begun, 2000u);
  EXPECT_EQ(k.GetFreq(), k.K7Facilities().MaxFrequency);
  return 0;
}

// No master in 60 ticks: the slave closes itself. A master that vanishes
// after the link: the slave leaves slave mode and closes.
OVK_CHILD(master_timer) {
  Slave s;
  TK7formParts& w = s.w();
  MSG m;
  if (arg == "unlinked") {
    for (int i = 0; i < 59; ++i) vcltest::FireTimer(*w.MSMTimer);
    EXPECT_FALSE(PeekMessageA(&m, s.h(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    EXPECT_TRUE(w.MSMTimer->Enabled());
    vcltest::FireTimer(*w.MSMTimer);
    EXPECT_TRUE(PeekMessageA(&m, s.h(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    EXPECT_FALSE(w.MSMTimer->Enabled());
    RunUntilClosed(&w, false);
    EXPECT_EQ(w.K7->RadioHandle(), 0);
    return 0;
  }
  s.Link(s.master, 100);
  vcltest::FireTimer(*w.MSMTimer);
  EXPECT_NE(w.K7->RadioHandle(), 0) << "the master is there";
  s.master.Vanish();
  // The close runs, and when it does the slave has no master left to post
  // its goodbye or a report to.
  int closes = 0;
  const TCloseEvent close = w.OnClose;
  w.OnClose = TCloseEvent([&](TObject* Sender, TCloseAction& Action) {
    ++closes;
    EXPECT_TRUE(!w.Slave.IsSlave() && w.Slave.Master() == nullptr) << "a post would go to the vanished window";
    close(Sender, Action);
  });
  vcltest::FireTimer(*w.MSMTimer);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(w.K7->RadioHandle(), 0) << "closed";
  RunUntilClosed(&w, false);
  return 0;
}

// A master's AGC beyond the choices reaches neither the receiver nor the
// settings written at the close.
OVK_CHILD(block_then_close) {
  {
    Slave s;
    s.Link(s.master, 100);
    TMSMStateBlock b = FakeMaster::KeepAll(7100000);
    b.AGC = 0x7F7F7F7F;
    b.IfGainDB = 1000;
    s.master.SendBlock(s.h(), kMsmStateBlock, b);
    EXPECT_EQ(s.w().K7->GetAGC(), 3);
  }
  const std::string receiver = std::string("Receiver-") + kSerial;
  EXPECT_EQ(GetPrivateProfileIntA(receiver.c_str(), "AGC", -1, "ovk751.ini"), 3);
  EXPECT_LE(GetPrivateProfileIntA(receiver.c_str(), "IFGain", -1, "ovk751.ini"), 120);
  return 0;
}

// An instance started without "/msm" is nobody's slave: another program's
// link leaves it shown, with its sound, and gets no serial; its queries and
// blocks are not answered or taken.
OVK_CHILD(ordinary_instance) {
  Slave s;
  TK7formParts& w = s.w();
  OR_END(!w.Slave.IsSlave());
  w.Show();
  w.K7->SetMute(0);
  const int64_t f = w.K7->GetFreq();
  s.master.Link(s.h(), 100);
  TMSMStateBlock b = FakeMaster::KeepAll(7123000);
  EXPECT_EQ(s.master.SendBlock(s.h(), kMsmStateBlock, b), 0);
  s.master.Send(s.h(), WM_MSM_QUERY, reinterpret_cast<WPARAM>(s.master.Handle()));
  s.master.Send(s.h(), WM_MSM_ACTIVATE, 0);
  // A pause that checks that nothing comes: the link's answers would have
  // arrived within it.
  ovktest::PumpFor(200);
  EXPECT_FALSE(w.Slave.IsSlave());
  EXPECT_EQ(w.Slave.Master(), nullptr);
  EXPECT_TRUE(w.Visible());
  EXPECT_FALSE(w.K7->GetMute());
  EXPECT_EQ(w.K7->GetFreq(), f);
  EXPECT_TRUE(s.master.Log().empty());
  return 0;
}

// A slave takes no link to, and sends no answer to, what is no window:
// HWND_BROADCAST would reach every program.
OVK_CHILD(broadcast_handles) {
  Slave s;
  TK7formParts& w = s.w();
  FakeMaster bystander;
  PostMessageA(s.h(), WM_MSM_LINK, reinterpret_cast<WPARAM>(HWND_BROADCAST), 100);
  s.master.Send(s.h(), WM_MSM_QUERY, reinterpret_cast<WPARAM>(HWND_BROADCAST));
  // A pause that checks that nothing comes to the bystander.
  ovktest::PumpFor(200);
  EXPECT_EQ(w.Slave.Master(), nullptr);
  EXPECT_TRUE(bystander.Of(WM_COPYDATA, kMsmSerial).empty());
  EXPECT_TRUE(bystander.Of(WM_COPYDATA, kMsmStateBlock).empty());
  // The real master still links.
  s.Link(s.master, 100);
  EXPECT_EQ(w.Slave.Master(), s.master.Handle());
  return 0;
}

// A flood of alternating remote tunings: one drain takes all, each kind acts
// once with its sum, in the order of its first message.
OVK_CHILD(tuning_flood) {
  Slave s;
  TK7formParts& w = s.w();
  TmyK758& k = s.LinkedInAM();
  k.SetReceiverVolume(5);
  s.Pump();
  s.master.Clear();
  for (int i = 0; i < 2000; ++i) {
    s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneStep, 1);
    s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneVolume, i % 2 ? 1 : -1);
  }
  int64_t expect = 7000000;
  for (int i = 0; i < 2000; ++i) expect = w.StepFrequency(expect, true);
  OR_END(ovktest::PumpUntil([&] { return k.GetFreq() == expect && !s.master.Of(WM_MSM_FREQUENCY).empty(); }));
  s.Pump();
  EXPECT_EQ(k.GetReceiverVolume(), 5);
  EXPECT_EQ(s.master.Of(WM_MSM_FREQUENCY).size(), 2u) << "one retune for the whole flood";
  return 0;
}

// A drain of remote tunings leaves the loop's quit where it is; after the
// close's goodbye the master's tunings are dropped and nothing more goes to
// the master, and the slave ends.
OVK_CHILD(close_amid_tunings) {
  Slave s;
  TK7formParts& w = s.w();
  TmyK758& k = s.LinkedInAM();
  s.Pump();
  auto knobStep = [&](int64_t f) { return tuning::KnobStep(kAM, f, true, 0); };
  for (int i = 0; i < 2; ++i) s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  PostQuitMessage(7);
  MSG m;
  OR_END(PeekMessageA(&m, s.h(), WM_MSM_TUNE, WM_MSM_TUNE, PM_REMOVE));
  DispatchMessageA(&m);
  const bool quit = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && m.message == WM_QUIT;
  EXPECT_TRUE(quit) << "the drain took the quit";
  if (quit) {
    EXPECT_EQ(m.wParam, 7u);
  }
  EXPECT_EQ(k.GetFreq(), knobStep(7000000));
  s.Pump();

  // Tunings queued behind the close, and more posted once it has run.
  const TCloseEvent close = w.OnClose;
  w.OnClose = TCloseEvent([&](TObject* Sender, TCloseAction& Action) {
    close(Sender, Action);
    for (int i = 0; i < 3; ++i) s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  });
  s.master.Post(s.h(), WM_MSM_CLOSE);
  s.master.Post(s.h(), WM_MSM_TUNE, kMsmTuneKnob, 1);
  s.master.Clear();
  RunUntilClosed(&w, false);
  // Whatever was still posted to the master arrives.
  s.Pump();
  const auto& log = s.master.Log();
  const auto goodbye =
      std::find_if(log.begin(), log.end(), [](const FakeMaster::Entry& e) { return e.Msg == WM_MSM_CLOSE; });
  OR_END(goodbye != log.end());
  EXPECT_EQ(log.end() - goodbye, 1) << "reports after the goodbye";
  EXPECT_EQ(s.master.Of(WM_MSM_CLOSE).size(), 1u);
  EXPECT_EQ(w.K7->RadioHandle(), 0);
  return 0;
}

class SlaveLink : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Add("demod.qlx", std::string("name=") + kDemod + "\ntype=0x481\nwidth=480\nrecord=-1\n",
                "..\\receiver\\fakeplug");
  }
  void TearDown() override { ForgetReceiver(kSerial); }
  // The child's own argument, then "/msm" on its command line.
  static int Run(const char* Child, const std::string& Case = "x") {
    return ovktest::RunChild(Child, Case + "\" \"/msm");
  }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(SlaveLink, AnnouncesItselfAndLinks) { EXPECT_EQ(Run("announce_and_link"), 0); }
TEST_F(SlaveLink, ActivationDisablingAndTheMastersClose) { EXPECT_EQ(Run("activate_and_close"), 0); }
TEST_F(SlaveLink, StateBlocksAndTheQuery) { EXPECT_EQ(Run("state_blocks"), 0); }
TEST_F(SlaveLink, RecordingCommandsAndReports) { EXPECT_EQ(Run("recording"), 0); }
TEST_F(SlaveLink, RemoteTuning) { EXPECT_EQ(Run("remote_tuning"), 0); }
TEST_F(SlaveLink, AMastersBlockIsClampedUpToTheSettings) { EXPECT_EQ(Run("block_then_close"), 0); }
TEST_F(SlaveLink, AnOrdinaryInstanceIgnoresTheLink) { EXPECT_EQ(ovktest::RunChild("ordinary_instance"), 0); }
TEST_F(SlaveLink, NoLinkOrAnswerToWhatIsNoWindow) { EXPECT_EQ(Run("broadcast_handles"), 0); }
TEST_F(SlaveLink, AFloodOfAlternatingTunings) { EXPECT_EQ(Run("tuning_flood"), 0); }
TEST_F(SlaveLink, TheQuitSurvivesTuningsAndTheGoodbyeIsTheLastWord) { EXPECT_EQ(Run("close_amid_tunings"), 0); }
TEST_F(SlaveLink, MasterCheck) {
  EXPECT_EQ(Run("master_timer", "unlinked"), 0) << "no master links";
  EXPECT_EQ(Run("master_timer", "vanished"), 0) << "the master's window is gone";
}

}  // namespace
