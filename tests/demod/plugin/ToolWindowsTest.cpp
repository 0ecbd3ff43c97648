// The structure and signal-parameter windows on a demo panel: opening and
// closing from the panel's buttons, probes, marks and mouse, the read-outs
// from injected probe buffers, the measurements, zoom, the generator chord
// pressed on the keyboard, and the panel's side (blocks, captions, minimise,
// a panel closed with a window open).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_Slider.h"
#include "SetupDialog.h"
#include "SignalDisplay.h"
#include "StudyWindow.h"
#include "TestWindow.h"
#include "ToolWindowsFixture.h"
#include "WindowHarness.h"

namespace demodtest {
using namespace kqtest;
namespace {

// The generator's chord as the window sees it with the modifiers held.
void ToggleGenerator(TestWindow* w) {
  HeldKeys held{VK_SHIFT, VK_CONTROL, VK_MENU};
  TestWindow::OnKeyDown(w, w, kGeneratorChordLetter);
}

TEST_F(ToolWindows, StudyOpensAndClosesFromTheButtonsAndTestReplacesIt) {
  DemodPanel* panel = Demo();
  ASSERT_NE(panel, nullptr);
  Click(panel->StudyButton);
  ASSERT_NE(panel->ActiveStudyWindow.load(), nullptr);
  EXPECT_TRUE(IsWindowVisible(panel->ActiveStudyWindow.load()->handle));
  EXPECT_STREQ(panel->ActiveStudyWindow.load()->name.text, "AM Demodulator Structure");
  EXPECT_EQ(panel->ActiveStudyWindow.load()->width, 636);
  EXPECT_EQ(panel->ActiveStudyWindow.load()->height, 384);
  Click(panel->StudyButton);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return panel->ActiveStudyWindow == nullptr; }, 2000));

  Click(panel->StudyButton);
  ASSERT_NE(panel->ActiveStudyWindow.load(), nullptr);
  KQ_Button* test = TestButton(panel);
  ASSERT_NE(test, nullptr);
  Click(test);
  EXPECT_EQ(panel->ActiveStudyWindow.load(), nullptr) << "Test closes the structure window first";
  ASSERT_NE(panel->ActiveTestWindow.load(), nullptr);
  EXPECT_EQ(panel->ActiveTestWindow.load()->height, 214);
  Click(test);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return panel->ActiveTestWindow == nullptr; }, 2000));
}

TEST_F(ToolWindows, AFreshStructureWindowShowsTheIfInputAndPointFour) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, true);
  ASSERT_NE(w, nullptr);
  const auto picture = Render(w);
  EXPECT_EQ(w->ProbeA, 0);
  EXPECT_EQ(w->ProbeB, 4);
  EXPECT_EQ(w->LeftDisplay->sampleRate, 48000.0f);
  EXPECT_EQ(w->LeftDisplay->maxFrequency, 24000.0);
  EXPECT_EQ(w->LeftDisplay->fftLength, 2048u);
  EXPECT_EQ(w->RightDisplay->sampleRate, 16000.0f);
  EXPECT_EQ(w->RightDisplay->maxFrequency, 8000.0);
  EXPECT_EQ(w->RightDisplay->fftLength, 512u);
  EXPECT_EQ(w->ProbeSelection, 0x08u);
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x0Cu) << "bit 3 widened to its pair";

  // Marks at the probe table's places: A red, B blue, other live points green.
  auto centre = [&](int n) { return picture->at(study::kProbes[n].x + 6, study::kProbes[n].y + 28); };
  EXPECT_EQ(centre(0), 0x0000FFu);
  EXPECT_EQ(centre(4), 0xFF0000u);
  for (int n : {1, 2, 3, 5, 6}) EXPECT_EQ(centre(n), 0x00FF00u) << n;
  EXPECT_NE(centre(9), 0x00FF00u) << "an ISB point is not live in AM";
  EXPECT_EQ(picture->at(10, 370), 0x0000FFu);
  EXPECT_EQ(picture->at(620, 370), 0xFF0000u);

  // Right click on A: both on one point, magenta.
  HWND h = w->handle;
  const int ax = study::kProbes[0].x + 6, ay = study::kProbes[0].y + 28;
  Mouse(h, WM_MOUSEMOVE, 0, ax, ay);
  EXPECT_EQ(w->HoverProbe, 0);
  Mouse(h, WM_RBUTTONDOWN, MK_RBUTTON, ax, ay);
  Mouse(h, WM_RBUTTONUP, 0, ax, ay);
  EXPECT_EQ(w->ProbeB, 0);
  EXPECT_EQ(Render(w)->at(ax, ay), 0xFF00FFu);
  // Left press on point 9 (not live in AM) changes nothing; on point 1 it does.
  Mouse(h, WM_MOUSEMOVE, 0, study::kProbes[9].x + 6, study::kProbes[9].y + 28);
  EXPECT_EQ(w->HoverProbe, -1);
  Mouse(h, WM_MOUSEMOVE, 0, study::kProbes[1].x + 9, study::kProbes[1].y + 31);  // the hit box's far corner
  EXPECT_EQ(w->HoverProbe, 1);
  Mouse(h, WM_LBUTTONDOWN, MK_LBUTTON, study::kProbes[1].x + 9, study::kProbes[1].y + 31);
  Mouse(h, WM_LBUTTONUP, 0, study::kProbes[1].x + 9, study::kProbes[1].y + 31);
  EXPECT_EQ(w->ProbeA, 1);
  Render(w);
  EXPECT_EQ(w->ProbeSelection, 0x01u);
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x03u);
}

