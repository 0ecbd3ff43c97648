#pragma once
// Demo panels with their structure or signal-parameter window, for the tool
// windows' tests and their gallery: the panel's buttons, its mode, its
// blocks stopped, and tones for the probe buffers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KQ_Button.h"
#include "ModeTable.h"
#include "PanelFixture.h"
#include "StudyWindow.h"
#include "TestWindow.h"

namespace demodtest {

constexpr double kPi = 3.14159265358979323846;

class ToolWindows : public PanelTest {
 protected:
  DemodPanel* Demo() {
    DemodPanel* panel = StartDemo();
    if (panel) panel->ApplyVolume(nullptr);
    return panel;
  }
  void Click(KQ_Button* b) { b->OnClick(b); }
  KQ_Button* TestButton(DemodPanel* panel) {
    for (KQ_Window* w = panel->firstChild; w; w = w->nextSibling)
      if (auto* b = dynamic_cast<KQ_Button*>(w); b && b->name.text && std::strcmp(b->name.text, "Test") == 0) return b;
    return nullptr;
  }
  void SelectMode(DemodPanel* panel, const char* name) {
    for (int row = 0; row < kModeRows; ++row)
      if (std::strncmp(ModeTable[row].name, name, 4) == 0) panel->ModeButtons[row]->SetDown(1);
    panel->SetDemodMode(nullptr);
  }
  // Stops the demo's blocks so only the test feeds the windows.
  static void Quiet(DemodPanel* panel) { panel->StreamTimer.Stop(); }
  // A demo panel with its structure or test window open (null when either
  // failed); quiet: without the demo's blocks.
  StudyWindow* OpenStudy(DemodPanel*& panel, bool quiet) {
    if (!(panel = Demo())) return nullptr;
    if (quiet) Quiet(panel);
    Click(panel->StudyButton);
    return panel->ActiveStudyWindow;
  }
  TestWindow* OpenTest(DemodPanel*& panel, bool quiet) {
    if (!(panel = Demo())) return nullptr;
    if (quiet) Quiet(panel);
    Click(TestButton(panel));
    return panel->ActiveTestWindow;
  }
};

// A 1,000 Hz tone of amplitude 10,000 with a second harmonic and some noise
// in the long audio buffer (16,000 Hz).
inline void FillAudio(std::vector<int16_t>& audio, double harmonic, int noise) {
  for (size_t i = 0; i < audio.size(); ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    const int n = noise ? std::rand() % (2 * noise) - noise : 0;
    audio[i] = static_cast<int16_t>(
        std::lround(10000 * std::sin(2 * kPi * 1000 * t) + harmonic * std::sin(4 * kPi * 1000 * t) + n));
  }
}

// A bin-centred tone of the 512-point displays at 16,000 Hz (1,000 Hz).
inline void FillTone(std::vector<int16_t>& buffer, double amplitude, bool cosine) {
  for (size_t i = 0; i < buffer.size(); ++i) {
    const double w = 2 * kPi * 1000.0 * static_cast<double>(i) / 16000.0;
    buffer[i] = static_cast<int16_t>(std::lround(amplitude * (cosine ? std::cos(w) : std::sin(w))));
  }
}

}  // namespace demodtest
