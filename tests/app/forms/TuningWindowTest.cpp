// Tuning in the main window over a simulated receiver: the knob, the steps,
// auto stepping, the VFOs, the memory keys and the demodulator's frequency
// notice; each start in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "FakePlugins.h"
#include "K7Settings.h"
#include "MemoryList.h"
#include "MessagePump.h"
#include "SimReceivers.h"
#include "StartedWindow.h"
#include "TmyFrequencyEdit.h"
#include "TmyIntEdit.h"
#include "TmyLabel.h"
#include "TmySmallTuningPad.h"
#include "TmyUpDown.h"
#include "TqdKnob.h"
#include "TqdSpeedButton.h"
#include "TuningRules.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/Canvas.h"
#include "vcltest/SeamFakes.h"

namespace {

using formtest::CreateMainWindow;
using formtest::Devices;
using formtest::ForgetReceiver;
using formtest::RunUntilClosed;

constexpr const char* kSerial = "61616161";

struct Started : formtest::Started {
  explicit Started(bool WithDemodulator = false) : formtest::Started(kSerial, WithDemodulator) {}
};

// The field is painted into a picture; its runs of ink columns, left to
// right, are the digits and the point, then the unit. Each digit button's
// middle must fall within its digit's columns (a button whose digit the
// value lacks is left of the text).
void ExpectButtonsUnderTheirDigits(TK7formParts& W) {
  TmyFrequencyEdit* field = W.myFrequencyEdit1;
  if (field->Focused()) ::SetFocus(W.Handle());
  const std::string text = field->PaintText();
  const size_t point = text.find('.');
  ASSERT_NE(point, std::string::npos);
  RECT client{};
  GetClientRect(field->Handle(), &client);
  TBitmap picture;
  picture.SetSize(client.right, client.bottom);
  SendMessageA(field->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(picture.Canvas()->Handle()), 0);
  TCanvas* c = picture.Canvas();
  const TColor background = c->Pixels(0, 0);
  std::vector<std::pair<int, int>> runs;  // first and last column of each run of ink
  bool inRun = false;
  for (int x = 0; x < client.right; ++x) {
    bool ink = false;
    for (int y = 0; y < client.bottom && !ink; ++y) ink = c->Pixels(x, y) != background;
    if (ink && !inRun) runs.push_back({x, x});
    if (ink) runs.back().second = x;
    inRun = ink;
  }
  ASSERT_GT(runs.size(), text.size()) << "the digits, the point and the unit";
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(point));
  runs.resize(text.size() - 1);  // the digits alone, the highest first
  POINT origin{0, 0};
  ClientToScreen(field->Handle(), &origin);
  TmyUpDown* buttons[] = {W.myUpDown5,  W.myUpDown6,  W.myUpDown7,  W.myUpDown8, W.myUpDown9,
                          W.myUpDown10, W.myUpDown11, W.myUpDown12, W.myUpDown13};
  const int missing = 9 - static_cast<int>(runs.size());
  for (int i = 0; i < 9; ++i) {
    RECT r{};
    GetWindowRect(buttons[i]->Handle(), &r);
    const int middle = (r.left + r.right) / 2 - origin.x;
    if (i < missing) {
      EXPECT_LT(middle, runs[0].first) << "button " << i << " under " << text;
      continue;
    }
    const std::pair<int, int>& digit = runs[static_cast<size_t>(i - missing)];
    EXPECT_GE(middle, digit.first) << "button " << i << " under " << text;
    EXPECT_LE(middle, digit.second) << "button " << i << " under " << text;
  }
}

void Press(TqdSpeedButton* B) { B->OnAutoRepeat(B); }
void Click(TqdSpeedButton* B) { B->OnClick(B); }