TEST_F(ToolWindows, IsbSnapsTheProbesAndCoversTheOtherChannel) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, true);
  ASSERT_NE(w, nullptr);
  w->ProbeA = 3;
  SelectMode(panel, "ISB");
  EXPECT_STREQ(w->name.text, "ISB Demodulator Structure");
  Render(w);
  EXPECT_EQ(w->ProbeA, 0);
  EXPECT_EQ(w->ProbeB, 4);
  w->ProbeA = 9;
  w->ProbeB = 10;
  Render(w);
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0xC0u);
}

// The displays have painted what they were fed (their FFT outputs hold it).
bool Painted(StudyWindow* w) {
  return ovktest::PumpUntil([&] { return !w->LeftDisplay->needsRedraw && !w->RightDisplay->needsRedraw; }, 2000);
}

TEST_F(ToolWindows, LevelAndPhaseFromInjectedProbeBuffers) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, true);
  ASSERT_NE(w, nullptr);
  w->ProbeA = 1;
  w->ProbeB = 2;
  Render(w);  // the displays take the 16 kHz settings
  std::vector<int16_t> ifSamples(2048, 0);

  struct Case {
    const char* what;
    double a, b;
    bool aCos, bCos;
    double level, phase;
  } cases[] = {
      {"equal", 8000, 8000, true, true, 0.0, 0.0},
      {"half amplitude", 8000, 4000, true, true, 6.0206, 0.0},
      {"cosine against sine", 8000, 8000, true, false, 0.0, 90.0},
      {"sine against cosine", 8000, 8000, false, true, 0.0, -90.0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Painted(w));  // no repaint pending: the next frame is taken
    FillTone(panel->Engine.ProbeBuffers[0], c.a, c.aCos);
    FillTone(panel->Engine.ProbeBuffers[1], c.b, c.bCos);
    w->FeedSamples(ifSamples.data());
    ASSERT_TRUE(Painted(w)) << c.what;  // the displays' spectra of these samples
    w->LevelDifference->SetValue(0);
    w->PhaseDifference->SetValue(0);
    w->FeedSamples(ifSamples.data());
    EXPECT_NEAR(w->LevelDifference->value, 0.1 * c.level, 0.01) << c.what;
    EXPECT_NEAR(w->PhaseDifference->value, 0.1 * c.phase, 0.05) << c.what;
  }

  // No power at either marker bin: towards +100 by a tenth per frame.
  std::fill(panel->Engine.ProbeBuffers[0].begin(), panel->Engine.ProbeBuffers[0].end(), int16_t{0});
  std::fill(panel->Engine.ProbeBuffers[1].begin(), panel->Engine.ProbeBuffers[1].end(), int16_t{0});
  ASSERT_TRUE(Painted(w));
  w->FeedSamples(ifSamples.data());
  ASSERT_TRUE(Painted(w));
  w->LevelDifference->SetValue(0);
  for (double want : {10.0, 19.0, 27.1}) {
    w->FeedSamples(ifSamples.data());
    EXPECT_NEAR(w->LevelDifference->value, want, 1e-9);
  }
}

