// Part of the toolkit_gallery program, run by hand, not a test: shows every
// control of this folder in one window for a look at it on a display
// (--gtest_filter=ControlsGallery.*). The window is titled "Controls gallery".
#include <gtest/gtest.h>

#include "ControlsHarness.h"
#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_GroupBox.h"
#include "KQ_Label.h"
#include "KQ_Slider.h"

using namespace kqtest;

TEST(ControlsGallery, ShowEveryControl) {
  RootWindow root(480, 330);
  KQ_Window* w = root.get();
  w->SetText("Controls gallery");
  MoveWindow(w->handle, 0, 0, 480, 330, TRUE);
  // Takes the base class pointer, so one lambda serves every kind of control; each is set up first
  // and shown last.
  auto show = [](KQ_Window* c) { c->Show(SW_SHOW); };

  show(new KQ_Button(w, 10, 10, 60, 22, "Push"));
  auto* toggle = new KQ_Button(w, 80, 10, 60, 22, "Down");
  toggle->SetKind(KQ_BUTTON_TOGGLE);
  toggle->SetDown(1);
  show(toggle);
  auto* dimmed = new KQ_Button(w, 150, 10, 60, 22, "Dimmed");
  dimmed->SetKind(KQ_BUTTON_TOGGLE_DIMMED);
  show(dimmed);
  auto* disabled = new KQ_Button(w, 220, 10, 60, 22, "Off", KQ_GLYPH_CLOSE);
  disabled->Enable(false);
  show(disabled);
  // Plain buttons in the upper row, the same glyphs held down in the lower. A step of 24 with a
  // width of 22 leaves 2 pixels between them; glyph 16 starts at 10 + 24 * 15 = 370.
  for (int32_t g = 1; g <= 16; ++g) {
    show(new KQ_Button(w, 10 + 24 * (g - 1), 40, 22, 22, g));
    auto* down = new KQ_Button(w, 10 + 24 * (g - 1), 66, 22, 22, g);
    down->SetKind(KQ_BUTTON_TOGGLE);
    down->SetDown(1);
    show(down);
  }
  const char* states[] = {"Off", "On", "Grey", "On grey"};
  // The index is both the column and the check state, so the captions must stay in the order of
  // the states: 3 is "On grey", at x = 250.
  for (int s = 0; s < 4; ++s) {
    auto* box = new KQ_CheckBox(w, 10 + 80 * s, 96, 76, 20, states[s]);
    box->SetChecked(s);
    show(box);
  }
  auto* label = new KQ_Label(w, 10, 122, 150, 20, "Bracket label", 5);
  label->AddStyle(KQWS_BRACKET);
  show(label);
  show(new KQ_Label(w, 170, 122, 150, 20, "Right label", 6));

  auto* group = new KQ_GroupBox(w, 10, 150, 200, 80, "Etched group");
  group->SetFrameKind(1);
  show(group);
  show(new KQ_GroupBox(w, 220, 150, 120, 80, "3-D group"));

  // The last argument picks the kind: 0 and 2 get a wide, low rectangle, 1 and 3 a tall one, and
  // only 2 and 3 turn their arrows on.
  auto* s0 = new KQ_Slider(w, 10, 240, 200, 16, 0);
  s0->SetValue(25);
  show(s0);
  auto* s2 = new KQ_Slider(w, 10, 262, 200, 16, 2);
  s2->ShowArrows(1);
  s2->SetValue(25);
  show(s2);
  auto* s1 = new KQ_Slider(w, 360, 150, 16, 170, 1);
  s1->SetValue(25);
  show(s1);
  auto* s3 = new KQ_Slider(w, 390, 150, 16, 170, 3);
  s3->ShowArrows(1);
  s3->SetValue(25);
  show(s3);

  // The window paints only while messages are handled; once this returns, root goes out of scope.
  Pump(8000);
}
