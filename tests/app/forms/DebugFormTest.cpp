// The service dialog over the simulated receiver (and the demo receiver):
// registers, EEPROM list, the calibration writes, the reference-clock
// measurement with the test plug-in playing the AFC, and the window itself;
// each start in a process of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DebugForm.h"
#include "DockedStart.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyK758.h"
#include "TmyUpDown.h"
#include "TqdKnob.h"
#include "TqdPanel.h"
#include "TqdSpeedButton.h"
#include "k7eeprom.h"
#include "k7ioctl.h"
#include "vcl/Application.h"
#include "vcl/MenuItem.h"
#include "vcltest/TimerTesting.h"

namespace {

using formtest::ForgetReceiver;
using formtest::Plug;
using formtest::RunPendingStart;
using formtest::RunUntilClosed;

constexpr const char* kSerial = "66666666";
constexpr const char* kError = "Error retrieving PIC registers";

// The receiver's image in the tests: the demo's, with this receiver's
// serial (8 characters, no terminator, as the device keeps it).
OV_K7_EEPROM Image() {
  OV_K7_EEPROM e = DefaultEeprom();
  std::memcpy(e.serial, kSerial, 8);
  return e;
}

// Programmed S-meter words that the receiver component accepts.
OV_K7_EEPROM Programmed() {
  OV_K7_EEPROM e = Image();
  e.agcStart = 850;
  e.agcMid = 700;
  e.agcEnd = 450;
  e.dropLevel = -850;
  e.rssiTop = -5;
  e.rssiRef = 60000;
  e.rxGain = 700;
  e.rssiRef2 = -2;
  return e;
}

std::vector<SimCall> SimLog() {
  std::vector<SimCall> calls(SimLogCount());
  for (size_t i = 0; i < calls.size(); ++i) SimLogEntry(static_cast<int>(i), &calls[i]);
  return calls;
}

std::vector<SimCall> Requests(uint32_t Code) {
  std::vector<SimCall> out;
  for (const SimCall& c : SimLog())
    if (c.code == Code) out.push_back(c);
  return out;
}

template <class T>
T At(const uint8_t* Bytes, size_t Offset) {
  T v;
  std::memcpy(&v, Bytes + Offset, sizeof v);
  return v;
}

std::vector<std::string> Lines(TDebugForm& D) {
  std::vector<std::string> out;
  TStringList* items = D.ListBox1->Items();
  for (int i = 0; i < items->Count(); ++i) out.push_back((*items)[i]);
  return out;
}

bool HasLine(TDebugForm& D, const std::string& Line) {
  for (const std::string& l : Lines(D))
    if (l == Line) return true;
  return false;
}

void Click(TqdSpeedButton* B) { B->OnClick(B); }

// RX gain, AGC start, mid and end, Drop Level and Man Gain as shown.
std::vector<int> SMeterFields(TDebugForm& D) {
  std::vector<int> out;
  for (TmyIntEdit* e : {D.myIntEdit1, D.myIntEdit2, D.myIntEdit3, D.myIntEdit4, D.myIntEdit5, D.myIntEdit6})
    out.push_back(e->Value());
  return out;
}

// The main window on the simulated receiver with this image and these
// registers, and the service dialog created after it as the program does;
// with the test plug-in docked as the demodulator when the folder has it.
struct Service {
  explicit Service(const OV_K7_EEPROM& E, bool Docked = false, const uint8_t* Registers = nullptr) {
    formtest::Devices({kSerial});
    SimSetEeprom(0, &E);
    if (Registers) std::memcpy(SimRegs(0)->debug, Registers, 64);
    boxes.Answer(IDOK);               // no calibration file in this folder
    if (!Docked) boxes.Answer(IDOK);  // no demodulator plug-in
    r = formtest::CreateMainWindow();
    EXPECT_TRUE(r.EventSet && !r.Form->OpenFailed);
    RunPendingStart(w());
    boxes.Clear();
    DebugForm = new TDebugForm(Application, w().K7);
    DebugForm->AfterConstruction();
  }
  ~Service() { RunUntilClosed(r.Form, true); }
  TK7formParts& w() { return *r.Form; }
  TDebugForm& d() { return *DebugForm; }
  vcltest::MessageBoxResponder boxes;
  formtest::StartResult r;
};

// ---------------------------------------------------------------------------

OVK_CHILD(registers) {
  uint8_t regs[64];
  for (int i = 0; i < 64; ++i) regs[i] = static_cast<uint8_t>(i * 37 + 5);
  Service s(Image(), false, regs);
  TDebugForm& d = s.d();
  d.ShowEEPROM();
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    char text[32];
    std::snprintf(text, sizeof text, "%s: %02X", PicRegisterNames[i], regs[i]);
    EXPECT_EQ(d.PicLabels[i]->Caption(), text);
    EXPECT_EQ(d.PicLabels[i]->Parent(), d.qdPanel1);
    EXPECT_EQ(d.PicLabels[i]->Font()->Color(), clLime);
  }
  struct Place {
    int Index, Left, Top;
    const char* Name;
  };
  // Four columns of 16, 20 pixels more after every fourth row.
  for (const Place& p :
       {Place{0, 10, 10, "VERSION"}, Place{3, 10, 70, "FEATURES2"}, Place{4, 10, 110, "STATUS"},
        Place{15, 10, 370, "HWCHG2"}, Place{16, 130, 10, "RSSI1_LO"}, Place{26, 130, 250, "FMW_CONTROL"},
        Place{35, 250, 70, ""}, Place{36, 250, 110, "RF2_PLL1"}, Place{63, 370, 370, "IF2_DDS4"}}) {
    SCOPED_TRACE(p.Index);
    EXPECT_EQ(d.PicLabels[p.Index]->Left(), p.Left);
    EXPECT_EQ(d.PicLabels[p.Index]->Top(), p.Top);
    EXPECT_STREQ(PicRegisterNames[p.Index], p.Name);
  }
  EXPECT_EQ(d.PicLabels[0]->Caption(), "VERSION: 05");
  EXPECT_EQ(d.PicLabels[5]->Caption(), "PWR_CTL: BE");
  EXPECT_EQ(d.PicLabels[35]->Caption(), ": 14");