TEST_F(ToolWindows, AProbeClickBeforeTheRepaintReadsOnlyWhatTheBufferHolds) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, true);
  ASSERT_NE(w, nullptr);
  Render(w);
  ASSERT_EQ(w->LeftDisplay->fftLength, 2048u);
  w->ProbeA = 1;  // clicked; the repaint has not come yet
  std::fill(std::begin(w->SamplesA), std::end(w->SamplesA), int16_t{0x5A5A});
  std::fill(panel->Engine.ProbeBuffers[0].begin(), panel->Engine.ProbeBuffers[0].end(), int16_t{7});
  std::vector<int16_t> ifSamples(2048, 0);
  w->FeedSamples(ifSamples.data());
  EXPECT_EQ(w->SamplesA[511], 7);
  EXPECT_EQ(w->SamplesA[512], 0x5A5A) << "no more than the 512-sample buffer is read";
}

TEST_F(ToolWindows, MarkerDragGoesToBothDisplaysEachWithinItsRange) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, true);
  ASSERT_NE(w, nullptr);
  Render(w);
  w->LeftDisplay->SetMarkerFrequency(0, 12000.0f);
  StudyWindow::OnMarkerDragged(w, w->LeftDisplay, 0);
  EXPECT_EQ(panel->Settings.StudyMarkerFrequency, 12000.0f);
  EXPECT_EQ(w->LeftDisplay->markers[0].frequency, 12000.0f);
  EXPECT_EQ(w->RightDisplay->markers[0].frequency, 8000.0f);
}

TEST_F(ToolWindows, TestWindowReadoutsFollowTheMode) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, false);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->AmDepthLabel->enabled);
  EXPECT_TRUE(w->AmDepthEdit->enabled);
  EXPECT_FALSE(w->FmDeviationLabel->enabled);
  EXPECT_FALSE(w->FmDeviationEdit->enabled);
  EXPECT_EQ(panel->Engine.ControlWord & 0xFF, 0x30u);
  SelectMode(panel, "FM");
  EXPECT_FALSE(w->AmDepthLabel->enabled);
  EXPECT_FALSE(w->AmDepthEdit->enabled);
  EXPECT_TRUE(w->FmDeviationLabel->enabled);
  EXPECT_TRUE(w->FmDeviationEdit->enabled);
  SelectMode(panel, "AMS");
  EXPECT_TRUE(w->AmDepthEdit->enabled);
}

TEST_F(ToolWindows, StayOnTopAndZoom) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Display->minFrequency, 0.0);
  EXPECT_EQ(w->Display->maxFrequency, 8000.0);
  EXPECT_EQ(w->Display->fftLength, 512u);
  EXPECT_EQ(w->ScrollBar->maximum, 0.0);

  w->StayOnTopButton->SetDown(1);
  Click(w->StayOnTopButton);
  EXPECT_TRUE(w->style & KQWS_TOPMOST);
  EXPECT_TRUE(GetWindowLongPtrA(w->handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
  w->StayOnTopButton->SetDown(0);
  Click(w->StayOnTopButton);
  EXPECT_FALSE(GetWindowLongPtrA(w->handle, GWL_EXSTYLE) & WS_EX_TOPMOST);

  Click(w->ZoomInButton);
  EXPECT_EQ(w->Display->minFrequency, 0.0);
  EXPECT_EQ(w->Display->maxFrequency, 7000.0);
  EXPECT_EQ(w->Display->fftLength, 1024u);
  EXPECT_EQ(w->ScrollBar->maximum, 1000.0);
  for (int i = 0; i < 6; ++i) Click(w->ZoomInButton);
  EXPECT_EQ(w->Display->maxFrequency - w->Display->minFrequency, 2000.0);
  EXPECT_EQ(w->Display->fftLength, 2048u);
  EXPECT_EQ(static_cast<uint32_t>(w->ScrollBar->thumbLength), 2000u * w->ScrollBar->TrackLength() / 8000);
  // Scrolled away from the marker at 1,000 Hz: it goes to the nearer edge.
  w->ScrollBar->SetValue(5000);
  TestWindow::OnScroll(w, w->ScrollBar, 5000);
  EXPECT_EQ(w->Display->minFrequency, 5000.0);
  EXPECT_EQ(w->Display->maxFrequency, 7000.0);
  EXPECT_EQ(w->Display->markers[0].frequency, 5000.0f);
}

TEST_F(ToolWindows, ThdAndSinadSmoothOnEveryCallAndShowEveryFourth) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, true);
  ASSERT_NE(w, nullptr);
  FillAudio(panel->Engine.ProbeBuffers[5], 1000, 0);  // a 10 % second harmonic
  w->ThdButton->SetDown(1);
  w->SinadButton->SetDown(1);
  double thd = 0;
  std::string shown;
  for (int call = 0; call < 5; ++call) {
    w->MeasureTestSignal();
    thd = 0.96 * thd + 0.04 * 100 * std::sqrt(0.01 / 1.01);
    EXPECT_NEAR(w->ThdEdit->value, thd, 0.01) << call;
    const std::string text = w->ThdEdit->name.text ? w->ThdEdit->name.text : "";
    if (call == 0 || call == 4) EXPECT_NE(text, shown) << "shown on call " << call;
    else EXPECT_EQ(text, shown) << "kept on call " << call;
    shown = text;
  }
  // SINAD of the newest 256 samples: a tone of 10,000 and its harmonic of
  // 1,000 both fall on bins, so all but the harmonic lies around the tone:
  // 10 log10((10,000^2 + 1,000^2) / 1,000^2), smoothed over the five calls.
  const double sinad = 10 * std::log10(101.0);
  EXPECT_NEAR(w->SinadEdit->value, sinad * (1 - std::pow(0.96, 5)), 0.02);
  EXPECT_EQ(w->RefreshCounter, 1);
}

