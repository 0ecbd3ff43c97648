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
void CloseAndWait(std::atomic<Window*>& slot) {
  Window* open = slot;
  if (!open) return;
  open->Close();
  for (int i = 0; i < 1000 && slot.load() == open; ++i) ProcessPendingMessages(nullptr);
}

// The host's top-level window that holds the docked panel; null while the
// panel is not docked.
HWND HostTopWindow(HWND panel) {
  const HWND top = panel ? GetAncestor(panel, GA_ROOT) : nullptr;
  return top == panel ? nullptr : top;
}

}  // namespace

void DemodPanel::ShowToolWindow(KQ_Window* window) {
  // Owned by the host's top-level window, the system keeps the tool window
  // above it (above a stay-on-top main window too, and under a window
  // manager as its transient). The panel may have been docked after the
  // window was made, so the owner is set at each opening.
  const HWND top = HostTopWindow(handle);
  if (window->handle && top) SetWindowLongPtrA(window->handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
  window->Show(SW_SHOW);
  // Opened again, it comes to the front of the host's windows.
  if (window->handle) SetWindowPos(window->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void DemodPanel::ToggleStudyWindow(KQ_Window*) {
  if (StudyWindow* open = ActiveStudyWindow) {
    open->Close();
    return;
  }
  if (Settings.ModeId == 9) return;
  CloseAndWait(ActiveTestWindow);
  if (!PlayButton->down) Engine.StartProbeStream();
  auto* study = new StudyWindow(this);
  ActiveStudyWindow = study;
  ShowToolWindow(study);
}

void DemodPanel::ToggleTestWindow(KQ_Window*) {
  if (TestWindow* open = ActiveTestWindow) {
    open->Close();
    return;
  }
  if (ActiveStudyWindow.load()) {
    ToggleStudyWindow(nullptr);
    CloseAndWait(ActiveStudyWindow);
  }
  ProcessPendingMessages(nullptr);
  auto* test = new TestWindow(this);
  ActiveTestWindow = test;
  ShowToolWindow(test);
}

// A dying panel closes its tool windows while its streams, client and
// buffers are still there for their destructors.
void DemodPanel::CloseToolWindows() {
  CloseAndWait(ActiveStudyWindow);
  CloseAndWait(ActiveTestWindow);
  // A window that did not go while pumping is let go of: its destructor then
  // no longer reaches the panel. The test window forgets the panel, which
  // may be gone by the time its destructor or a click on it runs.
  if (TestWindow* test = ActiveTestWindow) test->Panel = nullptr;
  ActiveStudyWindow = nullptr;
  ActiveTestWindow = nullptr;
  Engine.Generator.Write(GeneratorSettings{});
}

void DemodPanel::ToolWindowsAfterControl(bool modeChanged) {
  if (StudyWindow* study = ActiveStudyWindow) study->UpdateTitle();
  if (TestWindow* test = ActiveTestWindow; modeChanged && test) test->UpdateForMode();
}

void DemodPanel::MinimizeToolWindows(bool minimized) {
  for (KQ_Window* w :
       {static_cast<KQ_Window*>(ActiveStudyWindow.load()), static_cast<KQ_Window*>(ActiveTestWindow.load())})
    if (w) w->Show(minimized ? SW_MINIMIZE : SW_SHOW);
}

void DemodPanel::FeedToolWindows(const int16_t* copy, uint32_t count) {
  // The structure window's IF display reads 2,048 samples from the pointer.
  const uint32_t n = count < 2048 ? 2048 : count;
  if (StudyWindow* study = ActiveStudyWindow) study->FeedSamples(copy + kSnapshotSamples - n);
  if (TestWindow* test = ActiveTestWindow) test->MeasureTestSignal();
}