// Sends a key to the knob through the message loop, with Shift held or not.
void Key(TK7formParts& W, WORD Vk, bool Shift) {
  BYTE keys[256] = {};
  if (Shift) keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  PostMessageA(W.qdKnob1->Handle(), WM_KEYDOWN, Vk, 1);
  Application->ProcessMessages();
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

OVK_CHILD(knob_and_steps) {
  Started s;
  TK7formParts& w = *s.r.Form;
  w.K7->SetReceiverMode(5);  // USB
  s.Tune(7000000);
  // One detent: 10 Hz in USB, 1 Hz with Alt, 500 Hz while dragging; 500 Hz in AM.
  const struct {
    int Mode;
    TShiftState State;
    bool Up;
    int64_t Expected;
  } detents[] = {{5, 0, true, 7000010},       {5, ssAlt, true, 7000011}, {5, ssLeft, false, 6999511},
                 {5, ssRight, true, 7000011}, {1, 0, true, 7000511},     {1, ssCtrl, false, 6950511}};
  for (const auto& d : detents) {
    w.K7->SetReceiverMode(d.Mode);
    w.qdKnob1->Step(d.Up, d.State, true);
    EXPECT_EQ(s.Freq(), d.Expected);
    EXPECT_EQ(w.myFrequencyEdit1->Value(), d.Expected) << "the field follows the receiver";
  }
  // Two wheel notches, AM: two detents up.
  bool handled = false;
  w.qdKnob1->OnMouseWheel(w.qdKnob1, 0, 2 * WHEEL_DELTA, TPoint{0, 0}, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.Freq(), 6951511);

  // The digit buttons add their digit.
  s.Tune(7000000);
  w.myUpDown9->SetControlDir(2);
  EXPECT_EQ(s.Freq(), 7020000);
  w.myUpDown13->SetControlDir(-3);
  EXPECT_EQ(s.Freq(), 7019997);

  // A typed step of 1500 counts as 1000 for the spinner, which goes to 2500.
  w.myFrequencyEdit2->SetValue(1500);
  w.myUpDown1->SetControlDir(1);
  EXPECT_EQ(w.myFrequencyEdit2->Value(), 2500);
  s.Tune(7000000);
  Press(w.qdSpeedButton28);
  EXPECT_EQ(s.Freq(), 7002500);
  Press(w.qdSpeedButton26);
  EXPECT_EQ(s.Freq(), 6977500);
  Press(w.qdSpeedButton27);
  Press(w.qdSpeedButton29);
  EXPECT_EQ(s.Freq(), 7000000);
  w.mySmallTuningPad1->OnStepNotify(w.mySmallTuningPad1, -6250);
  EXPECT_EQ(s.Freq(), 6993750);

  // During a Search scan to the right a step leaves the exclusion; outside a
  // scan it does not.
  auto* ex = new TExclusionRecord{7001000, 7004000, 0};
  w.Exclusions.Add(ex);
  s.Tune(7000000);
  Press(w.qdSpeedButton28);
  EXPECT_EQ(s.Freq(), 7002500);
  s.Tune(7000000);
  w.Scanner.SetStateForTest(ScanState::Scanning, 1);
  Press(w.qdSpeedButton28);
  EXPECT_EQ(s.Freq(), 7004000);
  w.Scanner.SetStateForTest(ScanState::Off, 0);

  // Auto stepping: step, mode and squelch from the table while "Auto" is down.
  auto* band = new TAutoStepRecord;
  InitAutoStepRecord(*band);
  *band = {7000000, 7300000, 5000, 4, -100, {}, 0};
  w.AutoSteps.Add(band);
  s.Tune(7100000);
  EXPECT_TRUE(w.myUpDown1->Enabled());
  w.qdSpeedButton9->SetDown(true);
  Click(w.qdSpeedButton9);
  EXPECT_EQ(w.myFrequencyEdit2->Value(), 5000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 4);
  EXPECT_EQ(w.K7->GetSquelch(), -100);
  EXPECT_FALSE(w.myUpDown1->Enabled());
  EXPECT_FALSE(w.myFrequencyEdit2->Enabled());
  // Every frequency change runs it: outside the table the values stay.
  w.K7->SetReceiverMode(5);
  s.Tune(7400000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 5);
  s.Tune(7200000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 4);
  w.qdSpeedButton9->SetDown(false);
  Click(w.qdSpeedButton9);
  EXPECT_TRUE(w.myUpDown1->Enabled());

  // In both units each digit button sits under its digit, as the field
  // draws it.
  s.Tune(29876543);
  Click(w.qdSpeedButton45);
  EXPECT_TRUE(w.qdSpeedButton45->Down());
  EXPECT_FALSE(w.qdSpeedButton46->Down());
  EXPECT_EQ(w.myFrequencyEdit1->ShowUnit(), fuMHz);
  ExpectButtonsUnderTheirDigits(w);
  Click(w.qdSpeedButton46);
  EXPECT_EQ(w.myFrequencyEdit1->ShowUnit(), fukHz);
  ExpectButtonsUnderTheirDigits(w);

  // The keyboard on the knob of the active window: Page Up/Down by the step
  // (times 10 with Shift), arrows up/down as a detent, left/right the volume.
  SetForegroundWindow(w.Handle());
  w.qdKnob1->SetFocus();
  w.myFrequencyEdit2->SetValue(1000);
  w.K7->SetReceiverMode(5);
  s.Tune(7000000);
  Key(w, VK_PRIOR, false);
  EXPECT_EQ(s.Freq(), 7001000);
  Key(w, VK_NEXT, true);
  EXPECT_EQ(s.Freq(), 6991000);
  Key(w, VK_UP, true);
  EXPECT_EQ(s.Freq(), 6991100);
  EXPECT_EQ(w.myFrequencyEdit1->Value(), 6991100);
  const int volume = w.K7->GetReceiverVolume();
  Key(w, VK_RIGHT, false);
  EXPECT_EQ(w.K7->GetReceiverVolume(), std::min(volume + 1, 31));
  return 0;
}

TEST(TuningWindow, KnobStepsAndAutoStepping) {
  EXPECT_EQ(ovktest::RunChild("knob_and_steps"), 0);
  ForgetReceiver(kSerial);
}

// The layout a start leaves, before any unit button is touched: each digit
// button under its digit in the unit the settings name.
OVK_CHILD(digit_buttons_after_start) {
  const std::string serial(kSerial);
  WritePrivateProfileStringA(("Application-" + serial).c_str(), "MHz", arg == "MHz" ? "1" : "0", SETTINGS_FILE);
  WritePrivateProfileStringA(("Receiver-" + serial).c_str(), "Freq", "7101500", SETTINGS_FILE);
  Started s;
  TK7formParts& w = s.w();
  EXPECT_EQ(w.myFrequencyEdit1->ShowUnit(), arg == "MHz" ? fuMHz : fukHz);
  EXPECT_EQ(s.Freq(), 7101500);
  ExpectButtonsUnderTheirDigits(w);
  return 0;
}

TEST(TuningWindow, DigitButtonsStandUnderTheirDigitsFromTheStart) {
  for (const char* unit : {"MHz", "kHz"}) {
    SCOPED_TRACE(unit);
    ForgetReceiver(kSerial);
    EXPECT_EQ(ovktest::RunChild("digit_buttons_after_start", unit), 0);
  }
  ForgetReceiver(kSerial);
}

OVK_CHILD(vfo_switch) {
  Started s;
  TK7formParts& w = *s.r.Form;
  auto tuneAll = [&](int64_t f, int mode, int bw, int shift) {
    w.K7->SetReceiverMode(mode);
    w.K7->SetBandwidth(bw);
    w.K7->SetIFshift(shift);
    s.Tune(f);
  };
  auto receiverIs = [&](int64_t f, int mode, int bw, int shift) {
    return s.Freq() == f && w.K7->GetReceiverMode() == mode && w.K7->GetBandwidth() == bw &&
           w.K7->GetIFshift() == shift;
  };
  for (auto& v : w.Vfo) v = {};
  w.ActiveVFO = &w.Vfo[0];
  tuneAll(7100000, 5, 2400, 100);
  // An empty VFO keeps the tuning; the next change fills it.
  Click(w.VFObutton2);
  EXPECT_EQ(w.ActiveVFO, &w.Vfo[1]);
  EXPECT_TRUE(receiverIs(7100000, 5, 2400, 100));
  EXPECT_EQ(w.Vfo[0].Frequency, 7100000);
  EXPECT_EQ(w.Vfo[0].Bandwidth, 2400);
  EXPECT_EQ(w.Vfo[1].Frequency, 0);
  tuneAll(14200000, 4, 3000, -200);
  EXPECT_EQ(w.Vfo[1].Frequency, 14200000);
  // A full VFO gives back all four.
  Click(w.VFObutton1);
  EXPECT_TRUE(receiverIs(7100000, 5, 2400, 100));
  Click(w.VFObutton2);
  EXPECT_TRUE(receiverIs(14200000, 4, 3000, -200));
  EXPECT_EQ(w.Vfo[0].IFShift, 100);
  return 0;
}

TEST(TuningWindow, VfosSaveAndRestoreTheTuning) {
  EXPECT_EQ(ovktest::RunChild("vfo_switch"), 0);
  ForgetReceiver(kSerial);
}

TMemoryRecord* Channel(int Number, int64_t F, int Hotkey, const char* Callsign = "") {
  auto* m = new TMemoryRecord;
  InitMemoryRecord(*m);
  m->Number = Number;
  m->Frequency = F;
  m->Hotkey = Hotkey;
  m->Mode = 1;
  m->Squelch = -90 - Number;
  m->IFShift = 100 * Number;
  m->Bandwidth = 3000 + Number;
  strncpy(m->Callsign, Callsign, sizeof m->Callsign - 1);
  return m;
}

OVK_CHILD(memory_keys) {
  Started s;
  TK7formParts& w = *s.r.Form;
  w.Memories.Add(Channel(1, 7000000, 0, " ONE "));
  w.Memories.Add(Channel(2, 7050000, 5));
  w.Memories.Add(Channel(3, 7100000, 5));
  static_cast<TMemoryRecord*>(w.Memories[2])->Flags = MEMORY_NO_MODE;
  RebuildHotkeys(w.Memories, w.HotkeyInUse);
  int stores = 0, recalls = 0;
  w.qdSpeedButton12->OnClick = [&](TObject*) { ++stores; };
  w.qdSpeedButton15->OnClick = [&](TObject*) { ++recalls; };

  // The memory number recalls the channel; a number no channel has is refused.
  w.K7->SetReceiverMode(5);
  w.myIntEdit1->SetValue(2);
  EXPECT_EQ(s.Freq(), 7050000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 1);
  EXPECT_EQ(w.K7->GetSquelch(), -92);
  EXPECT_EQ(w.K7->GetIFshift(), 200);
  EXPECT_EQ(w.K7->GetBandwidth(), 3002);
  w.myIntEdit1->SetValue(9);
  EXPECT_EQ(w.myIntEdit1->Value(), 2);
  EXPECT_EQ(s.Freq(), 7050000);

  // Next and previous wrap around; channel 3 leaves the mode alone.
  w.K7->SetReceiverMode(5);
  Press(w.qdSpeedButton14);
  EXPECT_EQ(s.Freq(), 7100000);
  EXPECT_EQ(w.K7->GetReceiverMode(), 5);
  Press(w.qdSpeedButton14);
  EXPECT_EQ(w.myIntEdit1->Value(), 1);
  Press(w.qdSpeedButton13);
  EXPECT_EQ(w.myIntEdit1->Value(), 3);
  Press(w.qdSpeedButton11);
  EXPECT_EQ(w.myIntEdit1->Value(), 1);
  w.myUpDown2->SetControlDir(12);  // one jump of ten to the last, then two on: wraps to 2
  EXPECT_EQ(w.myIntEdit1->Value(), 2);

  // Tuning shows the callsign and number of a channel on the frequency.
  s.Tune(7000000);
  EXPECT_EQ(w.myLabel16->Caption(), "ONE");
  EXPECT_EQ(w.myIntEdit1->Value(), 1);
  s.Tune(7000010);
  EXPECT_EQ(w.myLabel16->Caption(), "");
  EXPECT_EQ(w.myIntEdit1->Value(), 0);
  EXPECT_EQ(s.Freq(), 7000010) << "showing no memory recalls nothing";

  // F5 recalls the last channel with that hotkey, not with Shift held; while
  // the Debug menu is enabled its shortcut takes F5.
  w.qdKnob1->SetFocus();
  Key(w, VK_F5, true);
  EXPECT_EQ(s.Freq(), 7000010);
  Key(w, VK_F5, false);
  EXPECT_EQ(s.Freq(), 7100000);
  int debugs = 0;
  w.Debug1->OnClick = [&](TObject*) { ++debugs; };
  w.Debug1->SetEnabled(true);
  s.Tune(7000010);
  Key(w, VK_F5, false);
  EXPECT_EQ(s.Freq(), 7000010);
  EXPECT_EQ(debugs, 1);
  w.Debug1->SetEnabled(false);

  // s and r press Store and Recall wherever the focus is.
  for (char c : {'s', 'R'}) {
    PostMessageA(w.myFrequencyEdit2->Handle(), WM_CHAR, c, 1);
    Application->ProcessMessages();
  }
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(recalls, 1);

  // A memory scan over locked-out channels: from a channel it stops there,
  // from no channel it stops after one round and leaves the number.
  for (int i = 0; i < w.Memories.Count(); ++i) static_cast<TMemoryRecord*>(w.Memories[i])->Flags |= MEMORY_LOCKOUT;
  // (A stop returns to where the receiver is.)
  w.qdSpeedButton3->SetDown(true);
  w.myIntEdit1->SetValue(2);
  w.Scanner.SetStateForTest(ScanState::Scanning, -1, s.Freq());
  Press(w.qdSpeedButton13);
  EXPECT_EQ(w.myIntEdit1->Value(), 2);
  EXPECT_EQ(w.Scanner.State(), ScanState::Off);
  s.Tune(7000010);
  w.Scanner.SetStateForTest(ScanState::Scanning, -1, s.Freq());
  Press(w.qdSpeedButton13);
  EXPECT_EQ(w.myIntEdit1->Value(), 0);
  EXPECT_EQ(w.Scanner.State(), ScanState::Off);
  return 0;
}

TEST(TuningWindow, MemoryKeysRecallChannels) {
  EXPECT_EQ(ovktest::RunChild("memory_keys"), 0);
  ForgetReceiver(kSerial);
}

// The plug-in folder holds the demodulator and another plug-in that starts
// at once.
OVK_CHILD(demodulator_told) {
  char path[MAX_PATH] = {};
  GetEnvironmentVariableA("QLX_PLUGIN_PATH", path, MAX_PATH);
  const hosttest::FakePlug demod(std::string(path) + "\\demod.qlx"), other(std::string(path) + "\\other.qlx");
  Started s(true);
  s.Tune(7123000);
  auto told = [](const hosttest::FakePlug& p) {
    int n = 0;
    for (const std::string& l : p.Lines("notify "))
      if (l.find(" 800 7123000 0") != std::string::npos) ++n;
    return n;
  };
  // The receiver tells every plug-in; the window tells the demodulator alone
  // before the receiver tunes.
  EXPECT_EQ(told(other), 1);
  EXPECT_EQ(told(demod), 2);
  s.Tune(7123000);
  EXPECT_EQ(told(demod), 2) << "no retune, no notice";
  return 0;
}

TEST(TuningWindow, TheDemodulatorIsToldOfARetune) {
  hosttest::PluginFolder folder;
  folder.Add("demod.qlx", "name=K751 Demodulator\ntype=0x481\nwidth=480\n", "..\\receiver\\fakeplug");
  folder.Add("other.qlx", "name=Other\ntype=0x120\n", "..\\receiver\\fakeplug");
  hosttest::PluginPathVariable path(folder.path());
  EXPECT_EQ(ovktest::RunChild("demodulator_told"), 0);
  ForgetReceiver(kSerial);
}

}  // namespace