TEST_F(ToolWindows, TheChordOnTheKeyboardTogglesTheGenerator) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, false);
  ASSERT_NE(w, nullptr);
  // Keys that went partly to another program's window: the releases it
  // missed, and the generator as it was before them.
  int32_t generatorBefore = 0;
  const auto undo = [&] {
    if (w->GeneratorOn != generatorBefore) ToggleGenerator(w);
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) TestWindow::OnKeyUp(w, w, key);
  };
  const auto type = [&](std::initializer_list<WORD> keys) {
    generatorBefore = w->GeneratorOn;
    return PressKeys(w->handle, keys, undo);
  };

  ASSERT_TRUE(type({'G'}));
  ASSERT_TRUE(type({VK_SHIFT, VK_CONTROL, 'G'}));
  EXPECT_EQ(w->GeneratorOn, 0) << "the letter alone or with two modifiers";
  ASSERT_TRUE(type({VK_SHIFT, VK_MENU, VK_CONTROL, 'G'}));  // Alt as a system key
  EXPECT_EQ(w->GeneratorOn, 1);
  EXPECT_EQ(w->height, 238);
  EXPECT_EQ(w->ModifierKeys, 0) << "every release seen";
  ASSERT_TRUE(type({VK_CONTROL, VK_SHIFT, VK_MENU, 'G'}));
  EXPECT_EQ(w->GeneratorOn, 0);
  EXPECT_EQ(w->height, 214);
  ASSERT_TRUE(type({VK_MENU, VK_CONTROL, VK_SHIFT, 'G'}));
  EXPECT_EQ(w->GeneratorOn, 1);
}

// Alt pressed in the window and released while another window holds the
// focus: the window never sees the release, and Shift, Ctrl and the letter
// typed after it are not the chord.
TEST_F(ToolWindows, AChordBrokenByAFocusChangeDoesNothing) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, false);
  ASSERT_NE(w, nullptr);
  OtherTopWindow other;
  ASSERT_NE(other.handle, nullptr);
  ASSERT_TRUE(SendKey(w->handle, VK_MENU, true));
  EXPECT_EQ(w->ModifierKeys, 4);
  ASSERT_TRUE(SendKey(other.handle, VK_MENU, false));
  const auto undo = [&] {
    if (w->GeneratorOn) ToggleGenerator(w);
  };
  ASSERT_TRUE(PressKeys(w->handle, {VK_SHIFT, VK_CONTROL, 'G'}, undo));
  EXPECT_EQ(w->GeneratorOn, 0);
  EXPECT_EQ(w->height, 214);
}

