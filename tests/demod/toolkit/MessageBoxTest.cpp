/*
 * Checks the toolkit's message box, from the packed button codes it is built with to the number
 * its modal run returns. The first tests create a box without running it, look at its fields or
 * pixels, and leave a guard to close it. The later ones queue a press in a ModalDriver and then
 * call RunModal, which returns once that press has ended the run. A box gets its layout from its
 * first paint, so Render must come before positions are compared or a button is clicked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KQ_Button.h"
#include "KQ_FatalBox.h"
#include "KQ_MessageBox.h"
#include "ModalDriver.h"

using namespace kqtest;

namespace {

// Closes the box on leaving the scope, also when a failed ASSERT returns early, and pumps so the
// close is finished before the next case. It is for boxes that are not run; a modal run closes its
// own window.
struct BoxGuard {
  explicit BoxGuard(KQ_MessageBox* b) : box(b) {}
  ~BoxGuard() {
    box->Close();
    PumpPending();
  }
  KQ_MessageBox* box;
};

// The codes are read one hex digit at a time from the lowest, and each digit with a caption adds a
// button to the right. 0x0301 gives 1 (OK), skips the 0, then gives 3 (No), and the kept digits
// close up to 0x31. In 0x12345678 the 8 has no caption and drops out.
TEST(MessageBoxWindow, CodesMakeButtonsLeftToRight) {
  struct Case {
    uint32_t codes;
    std::vector<std::string> captions;
    uint32_t packed;
  };
  const Case cases[] = {
      {0, {"OK"}, 0x1},
      {0x32, {"Yes", "No"}, 0x32},
      {0x0301, {"OK", "No"}, 0x31},
      {0x654, {"Cancel", "Abort", "Retry"}, 0x654},
      {0x8F, {"OK"}, 0x1},  // no code with a caption: one OK
      {0x12345678, {"Ignore", "Retry", "Abort", "Cancel", "No", "Yes", "OK"}, 0x1234567},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.codes);
    auto* box = new KQ_MessageBox(nullptr, "Caption", "Text", c.codes);
    BoxGuard guard(box);
    // An ASSERT, because the loop below indexes the buttons by the expected count.
    ASSERT_EQ(box->count, c.captions.size());
    EXPECT_EQ(box->codes, c.packed);
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_STREQ(box->buttons[i]->name.text, c.captions[i].c_str());
    EXPECT_EQ(box->closeButton, nullptr);
    EXPECT_EQ(box->extraButton, nullptr);
    EXPECT_FALSE(box->style & KQWS_QUITONDESTROY);
    EXPECT_TRUE(box->style & KQWS_CAPTIONDRAG);
    EXPECT_STREQ(box->name.text, "Caption");
  }
}

TEST(MessageBoxWindow, SizesItselfToTheTextAndCentresTheButtonRow) {
  struct Case {
    const char* text;
    uint32_t codes;
  };
  const Case cases[] = {
      {"A fairly long line of text for one button", 0}, {"Short", 0x32}, {"Short", 0x654}, {"A", 0x1234567},
      {"First line\nsecond line\nthird", 0x32},
  };
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* box = new KQ_MessageBox(nullptr, "Size", c.text, c.codes);
    BoxGuard guard(box);
    Render(box);  // the first paint lays out
    const SIZE text = MeasureText(c.text);
    const int n = static_cast<int>(box->count);
    int w = text.cx + 16;
    // The row needs 54 pixels a button, and the test against 12 differs from the 16 that is then
    // added. With two buttons a text width giving 121 stays, as 120 is not more, while 119 becomes
    // 124.
    if (54 * n + 12 > w) w = 54 * n + 16;
    EXPECT_EQ(box->width, w);
    EXPECT_EQ(box->height, text.cy + 64);
    EXPECT_EQ(box->x, (sw - box->width) / 2);
    EXPECT_EQ(box->y, (sh - box->height) / 2);
    for (int i = 0; i < n; ++i) {
      const KQ_Button* b = box->buttons[i];
      // The row is 54 * n - 4 wide, since the last button has no gap after it. At width 124 two
      // buttons start at 10 and 64, leaving 10 pixels on either side.
      EXPECT_EQ(b->x, (box->width - 54 * n + 4) / 2 + 54 * i);
      EXPECT_EQ(b->y, box->height - 26);
      EXPECT_EQ(b->width, 50);
      EXPECT_EQ(b->height, 18);
    }
  }
}

TEST(MessageBoxWindow, DrawsItsTextInYellowBelowTheCaption) {
  auto* box = new KQ_MessageBox(nullptr, "Look", "Some text", 0);
  BoxGuard guard(box);
  // The first paint changes the box's size, so the pixels are taken from a second one.
  Render(box);
  auto s = Render(box);
  const SIZE text = MeasureText("Some text");
  EXPECT_GT(s->Count(0x00FFFF, 8, 30, 8 + text.cx, 30 + text.cy), 0);
  EXPECT_EQ(s->Count(0x00FFFF, 0, 0, box->width, 30), 0) << "nothing of the text above its rectangle";
  EXPECT_EQ(s->at(4, 4), 0x800000u) << "the caption bar of a popup";
}

TEST(MessageBoxWindow, TakesTheParentsCaptionImageAndIcon) {
  KQ_PopupWindow* owner = NewPopup(nullptr, 10, 10, 100, 80);
  std::vector<uint32_t> pixels(8 * 8, 0x00FF0000);
  KQ_Image image{8, 8, 32, 0, nullptr, pixels.data(), 8 * 8 * 4};
  owner->SetCaptionImage(&image);
  HICON icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  owner->SetIcon(icon);
  auto* box = new KQ_MessageBox(owner, "Owned", "Text", 0);
  // The owner goes before the box is examined, so the image checked below cannot be one that
  // depends on the owner.
  owner->Close();
  PumpPending();
  BoxGuard guard(box);
  ASSERT_NE(box->captionImage, nullptr);
  EXPECT_EQ(box->captionImage->width, 8);
  EXPECT_EQ(box->icon, icon);
  EXPECT_EQ(box->parent, nullptr) << "always a top-level window of its own";
}

TEST(MessageBoxWindow, RunReturnsThePressedButtonsCode) {
  struct Case {
    const char* name;
    uint32_t codes;
    int pressed;  // button index, or -1 for the system close command
    int result;
  };
  const Case cases[] = {
      {"OK", 0, 0, KQ_MB_OK},
      {"No of Yes/No", 0x32, 1, KQ_MB_NO},
      {"Retry of three", 0x654, 2, KQ_MB_RETRY},
      {"Alt+F4", 0x32, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDriver driver;
    driver.Then([&c](KQ_PopupWindow* w) {
      auto* box = static_cast<KQ_MessageBox*>(w);
      Render(box);  // laid out by its first paint
      if (c.pressed < 0) SendMessageA(box->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      else Click(box->buttons[c.pressed]);
    });
    // The action is queued before the run starts, because RunModal does not return until something
    // ends it.
    auto* box = new KQ_MessageBox(nullptr, "Run", "Pick one", c.codes);
    EXPECT_EQ(box->RunModal(), c.result);
    EXPECT_EQ(driver.performed(), 1);
    // The next case's driver acts on the newest popup in this list, so the old box has to be gone
    // first.
    EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 20000));
  }
}

TEST(MessageBoxWindow, FatalBoxesUseTheToolkitsBoxByDefault) {
  std::string caption;
  ModalDriver driver;
  driver.Then([&caption](KQ_PopupWindow* w) {
    auto* box = static_cast<KQ_MessageBox*>(w);
    // Copied here because the box belongs to the call and is closed by the time the caption is
    // compared.
    caption = box->name.text;
    Render(box);
    // A failed ASSERT leaves just this lambda; the run then lasts until the driver's watchdog ends
    // it.
    ASSERT_EQ(box->count, 2u);
    Click(box->buttons[1]);
  });
  EXPECT_EQ(KQ_ShowFatal("KQ_Thread Fatal Error", "Cannot create thread. Try again?", 0x32), KQ_MB_NO);
  EXPECT_EQ(caption, "KQ_Thread Fatal Error");
  EXPECT_TRUE(ovktest::PumpUntil([] { return PopupWindowList == nullptr; }, 20000));
}

}  // namespace
