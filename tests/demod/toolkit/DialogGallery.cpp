// Part of the toolkit_gallery program, run by hand, not a test: shows a
// dialog window and then a message box for a look at them on a display
// (--gtest_filter=DialogGallery.*). The dialog is titled "Dialog gallery".
#include <gtest/gtest.h>

#include <vector>

#include "KQ_Button.h"
#include "KQ_MessageBox.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// With nobody at the display (a virtual one) the box ends itself after a
// while, as if cancelled.
void CALLBACK EndTheBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (PopupWindowList) PopupWindowList->EndModal(IDCANCEL);
}

}  // namespace

TEST(DialogGallery, ShowDialogAndMessageBox) {
  KQ_PopupWindow* dialog = NewPopup(nullptr, 0, 0, 320, 160);
  dialog->SetText("Dialog gallery");
  std::vector<uint32_t> pixels(16 * 16, 0x0000C0FF);
  KQ_Image image{16, 16, 32, 0, nullptr, pixels.data(), 16 * 16 * 4};
  dialog->SetCaptionImage(&image);
  new KQ_Button(dialog, 20, 40, 80, 22, "A button");
  for (KQ_Window* c = dialog->firstChild; c; c = c->nextSibling) c->Show(SW_SHOW);
  dialog->Show(SW_SHOW);
  Pump(4000);
  auto* box = new KQ_MessageBox(dialog, "Message box", "A message for the user.\nIt has two lines.", 0x432);
  const UINT_PTR timer = SetTimer(nullptr, 0, 4000, &EndTheBox);
  const int answer = box->RunModal();
  KillTimer(nullptr, timer);
  EXPECT_NE(answer, 0);
  dialog->Close();
  Pump(20);
}