// A test window that does not close while the panel closes its tool windows
// is let go of and forgets the panel: its destructor and its handlers may
// run after the panel is gone.
TEST_F(ToolWindows, ATestWindowLetGoOfForgetsItsPanel) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, true);
  ASSERT_NE(w, nullptr);
  w->state |= KQSTATE_CLOSING;  // its close is under way elsewhere
  panel->CloseToolWindows();
  EXPECT_EQ(panel->ActiveTestWindow.load(), nullptr);
  EXPECT_EQ(w->Panel, nullptr);
  const HWND handle = w->handle;
  w->state &= ~uint32_t{KQSTATE_CLOSING};
  w->Close();
  EXPECT_TRUE(ovktest::PumpUntil([&] { return !IsWindow(handle); }, 5000));
}

TEST_F(ToolWindows, TheGeneratorFeedsTheIfAndRoutesTheControlWord) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, true);
  ASSERT_NE(w, nullptr);
  w->GeneratorFrequencyEdit->SetValue(1000);
  w->GeneratorLevelEdit->SetValue(-6);
  ToggleGenerator(w);
  ASSERT_EQ(w->GeneratorOn, 1);
  panel->Engine.ProcessBlock(nullptr);
  EXPECT_EQ(panel->Engine.ControlWord & 0xA000, 0xA000u) << "0x8000 and once 0x2000";
  EXPECT_EQ(panel->Engine.PlaybackRingPos, 0u);
  panel->Engine.ProcessBlock(nullptr);
  EXPECT_EQ(panel->Engine.ControlWord & 0xA000, 0x8000u);
  // The newest block is the sine at 12 kHz + 1 kHz, amplitude 10^-0.6.
  const int16_t* block = panel->Engine.Snapshot + kSnapshotSamples - kIfBlockSamples;
  double re = 0, im = 0, energy = 0;
  for (uint32_t i = 0; i < kIfBlockSamples; ++i) {
    re += block[i] * std::cos(2 * kPi * 13000 * i / 48000);
    im += block[i] * std::sin(2 * kPi * 13000 * i / 48000);
    energy += static_cast<double>(block[i]) * block[i];
  }
  const double amplitude = 2 * std::hypot(re, im) / kIfBlockSamples;
  EXPECT_NEAR(amplitude, std::pow(10.0, -0.6) * 32767, 100);
  EXPECT_NEAR(energy / kIfBlockSamples, amplitude * amplitude / 2, amplitude * amplitude * 0.01) << "nothing else";

  ToggleGenerator(w);
  panel->Engine.ProcessBlock(nullptr);
  EXPECT_EQ(panel->Engine.ControlWord & 0x8000, 0u) << "the generator off again";
}

TEST_F(ToolWindows, TheBlockSideNeverSeesATornGeneratorValue) {
  TestGenerator generator;
  // The reader may run long before the first write of the loop: what it
  // finds then must already be a pair that belongs together (the default
  // settings do not).
  generator.Write({true, 0.0, 0.0});
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const GeneratorSettings s = generator.Read();
      if (s.level != -s.frequency / 100) ++torn;
    }
  });
  for (int i = 0; i < 200000; ++i) generator.Write({true, 100.0 * (i % 75), -(i % 75) * 1.0});
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(ToolWindows, DemoBlocksFillTheSelectedProbeBuffersAndFeedTheWindow) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, false);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(ovktest::PumpUntil([&] { return w->ProbeSelection == 0x08; }, 2000));
  auto busy = [](const std::vector<int16_t>& b) {
    return std::any_of(b.begin(), b.end(), [](int16_t v) { return v != 0; });
  };
  ASSERT_TRUE(ovktest::PumpUntil([&] { return busy(panel->Engine.ProbeBuffers[3]); }, 5000));
  EXPECT_TRUE(busy(panel->Engine.ProbeBuffers[2]));
  EXPECT_FALSE(busy(panel->Engine.ProbeBuffers[0]));
  EXPECT_FALSE(busy(panel->Engine.ProbeBuffers[4]));
  ASSERT_TRUE(ovktest::PumpUntil(
      [&] {
        return std::any_of(std::begin(w->SamplesB), std::begin(w->SamplesB) + 512, [](int16_t v) { return v != 0; });
      },
      5000))
      << "the handler feeds the window";
}

