// Part of the toolkit_gallery program, run by hand, not a test: shows the
// text fields in one window, then the colour picker, for a look at them on a
// display (--gtest_filter=EditGallery.*). The windows are titled "Edit
// gallery" and "Color Picker".
#include <gtest/gtest.h>

#include "ControlsHarness.h"
#include "KQ_ColorPicker.h"
#include "KQ_Edit.h"
#include "KQ_NumEdit.h"

using namespace kqtest;

TEST(EditGallery, ShowTextFieldsAndColorPicker) {
  RootWindow root(360, 200);
  KQ_Window* w = root.get();
  w->SetText("Edit gallery");
  MoveWindow(w->handle, 0, 0, 360, 200, TRUE);
  auto number = [&](int y, double v, int digits, int alignment, const char* unit, uint64_t extra) {
    auto* e = new KQ_NumEdit(w, 10, y, 160, 20);
    e->SetStyle(e->style | extra);
    e->SetMaximum(1e12);
    e->SetDigits(digits);
    e->SetUnit(unit);
    e->SetAlignment(alignment);
    e->SetValue(v);
    e->Show(SW_SHOW);
    return e;
  };
  number(10, 2500, 0, 0, "Hz", 0);
  number(36, 7100000, 3, 1, "Hz", 0);
  number(62, 50, 1, 2, "Hz", KQWS_SPINBUTTON);
  number(88, 12.5, -1, 2, "dB", KQWS_SPINBUTTON);
  auto* disabled = number(114, 42, 0, 0, "s", 0);
  disabled->Enable(false);

  auto* text = new KQ_Edit(w, 180, 10, 160, 20);
  text->SetText("Free text, selected");
  text->Show(SW_SHOW);
  auto* password = new KQ_Edit(w, 180, 36, 160, 20);
  password->AddStyle(KQWS_PASSWORD);
  password->SetText("secret");
  password->Show(SW_SHOW);
  auto* right = new KQ_Edit(w, 180, 62, 160, 20);
  right->SetAlignment(2);
  right->SetText("right aligned");
  right->Show(SW_SHOW);
  SetFocus(text->handle);
  text->PlaceCaret(11);
  text->ExtendSelectionTo(19);
  Pump(4000);

  COLORREF colour = 0x336699;
  auto* picker = new KQ_ColorPicker(nullptr, &colour, false);
  picker->RemoveStyle(KQWS_QUITONDESTROY);
  picker->Show(SW_SHOW);
  Pump(4000);
  picker->Close();
  Pump(20);
}
