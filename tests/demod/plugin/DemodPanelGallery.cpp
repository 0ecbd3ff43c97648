// The demod_panel_gallery program, run by hand, not a test: a demo panel, its
// structure window (AM, then ISB, fed bin-centred tones), its
// signal-parameter window (the measurements, then the generator on) and its
// setup dialog (the CW page, the IF on the secondary output, the wave-out
// list open), each for OVK_GALLERY_MS milliseconds (default 4000), for a
// look on a display (scripts/gallery.sh demod_panel_gallery, one of them with
// --gtest_filter=PanelGallery.SetupDialog).
#include "GalleryTime.h"
#include "KQ_CheckBox.h"
#include "KQ_DeviceComboBoxes.h"
#include "KQ_ListBox.h"
#include "KQ_TabControl.h"
#include "SetupDialog.h"
#include "ToolWindowsFixture.h"
#include "WindowHarness.h"

namespace demodtest {
namespace {

using PanelGallery = ToolWindows;

// An open drop-down list runs its own loop until a click or a lost focus
// ends it; with nobody at the display the gallery ends it after its time.
KQ_ComboBox* openCombo = nullptr;

void CALLBACK CloseTheList(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (KQ_ListBox* list = openCombo ? openCombo->DropDownList() : nullptr) list->Show(SW_HIDE);
}

TEST_F(PanelGallery, DemoPanel) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  ovktest::PumpFor(ovktest::GalleryMs());
}

TEST_F(PanelGallery, StructureWindow) {
  DemodPanel* panel = Demo();
  ASSERT_NE(panel, nullptr);
  Quiet(panel);
  for (const char* mode : {"AM", "ISB"}) {
    SelectMode(panel, mode);
    panel->SagcButtons[std::strcmp(mode, "AM") == 0 ? 2 : 0]->SetDown(1);
    panel->SetSagcSpeed(nullptr);
    Click(panel->StudyButton);
    StudyWindow* w = panel->ActiveStudyWindow;
    ASSERT_NE(w, nullptr);
    w->ProbeA = 1;
    w->ProbeB = 2;
    w->Invalidate(true);
    ovktest::PumpFor(100);
    const unsigned end = GetTickCount() + ovktest::GalleryMs();
    while (GetTickCount() < end) {
      FillTone(panel->Engine.ProbeBuffers[0], 8000, true);
      FillTone(panel->Engine.ProbeBuffers[1], 4000, false);
      std::vector<int16_t> ifSamples(2048, 0);
      w->FeedSamples(ifSamples.data());
      ovktest::PumpFor(30);
    }
    Click(panel->StudyButton);
    ovktest::PumpFor(100);
  }
}

TEST_F(PanelGallery, TestWindow) {
  DemodPanel* panel = nullptr;
  TestWindow* w = OpenTest(panel, true);
  ASSERT_NE(w, nullptr);
  FillAudio(panel->Engine.ProbeBuffers[5], 300, 100);
  w->ThdButton->SetDown(1);
  w->SinadButton->SetDown(1);
  for (int round = 0; round < 2; ++round) {
    const unsigned end = GetTickCount() + ovktest::GalleryMs();
    while (GetTickCount() < end) {
      w->MeasureTestSignal();
      ovktest::PumpFor(30);
    }
    kqtest::HeldKeys held{VK_SHIFT, VK_CONTROL, VK_MENU};
    TestWindow::OnKeyDown(w, w, kGeneratorChordLetter);
  }
}

TEST_F(PanelGallery, SetupDialog) {
  DemodPanel* panel = Demo();
  ASSERT_NE(panel, nullptr);
  SetupDialog* dialog = panel->SetupWindow;
  dialog->tabControl->SetSelected(RowOfModeId(kModeCw));
  dialog->OnPageChanged(dialog->tabControl);
  panel->ToggleSetup(nullptr);
  dialog->secondaryIfBox->SetChecked(1);
  ovktest::PumpFor(ovktest::GalleryMs());
  openCombo = dialog->waveOutCombo;
  SetTimer(nullptr, 0, ovktest::GalleryMs(), &CloseTheList);
  openCombo->SetDroppedDown(1);
  ovktest::PumpFor(ovktest::GalleryMs() + 100);
  openCombo = nullptr;
}

}  // namespace
}  // namespace demodtest