TEST_F(ToolWindows, MinimiseRestoreAndCaptionsFollowThePanel) {
  DemodPanel* panel = nullptr;
  StudyWindow* w = OpenStudy(panel, false);
  ASSERT_NE(w, nullptr);
  qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_MINIMIZED, 1, 0, nullptr);
  EXPECT_TRUE(w->state & KQSTATE_MINIMIZED);
  EXPECT_FALSE(IsWindowVisible(w->handle)) << "an owned popup hides while minimised";
  qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_MINIMIZED, 0, 0, nullptr);
  EXPECT_FALSE(w->state & KQSTATE_MINIMIZED);
  EXPECT_TRUE(IsWindowVisible(w->handle));

  SelectMode(panel, "USB");
  EXPECT_STREQ(w->name.text, "USB Demodulator Structure");
  SetWindowTextA(w->handle, "");
  w->name.text[0] = 0;
  panel->SagcButtons[2]->SetDown(1);
  panel->SetSagcSpeed(nullptr);
  EXPECT_STREQ(w->name.text, "USB Demodulator Structure");
  w->name.text[0] = 0;
  panel->SetIsbChannel();
  EXPECT_STREQ(w->name.text, "USB Demodulator Structure");
  w->name.text[0] = 0;
  panel->RestoreDefaults();
  EXPECT_STREQ(w->name.text, "USB Demodulator Structure");
}

TEST_F(ToolWindows, APanelClosedWithAToolWindowOpenEndsCleanly) {
  for (bool study : {true, false}) {
    DemodPanel* panel = Demo();
    ASSERT_NE(panel, nullptr);
    Click(study ? panel->StudyButton : TestButton(panel));
    ASSERT_TRUE(study ? panel->ActiveStudyWindow != nullptr : panel->ActiveTestWindow != nullptr);
    ovktest::PumpFor(100);
    ClosePanel(panel);
    EXPECT_EQ(InstanceCount, 0);
    EXPECT_EQ(PopupWindowList, nullptr) << "no tool window outlives its panel";
  }
}

// Docked into a host's top-level window, the panel's setup, structure and
// signal-parameter windows are owned by that window: the system keeps them
// above it (a stay-on-top main window too), and one opened again comes to
// the front of the host's windows.
TEST_F(ToolWindows, SetupStudyAndTestAreOwnedByTheHostsWindowAndOpenInFront) {
  DemodPanel* panel = Demo();
  ASSERT_NE(panel, nullptr);
  const HWND top = HostWindow("host", nullptr, 800, 600);
  const HWND other = HostWindow("other", nullptr, 800, 600);
  ASSERT_TRUE(top && other);
  Dock(panel, top);
  // Above in the system's z-order: met first from the top.
  auto above = [](HWND w, HWND than) {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h == w) return true;
      if (h == than) return false;
    }
    return false;
  };
  struct Opened {
    const char* what;
    std::function<KQ_Window*()> open;
    std::function<void()> close;
  };
  const Opened windows[] = {
      {"setup",
       [&]() -> KQ_Window* {
         panel->ToggleSetup(nullptr);
         return panel->SetupWindow;
       },
       [&] { panel->ToggleSetup(nullptr); }},
      {"structure",
       [&]() -> KQ_Window* {
         Click(panel->StudyButton);
         return panel->ActiveStudyWindow.load();
       },
       [&] {
         Click(panel->StudyButton);
         ovktest::PumpUntil([&] { return panel->ActiveStudyWindow.load() == nullptr; }, 2000);
       }},
      {"signal parameters",
       [&]() -> KQ_Window* {
         Click(TestButton(panel));
         return panel->ActiveTestWindow.load();
       },
       [&] {
         Click(TestButton(panel));
         ovktest::PumpUntil([&] { return panel->ActiveTestWindow.load() == nullptr; }, 2000);
       }},
  };
  for (const Opened& o : windows) {
    for (int round = 0; round < 2; ++round) {
      // The host's windows in front of where the tool window was.
      SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      KQ_Window* w = o.open();
      ASSERT_NE(w, nullptr) << o.what;
      ASSERT_NE(w->handle, nullptr) << o.what;
      EXPECT_EQ(GetWindow(w->handle, GW_OWNER), top) << o.what << " " << round;
      EXPECT_TRUE(above(w->handle, other)) << o.what << " " << round << ": opened in front";
      SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      EXPECT_TRUE(above(w->handle, top)) << o.what << " " << round << ": stays above its owner";
      o.close();
    }
  }
  SetParent(panel->handle, nullptr);
  DestroyWindow(other);
  DestroyWindow(top);
}

}  // namespace
}  // namespace demodtest