  // A refused read changes only the first label.
  SimFailCode(IOCTL_K7_GET_DEBUG, -1);
  d.ShowEEPROM();
  EXPECT_EQ(d.PicLabels[0]->Caption(), kError);
  EXPECT_EQ(d.PicLabels[1]->Caption(), "FIRMWARE: 2A");
  SimFailCode(IOCTL_K7_GET_DEBUG, 0);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// The head of the list up to "Min freq", and lines further down; the whole
// list in its order is the demo receiver's test. arg: "terminators" or
// "counts".
OVK_CHILD(eeprom_list) {
  OV_K7_EEPROM e = Programmed();
  std::vector<std::string> head, further;
  if (arg == "terminators") {
    // Every text field full: nothing beyond a field may show. A band count
    // of 3 lists four bands.
    std::memset(e.description, 'D', sizeof e.description);
    e.bandCount = 3;
    e.vcoCount = 1;
    e.ref1 = 11;
    e.ref2 = 22;
    e.dac[4] = 0xAB;
    e.refClock[3] = 3;
    e.rssiFlags = 2;
    e.spare[0] = 3;
    e.spare[1] = 4;
    // clang-format off
    head = {"Radio description: " + std::string(64, 'D'), "Table layout version: 1", "NumBands: 3",
            "   Band #0: 9000", "   Band #1: 950000", "   Band #2: 1800000", "   Band #3: 7300000", "NumVCO: 1",
            "   VCO #0: 45009000", "   VCO #1: 75000000", "Min freq: 9000"};
    further = {"Ref1: 11", "Ref2: 22", "Default DAC values: 22 09 00 3F AB 2B 3F 00 ", "Model name: K7PCIv13",
               "Serial number: 66666666", "Ref clock #3: 3", "RSSI flags: 2", "Spare: 3 4", "Drop level: -850",
               "RSSI top: -5", "RSSI ref: 60000", "RX Gain: 700", "RSSI ref2: -2"};
    // clang-format on
  } else {
    // Counts far beyond the tables: the lines stop at their ends.
    e.bandCount = 255;
    e.vcoCount = 255;
    for (int i = 0; i < 16; ++i) e.bands[i] = 1000u + static_cast<uint32_t>(i);
    for (int i = 0; i < 8; ++i) e.vcos[i] = 2000u + static_cast<uint32_t>(i);
    head = {"Radio description: PCI-K7 Radio receiver. 25-Sep-2002", "Table layout version: 1", "NumBands: 255"};
    for (int i = 0; i < 16; ++i) head.push_back("   Band #" + std::to_string(i) + ": " + std::to_string(1000 + i));
    head.push_back("NumVCO: 255");
    for (int i = 0; i < 8; ++i) head.push_back("   VCO #" + std::to_string(i) + ": " + std::to_string(2000 + i));
    head.push_back("Min freq: 9000");
  }
  Service s(e);
  s.d().ShowEEPROM();
  const std::vector<std::string> lines = Lines(s.d());
  EXPECT_EQ(lines.size(), head.size() + 30) << "the lines after the tables";
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min(lines.size(), head.size())), head);
  for (const std::string& line : further) EXPECT_TRUE(HasLine(s.d(), line)) << line;
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// A receiver component with no receiver open: every read fails.
OVK_CHILD(no_receiver) {
  formtest::Devices({});
  TmyK758 k7(nullptr);
  k7.SetInit(true);
  TDebugForm d(nullptr, &k7);
  d.AfterConstruction();
  d.ShowEEPROM();
  EXPECT_TRUE(d.Visible());
  EXPECT_EQ(d.PicLabels[0]->Caption(), kError);
  EXPECT_EQ(d.ListBox1->Items()->Count(), 0);
  // The cleared image, within each field's range.
  EXPECT_EQ(SMeterFields(d), (std::vector<int>{600, 300, 300, 300, -700, 0}));
  EXPECT_EQ(d.myFrequencyEdit2->Value(), 0);
  EXPECT_EQ(d.myFrequencyEdit1->Value(), 1);
  EXPECT_EQ(d.myFrequencyEdit3->Value(), -1000000);
  EXPECT_EQ(d.myFrequencyEdit4->Value(), 0);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

OVK_CHILD(smeter_write) {
  Service s(Programmed());
  TDebugForm& d = s.d();
  d.ShowEEPROM();
  EXPECT_EQ(SMeterFields(d), (std::vector<int>{700, 850, 700, 450, -850, 9}));

  d.myIntEdit1->SetValue(720);
  d.myIntEdit2->SetValue(900);
  d.myIntEdit3->SetValue(600);
  d.myIntEdit4->SetValue(400);
  d.myIntEdit5->SetValue(-800);
  SimClearLog();
  Click(d.qdSpeedButton1);
  const std::vector<SimCall> stores = Requests(IOCTL_K7_STORE_CALIBRATION);
  EXPECT_EQ(s.boxes.Count(), 0u);
  if (stores.size() == 1) {
    // The record as the library converted it from the older layout.
    const uint8_t* in = stores[0].in;
    EXPECT_EQ(At<uint16_t>(in, 0), K7_CALIB_GUARD_OLD);
    EXPECT_EQ(At<uint16_t>(in, 2), 900);
    EXPECT_EQ(At<uint16_t>(in, 4), 600);
    EXPECT_EQ(At<uint16_t>(in, 6), 400);
    EXPECT_EQ(At<int16_t>(in, 8), -800);
    EXPECT_EQ(At<uint16_t>(in, 10), 0);
    EXPECT_EQ(At<uint16_t>(in, 12), 0);
    EXPECT_EQ(At<int16_t>(in, 14), 720);
    EXPECT_EQ(At<uint16_t>(in, 16), 0);
    EXPECT_EQ(At<uint32_t>(in, 18), 0u);
  } else {
    ADD_FAILURE() << stores.size() << " calibration writes";
  }
  // The refresh shows what the receiver holds now; words 5 and 6 stay.
  for (const char* line : {"AGC start: 900", "AGC mid: 600", "AGC end: 400", "Drop level: -800", "RSSI top: -5",
                           "RSSI ref: 60000", "RX Gain: 720", "Ref clock #0: 20001234"})
    EXPECT_TRUE(HasLine(d, line)) << line;
  EXPECT_EQ(SMeterFields(d), (std::vector<int>{720, 900, 600, 400, -800, 9}));

  // AGC mid above AGC start: the receiver component refuses and says so.
  d.myIntEdit3->SetValue(910);
  SimClearLog();
  s.boxes.Answer(IDOK);
  Click(d.qdSpeedButton1);
  EXPECT_TRUE(Requests(IOCTL_K7_STORE_CALIBRATION).empty());
  if (s.boxes.Count() == 1) {
    EXPECT_EQ(s.boxes.Last().Text, "Bad calibrating values !");
    EXPECT_EQ(s.boxes.Last().Caption, "K7 error");
  } else {
    ADD_FAILURE() << s.boxes.Count() << " boxes";
  }
  EXPECT_EQ(d.myIntEdit3->Value(), 600) << "the refresh shows the stored word";
  return ::testing::Test::HasFailure() ? 1 : 0;
}

OVK_CHILD(man_gain) {
  Service s(Image());
  TDebugForm& d = s.d();
  d.ShowEEPROM();
  d.myIntEdit6->SetValue(33);
  SimClearLog();
  Click(d.qdSpeedButton2);
  const std::vector<SimCall> gains = Requests(IOCTL_K7_SET_IF1_GAIN);
  const std::vector<SimCall> stores = Requests(IOCTL_K7_STORE_IF1_CALIBRATION);
  EXPECT_EQ(gains.size(), 1u);
  if (!gains.empty()) {
    EXPECT_EQ(gains[0].inValue, 33u);
  }
  EXPECT_EQ(stores.size(), 1u);
  if (!stores.empty()) {
    EXPECT_EQ(stores[0].inValue, K7_CALIB_GUARD_OLD);
    EXPECT_EQ(stores[0].outSize, 33u);
  }
  EXPECT_TRUE(HasLine(d, "Default DAC values: 22 21 00 3F 2B 2B 3F 00 "));
  EXPECT_EQ(d.myIntEdit6->Value(), 33);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// The AFC notices the plug-in got since its log was cleared: 1 on, 0 off.
std::vector<int> AfcNotices(const hosttest::FakePlug& P) {
  std::vector<int> out;
  for (const std::string& line : P.Lines("notify")) {
    int host = 0, value = 0;
    unsigned code = 0;
    if (std::sscanf(line.c_str(), "notify %d %x %d", &host, &code, &value) == 3 && code == QLX_NOTIFY_AFC)
      out.push_back(value);
  }
  return out;
}

uint32_t StoredClock(const SimCall& C) { return At<uint32_t>(C.in, 18); }

// The reference-clock measurement with the test plug-in as the AFC.
OVK_CHILD(measurement) {
  const hosttest::FakePlug demod = Plug("demod.qlx");
  OV_K7_EEPROM e = Image();
  e.refClock[0] = 16384000;
  Service s(e, true);
  TDebugForm& d = s.d();
  TK7formParts& w = s.w();
  EXPECT_EQ(w.DockedInstance, demod.Module());
  d.ShowEEPROM();
  EXPECT_EQ(d.myFrequencyEdit2->Value(), 16384000);
  EXPECT_EQ(d.myFrequencyEdit1->Value(), 16384000);
  EXPECT_EQ(d.myFrequencyEdit3->Value(), 29000000);
  EXPECT_EQ(d.myFrequencyEdit4->Value(), 0);
  w.K7->SetAFC(true);
  demod.ClearLog();

  // Find Error: tuned to the test carrier with the AFC on, "Find Error"
  // disabled until the timer.
  Click(d.qdSpeedButton7);
  EXPECT_EQ(w.K7->GetFreq(), 29000000);
  EXPECT_FALSE(d.qdSpeedButton7->Enabled());
  EXPECT_TRUE(d.AFCtimer->Enabled());
  EXPECT_EQ(d.AFCtimer->Interval(), 3000u);
  EXPECT_TRUE(w.K7->GetAFC());
  demod.Send(QLX_CMD_SET_FREQUENCY, 29000058);
  SimClearLog();
  vcltest::FireTimer(*d.AFCtimer);
  EXPECT_EQ(d.myFrequencyEdit4->Value(), 58);
  EXPECT_TRUE(d.qdSpeedButton7->Enabled());
  EXPECT_FALSE(d.AFCtimer->Enabled());
  EXPECT_FALSE(w.K7->GetAFC());
  EXPECT_EQ(w.K7->GetFreq(), 29000000);
  EXPECT_TRUE(Requests(IOCTL_K7_STORE_CALIBRATION).empty()) << "Find Error stores nothing";
  EXPECT_EQ(AfcNotices(demod), (std::vector<int>{0, 1, 0}));

  // Auto Calibrate: 16,384,000 - 16,384,000 x 58 div 29,000,000, then the
  // negative error back: the division truncates toward zero.
  struct Case {
    int Error;
    uint32_t Stored;
  };
  for (const Case& c : {Case{58, 16383968}, Case{-58, 16384000}}) {
    SCOPED_TRACE(c.Error);
    d.qdSpeedButton8->SetDown(true);
    Click(d.qdSpeedButton8);
    EXPECT_FALSE(d.qdSpeedButton7->Enabled());
    demod.Send(QLX_CMD_SET_FREQUENCY, static_cast<uint32_t>(29000000 + c.Error));
    SimClearLog();
    vcltest::FireTimer(*d.AFCtimer);
    const std::vector<SimCall> stores = Requests(IOCTL_K7_STORE_CALIBRATION);
    EXPECT_EQ(stores.size(), 1u);
    if (!stores.empty()) {
      EXPECT_EQ(StoredClock(stores[0]), c.Stored);
    }
    EXPECT_TRUE(HasLine(d, "Ref clock #0: " + std::to_string(c.Stored)));
    EXPECT_EQ(d.myFrequencyEdit2->Value(), c.Stored);
    EXPECT_FALSE(d.qdSpeedButton8->Down());
    EXPECT_TRUE(d.qdSpeedButton7->Enabled());
    EXPECT_EQ(w.K7->GetFreq(), 29000000);
  }

  // F18: a test frequency of 0 computes nothing and stores nothing, and the
  // measurement still ends.
  d.myFrequencyEdit3->SetValue(0);
  d.qdSpeedButton8->SetDown(true);
  Click(d.qdSpeedButton8);
  SimClearLog();
  vcltest::FireTimer(*d.AFCtimer);
  EXPECT_TRUE(Requests(IOCTL_K7_STORE_CALIBRATION).empty());
  EXPECT_TRUE(d.qdSpeedButton7->Enabled());
  EXPECT_FALSE(d.AFCtimer->Enabled());
  EXPECT_FALSE(w.K7->GetAFC());
  EXPECT_FALSE(d.qdSpeedButton8->Down());
  EXPECT_EQ(s.boxes.Count(), 0u);

  // Measurements that cannot be one of the clock are refused the same way:
  // a test frequency the receiver cannot tune (it measures the distance to
  // its edge), no stored reference, a correction far beyond a real one.
  const struct {
    const char* What;
    int64_t Test, Stored;
    int Moved;  // where the AFC pulls the receiver, from the test frequency
  } refusals[] = {
      {"below Fmin", 100, 16384000, 0},
      {"above Fmax", 31000000, 16384000, 0},
      {"no stored reference", 29000000, 0, 58},
      {"correction over 1 %", 29000000, 16384000, 300000},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.What);
    d.myFrequencyEdit3->SetValue(r.Test);
    d.myFrequencyEdit2->SetValue(r.Stored);
    d.myFrequencyEdit1->SetValue(16000000);
    d.qdSpeedButton8->SetDown(true);
    Click(d.qdSpeedButton8);
    if (r.Moved) demod.Send(QLX_CMD_SET_FREQUENCY, static_cast<uint32_t>(r.Test + r.Moved));
    SimClearLog();
    vcltest::FireTimer(*d.AFCtimer);
    EXPECT_TRUE(Requests(IOCTL_K7_STORE_CALIBRATION).empty());
    EXPECT_EQ(d.myFrequencyEdit1->Value(), 16000000);
    // Error shows what was measured (the receiver is back on the test
    // frequency, clamped into its range).
    EXPECT_EQ(d.myFrequencyEdit4->Value(), r.Moved ? r.Moved : w.K7->GetFreq() - r.Test);
    EXPECT_TRUE(d.qdSpeedButton7->Enabled());
    EXPECT_FALSE(d.AFCtimer->Enabled());
    EXPECT_FALSE(w.K7->GetAFC());
    EXPECT_FALSE(d.qdSpeedButton8->Down());
  }
  EXPECT_EQ(s.boxes.Count(), 0u);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

OVK_CHILD(store_reference) {
  Service s(Image());
  TDebugForm& d = s.d();
  TK7formParts& w = s.w();
  d.ShowEEPROM();
  w.K7->SetIF2Frequency(12345);
  w.myFrequencyEdit1->SetValue(7050000);
  d.myFrequencyEdit3->SetValue(12345678);
  d.myFrequencyEdit1->SetValue(20000777);
  SimClearLog();
  Click(d.qdSpeedButton6);
  struct Seen {
    uint32_t Code;
    uint64_t Value;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const SimCall& c : SimLog()) {
    if (c.code == IOCTL_K7_STORE_CALIBRATION) seen.push_back({c.code, StoredClock(c)});
    if (c.code == IOCTL_K7_SET_IF2_FREQUENCY) seen.push_back({c.code, c.inValue});
    if (c.code == IOCTL_K7_SET_FREQUENCY) seen.push_back({c.code, At<uint64_t>(c.in, 0)});
  }
  const std::vector<Seen> expected = {{IOCTL_K7_STORE_CALIBRATION, 20000777},
                                      {IOCTL_K7_SET_IF2_FREQUENCY, 12345},
                                      {IOCTL_K7_SET_FREQUENCY, 1000000},
                                      {IOCTL_K7_SET_FREQUENCY, 2000000},
                                      {IOCTL_K7_SET_FREQUENCY, 7050000}};
  EXPECT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < std::min(seen.size(), expected.size()); ++i) {
    EXPECT_EQ(seen[i].Code, expected[i].Code) << i;
    EXPECT_EQ(seen[i].Value, expected[i].Value) << i;
  }
  EXPECT_EQ(d.myFrequencyEdit3->Value(), 12345678) << "the test field keeps its value";
  EXPECT_EQ(d.myFrequencyEdit2->Value(), 20000777);
  EXPECT_TRUE(HasLine(d, "Ref clock #0: 20000777"));
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// The user picks a tab.
void PickTab(TDebugForm& D, int Index) {
  HWND tabs = D.PageControl1->Handle();
  SendMessageA(tabs, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
  NMHDR hdr{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(D.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
}

OVK_CHILD(window) {
  uint8_t regs[64] = {};
  Service s(Image(), false, regs);
  TDebugForm& d = s.d();
  TK7formParts& w = s.w();
  EXPECT_EQ(d.Caption(), "Debug");
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(d.AFCtimer->Enabled());
  EXPECT_EQ(d.AFCtimer->Interval(), 3000u);

  // First values and ranges of the fields, before any refresh.
  struct IntField {
    TmyIntEdit* Edit;
    int Min, Max, Value;
  };
  for (const IntField& f : {IntField{d.myIntEdit1, 600, 850, 650}, IntField{d.myIntEdit2, 300, 990, 800},
                            IntField{d.myIntEdit3, 300, 920, 300}, IntField{d.myIntEdit4, 300, 920, 450},
                            IntField{d.myIntEdit5, -950, -700, -950}, IntField{d.myIntEdit6, 0, 63, 9}}) {
    SCOPED_TRACE(f.Edit->Name());
    EXPECT_EQ(f.Edit->Min(), f.Min);
    EXPECT_EQ(f.Edit->Max(), f.Max);
    EXPECT_EQ(f.Edit->Value(), f.Value);
  }
  // New Reference: 1 Hz to 2 GHz, in MHz with the digits below 1 kHz small
  // and red; its eight spinners step it by 10 MHz down to 1 Hz.
  TmyFrequencyEdit* ref = d.myFrequencyEdit1;
  EXPECT_EQ(ref->Value(), 16384000);
  EXPECT_EQ(ref->Min(), 1);
  EXPECT_EQ(ref->Max(), 2000000000);
  EXPECT_EQ(ref->SmallFixedPoint(), fp1kHz);
  EXPECT_EQ(ref->SmallColor(), clRed);
  int64_t step = 10000000;
  for (TmyUpDown* spinner : d.RefSpinners) {
    const int64_t before = ref->Value();
    spinner->SetControlDir(1);
    EXPECT_EQ(ref->Value() - before, step);
    step /= 10;
  }
  // The error may be negative.
  d.myFrequencyEdit4->SetValue(-58);
  EXPECT_EQ(d.myFrequencyEdit4->Value(), -58);

  // The Debug command, by F5 while it is enabled: the dialog shows filled,
  // and the call comes back at once.
  w.Debug1->SetEnabled(true);
  PostMessageA(w.qdKnob1->Handle(), WM_KEYDOWN, VK_F5, 1);
  Application->ProcessMessages();
  EXPECT_TRUE(d.Visible());
  EXPECT_EQ(d.PicLabels[0]->Caption(), "VERSION: 00");
  EXPECT_TRUE(HasLine(d, "Serial number: 66666666"));

  // Shown again, it refreshes: the same lines once, the registers anew.
  const size_t count = Lines(d).size();
  SimRegs(0)->debug[0] = 0xC3;
  w.Debug1->Click();
  EXPECT_EQ(d.PicLabels[0]->Caption(), "VERSION: C3");
  EXPECT_EQ(Lines(d).size(), count);

  // Each page by its tab: the register and EEPROM pages 430 pixels high,
  // the others as high as their panels, which sit centred.
  struct PageCase {
    int Index;
    TTabSheet* Sheet;
    int Height;
  };
  for (const PageCase& p : {PageCase{2, d.TabSheet3, d.qdPanel3->Height()}, PageCase{0, d.TabSheet1, 430},
                            PageCase{3, d.TabSheet4, d.qdPanel4->Height()}, PageCase{1, d.TabSheet2, 430}}) {
    SCOPED_TRACE(p.Index);
    const int frame = d.Height() - d.PageControl1->ActivePage()->Height();
    PickTab(d, p.Index);
    EXPECT_EQ(d.PageControl1->ActivePage(), p.Sheet);
    EXPECT_EQ(p.Sheet->Height(), p.Height);
    EXPECT_EQ(d.Height(), frame + p.Height);
  }
  for (TqdPanel* panel : {d.qdPanel3, d.qdPanel4}) {
    TWinControl* sheet = panel->Parent();
    EXPECT_EQ(panel->Left(), (sheet->Width() - panel->Width()) / 2);
    EXPECT_EQ(panel->Top(), (sheet->Height() - panel->Height()) / 2);
  }

  // Esc closes it.
  d.ListBox1->SetFocus();
  PostMessageA(d.ListBox1->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  Application->ProcessMessages();
  EXPECT_FALSE(d.Visible());
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// The demo receiver: no registers, its default image.
OVK_CHILD(demo) {
  formtest::Devices({});
  vcltest::MessageBoxResponder boxes;
  TmyK758 k7(nullptr);
  k7.SetInit(true);
  EXPECT_TRUE(k7.Open(AnsiString("")));
  EXPECT_TRUE(k7.Demo());
  TDebugForm d(nullptr, &k7);
  d.AfterConstruction();
  d.ShowEEPROM();
  EXPECT_EQ(d.PicLabels[0]->Caption(), kError);
  const std::vector<std::string> expected = {"Radio description: PCI-K7 Radio receiver. 25-Sep-2002",
                                             "Table layout version: 1",
                                             "NumBands: 7",
                                             "   Band #0: 9000",
                                             "   Band #1: 950000",
                                             "   Band #2: 1800000",
                                             "   Band #3: 7300000",
                                             "   Band #4: 30000000",
                                             "   Band #5: 0",
                                             "   Band #6: 0",
                                             "   Band #7: 0",
                                             "NumVCO: 4",
                                             "   VCO #0: 45009000",
                                             "   VCO #1: 75000000",
                                             "   VCO #2: 0",
                                             "   VCO #3: 0",
                                             "   VCO #4: 0",
                                             "Min freq: 9000",
                                             "Max freq: 30000000",
                                             "IF1 freq: 45000000",
                                             "Ref1: 0",
                                             "Ref2: 0",
                                             "Default DAC values: 22 09 00 3F 2B 2B 3F 00 ",
                                             "Model name: K7PCIv13",
                                             "Serial number: **DEMO**",
                                             "Ref clock #0: 20001234",
                                             "Ref clock #1: 0",
                                             "Ref clock #2: 0",
                                             "Ref clock #3: 0",
                                             "Ref DIV #0: 100",
                                             "Ref DIV #1: 200",
                                             "Ref DIV #2: 300",
                                             "Ref DIV #3: 300",
                                             "P bits #0: 8",
                                             "P bits #1: 2",
                                             "P bits #2: 4",
                                             "P bits #3: 1",
                                             "RSSI type: 1",
                                             "RSSI flags: 0",
                                             "Spare: 0 0",
                                             "AGC start: 65535",
                                             "AGC mid: 65535",
                                             "AGC end: 65535",
                                             "Drop level: -1",
                                             "RSSI top: -1",
                                             "RSSI ref: 65535",
                                             "RX Gain: -1",
                                             "RSSI ref2: -1"};
  EXPECT_EQ(Lines(d), expected);
  // Unprogrammed words, limited to the fields' ranges.
  EXPECT_EQ(SMeterFields(d), (std::vector<int>{600, 990, 920, 920, -700, 9}));
  EXPECT_EQ(d.myFrequencyEdit3->Value(), 29000000);

  // The demo's AFC moves nothing: Auto Calibrate stores the same reference.
  d.qdSpeedButton8->SetDown(true);
  Click(d.qdSpeedButton8);
  vcltest::FireTimer(*d.AFCtimer);
  EXPECT_EQ(d.myFrequencyEdit2->Value(), 20001234);
  EXPECT_TRUE(HasLine(d, "Ref clock #0: 20001234"));
  EXPECT_FALSE(d.qdSpeedButton8->Down());
  EXPECT_EQ(k7.GetFreq(), 29000000);
  EXPECT_EQ(boxes.Count(), 0u);
  k7.Close();
  return ::testing::Test::HasFailure() ? 1 : 0;
}

class ServiceDialog : public ::testing::Test {
 protected:
  void TearDown() override { ForgetReceiver(kSerial); }
};

class ServiceDialogDocked : public ServiceDialog {
 protected:
  void SetUp() override {
    folder_.Add("demod.qlx", "name=K751 Demodulator\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  }
  hosttest::PluginFolder folder_;
  hosttest::PluginPathVariable path_{folder_.path()};
};

TEST_F(ServiceDialog, RegistersByNameAndPlaceAndTheErrorLine) { EXPECT_EQ(ovktest::RunChild("registers"), 0); }
TEST_F(ServiceDialog, EepromListShowsNoByteBeyondItsFields) {
  EXPECT_EQ(ovktest::RunChild("eeprom_list", "terminators"), 0);
}
TEST_F(ServiceDialog, EepromListStopsAtTheTablesEnds) { EXPECT_EQ(ovktest::RunChild("eeprom_list", "counts"), 0); }
TEST_F(ServiceDialog, WithoutAReceiverTheFieldsComeFromTheClearedImage) {
  EXPECT_EQ(ovktest::RunChild("no_receiver"), 0);
}
TEST_F(ServiceDialog, SMeterWriteInTheOlderLayout) { EXPECT_EQ(ovktest::RunChild("smeter_write"), 0); }
TEST_F(ServiceDialog, ManGainWrite) { EXPECT_EQ(ovktest::RunChild("man_gain"), 0); }
TEST_F(ServiceDialog, StoreNewReference) { EXPECT_EQ(ovktest::RunChild("store_reference"), 0); }
TEST_F(ServiceDialog, PagesKeysAndTheDebugCommand) { EXPECT_EQ(ovktest::RunChild("window"), 0); }
TEST_F(ServiceDialog, DemoReceiver) { EXPECT_EQ(ovktest::RunChild("demo"), 0); }
TEST_F(ServiceDialogDocked, FindErrorAndAutoCalibrate) { EXPECT_EQ(ovktest::RunChild("measurement"), 0); }

}  // namespace
