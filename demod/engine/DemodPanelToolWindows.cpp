// The panel's side of its tool windows: opening and closing the structure
// and signal-parameter windows, keeping their captions and read-outs in step
// with the controls, and feeding them from the message handler.
#include <cstdlib>
#include <cstring>

#include "DemodPanel.h"
#include "KQ_MessagePump.h"
#include "StudyWindow.h"
#include "TestWindow.h"

namespace {

// Closes a tool window and pumps until its destructor has run.
template <class Window>
void CloseAndWait(Window*& slot) {
  Window* open = slot;
  if (!open) return;
  open->Close();
  for (int i = 0; i < 1000 && slot == open; ++i) ProcessPendingMessages(nullptr);
}

}  // namespace

void DemodPanel::ToggleStudyWindow(KQ_Window*) {
  if (ActiveStudyWindow) {
    ActiveStudyWindow->Close();
    return;
  }
  if (Settings.ModeId == 9) return;
  CloseAndWait(ActiveTestWindow);
  if (!PlayButton->down) Engine.StartProbeStream();
  ActiveStudyWindow = new StudyWindow(this);
  ActiveStudyWindow->Show(SW_SHOW);
}

void DemodPanel::ToggleTestWindow(KQ_Window*) {
  if (ActiveTestWindow) {
    ActiveTestWindow->Close();
    return;
  }
  if (ActiveStudyWindow) {
    ToggleStudyWindow(nullptr);
    CloseAndWait(ActiveStudyWindow);
  }
  ProcessPendingMessages(nullptr);
  ActiveTestWindow = new TestWindow(this);
  ActiveTestWindow->Show(SW_SHOW);
}

// A dying panel closes its tool windows while its streams, client and
// buffers are still there for their destructors.
void DemodPanel::CloseToolWindows() {
  CloseAndWait(ActiveStudyWindow);
  CloseAndWait(ActiveTestWindow);
  // A window that did not go while pumping is let go of: its destructor then
  // no longer reaches the panel. The test window forgets the panel, which
  // may be gone by the time its destructor or a click on it runs.
  if (ActiveTestWindow) ActiveTestWindow->Panel = nullptr;
  ActiveStudyWindow = nullptr;
  ActiveTestWindow = nullptr;
  Engine.Generator.Write(GeneratorSettings{});
}

void DemodPanel::ToolWindowsAfterControl(bool modeChanged) {
  if (ActiveStudyWindow) ActiveStudyWindow->UpdateTitle();
  if (modeChanged && ActiveTestWindow) ActiveTestWindow->UpdateForMode();
}

void DemodPanel::MinimizeToolWindows(bool minimized) {
  for (KQ_Window* w : {static_cast<KQ_Window*>(ActiveStudyWindow), static_cast<KQ_Window*>(ActiveTestWindow)})
    if (w) w->Show(minimized ? SW_MINIMIZE : SW_SHOW);
}

void DemodPanel::FeedToolWindows(const int16_t* copy, uint32_t count) {
  // The structure window's IF display reads 2,048 samples from the pointer.
  const uint32_t n = count < 2048 ? 2048 : count;
  if (ActiveStudyWindow) ActiveStudyWindow->FeedSamples(copy + kSnapshotSamples - n);
  if (ActiveTestWindow) ActiveTestWindow->MeasureTestSignal();
}
