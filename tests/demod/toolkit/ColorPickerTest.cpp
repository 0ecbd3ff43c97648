/*
 * Runs the modal colour picker on a given colour and checks how sliders, number fields and preview
 * follow one another and what reaches the caller's variable. RunPicker hands the test's actions to
 * a ModalDriver, which performs them on the open dialog while RunModal blocks. The checks on the
 * dialog therefore sit inside the lambdas, and those on the result and the target come after the
 * run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ControlsHarness.h"
#include "KQ_Button.h"
#include "KQ_ColorPicker.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// Searches direct children only and gives null when no button has exactly this caption.
KQ_Button* ButtonOf(KQ_Window* dialog, const char* caption) {
  for (KQ_Window* c = dialog->firstChild; c; c = c->nextSibling)
    if (auto* b = dynamic_cast<KQ_Button*>(c); b && std::strcmp(b->name.text, caption) == 0) return b;
  return nullptr;
}

// Runs a picker on colour with the given actions, each on the picker.
int RunPicker(COLORREF* colour, std::function<void(KQ_ColorPicker*)> act) {
  // The driver has to be armed before RunModal, which returns only when the dialog has ended.
  auto* picker = new KQ_ColorPicker(nullptr, colour, false);
  ModalDriver driver;
  driver.Then([act](KQ_PopupWindow* w) { act(static_cast<KQ_ColorPicker*>(w)); });
  return picker->RunModal();
}

TEST(ColorPicker, OpensOnTheTargetAndOkWritesThePreview) {
  // A COLORREF keeps red in the low byte: 0x336699 is red 0x99 = 153, green 0x66 = 102 and blue
  // 0x33 = 51.
  COLORREF colour = 0x336699;
  const int result = RunPicker(&colour, [](KQ_ColorPicker* p) {
    EXPECT_STREQ(p->name.text, "Color Picker");
    EXPECT_EQ(p->width, 194);
    EXPECT_EQ(p->height, 337);
    EXPECT_EQ(p->fields[0]->value, 153);
    EXPECT_EQ(p->fields[1]->value, 102);
    EXPECT_EQ(p->fields[2]->value, 51);
    EXPECT_EQ(p->sliders[1]->value, 102);
    EXPECT_EQ(p->preview->backgroundColor, 0x336699u);
    // The green slider moved by the user: the field follows, the preview
    // takes the value truncated.
    KQ_Slider* green = p->sliders[1];
    green->OnValueChanged(green, 200.7);
    EXPECT_DOUBLE_EQ(p->fields[1]->value, 200.7);
    // 200.7 is cut to 200 = 0xC8 in the green byte, while the field keeps the fraction.
    EXPECT_EQ(p->preview->backgroundColor, 0x33C899u);
    // A value typed into the red field moves its slider once committed.
    KQ_NumEdit* red = p->fields[0];
    SetFocus(red->handle);
    for (char c : {'1', '7'}) Char(red->handle, c);
    // Moving the focus away commits the typed text; 17 replaces the old 153 and becomes 0x11 in
    // the preview.
    SetFocus(p->handle);
    EXPECT_EQ(red->value, 17);
    EXPECT_EQ(p->sliders[0]->value, 17);
    EXPECT_EQ(p->preview->backgroundColor, 0x33C811u);
    Render(p);  // lays out the buttons
    Click(ButtonOf(p, "OK"));
  });
  // The result is -1 for Cancel and the close box too, so only the target colour tells the
  // outcomes apart.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(colour, 0x33C811u);
}

TEST(ColorPicker, CancelAndCloseLeaveTheColour) {
  struct Case {
    const char* name;
    std::function<void(KQ_ColorPicker*)> end;
  } cases[] = {
      {"Cancel", [](KQ_ColorPicker* p) { Click(ButtonOf(p, "Cancel")); }},
      {"close box", [](KQ_ColorPicker* p) { SendMessageA(p->handle, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COLORREF colour = 0x102030;
    const int result = RunPicker(&colour, [&c](KQ_ColorPicker* p) {
      p->sliders[2]->OnValueChanged(p->sliders[2], 255);
      // The preview must have changed first, or an untouched target would prove nothing.
      ASSERT_EQ(p->preview->backgroundColor, 0xFF2030u);
      Render(p);
      c.end(p);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(colour, 0x102030u);
    EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 20000)) << "the run closed the dialog";
  }
}

TEST(ColorPicker, WithoutATargetOkChangesNothing) {
  const int result = RunPicker(nullptr, [](KQ_ColorPicker* p) {
    EXPECT_EQ(p->preview->backgroundColor, 0u);
    p->sliders[0]->OnValueChanged(p->sliders[0], 9);
    Render(p);
    Click(ButtonOf(p, "OK"));
  });
  EXPECT_EQ(result, -1);
}

}  // namespace
