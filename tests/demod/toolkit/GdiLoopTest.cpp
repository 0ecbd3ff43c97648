// The toolkit's windows give back every GDI object they take: a dialog
// repainted many times and made and closed many times leaves the process
// with as many live objects as before.
#include <gtest/gtest.h>

#include "GdiCount.h"
#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_ComboBox.h"
#include "KQ_Edit.h"
#include "KQ_Label.h"
#include "KQ_NumEdit.h"
#include "KQ_Slider.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// A dialog with one of each common control, shown and painted once. The
// dialog and its label keep their back buffers (and the DCs that hold them)
// between paints, as the panel and the displays do.
KQ_PopupWindow* MakeDialog() {
  KQ_PopupWindow* dialog = NewPopup(nullptr, 120, 80, 320, 220);
  dialog->SetText("Leak check");
  dialog->SetStyle(dialog->style | KQWS_RESIZEBUFFER);
  new KQ_Button(dialog, 20, 30, 70, 22, "Button");
  new KQ_CheckBox(dialog, 100, 30, 90, 20, "Check");
  auto* label = new KQ_Label(dialog, 200, 30, 90, 20, "Label", 5);
  label->SetStyle(label->style | KQWS_RESIZEBUFFER);
  auto* edit = new KQ_Edit(dialog, 20, 60, 120, 20);
  edit->SetText("some text");
  auto* number = new KQ_NumEdit(dialog, 150, 60, 140, 20);
  number->SetStyle(number->style | KQWS_SPINBUTTON);
  number->SetUnit("Hz");
  auto* combo = new KQ_ComboBox(dialog, 20, 90, 140, 21);
  combo->AddItem("first");
  combo->AddItem("second");
  combo->SetSelected(1);
  auto* slider = new KQ_Slider(dialog, 20, 130, 200, 16, 2);
  slider->ShowArrows(1);
  for (KQ_Window* c = dialog->firstChild; c; c = c->nextSibling) c->Show(SW_SHOW);
  dialog->Show(SW_SHOWNOACTIVATE);
  UpdateWindow(dialog->handle);
  PumpPending();
  return dialog;
}

void Repaint(KQ_PopupWindow* dialog) {
  InvalidateRect(dialog->handle, nullptr, FALSE);
  UpdateWindow(dialog->handle);
  Render(dialog);
}

// Closed windows go when their posted close comes, later on a busy
// machine: the count is taken once they are gone and their objects freed.
bool CountBackTo(unsigned expected) {
  return ovktest::PumpUntil([&] { return !PopupWindowList && ovktest::LiveGdiObjects() == expected; }, 20000);
}

TEST(GdiObjects, ADialogRepaintedAndRemadeLeavesNoObjectBehind) {
  // The first dialogs fill the shared pen, brush and font caches, with the
  // focused looks too (another program's window going away can hand the
  // focus to a dialog at any time).
  for (int i = 0; i < 2; ++i) {
    KQ_PopupWindow* first = MakeDialog();
    for (KQ_Window* c = first->firstChild; c; c = c->nextSibling) {
      if (c->handle) SetFocus(c->handle);
      Repaint(first);
    }
    first->Close();
    ASSERT_TRUE(ovktest::PumpUntil([] { return !PopupWindowList; }, 3000));
  }

  const unsigned start = ovktest::LiveGdiObjects();
  ASSERT_GT(start, 0u) << "the count works here";
  KQ_PopupWindow* dialog = MakeDialog();
  const unsigned open = ovktest::LiveGdiObjects();
  for (int i = 0; i < 500; ++i) Repaint(dialog);
  PumpPending();
  EXPECT_EQ(ovktest::LiveGdiObjects(), open) << "after 500 repaints";
  dialog->Close();
  EXPECT_TRUE(CountBackTo(start)) << "after the close: " << ovktest::LiveGdiObjects() << " for " << start;

  for (int i = 0; i < 100; ++i) {
    MakeDialog()->Close();
    PumpPending();
  }
  EXPECT_TRUE(CountBackTo(start)) << "after 100 dialogs: " << ovktest::LiveGdiObjects() << " for " << start;
}

}  // namespace
