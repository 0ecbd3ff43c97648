/*
 * Drives check boxes, labels, auto labels and group boxes with simulated mouse input and offscreen
 * rendering, then compares their fields and pixels with fixed expectations. Controls are created
 * as children of a RootWindow, changed through setters or mouse messages, and read back directly.
 * Painting does part of the work under test: it computes the check box's hit rectangle and the
 * inset a group box paints in. A Render call therefore has to come before the clicks or reads that
 * depend on it.
 */
#include <gtest/gtest.h>

#include <map>

#include "ControlsHarness.h"
#include "KQ_AutoLabel.h"
#include "KQ_Button.h"
#include "KQ_CheckBox.h"
#include "KQ_GroupBox.h"
#include "KQ_Label.h"

using namespace kqtest;

namespace {

// The handlers hold pointers into the clicks map. Map nodes do not move when further boxes are
// added, so the pointers stay valid.
class CheckBoxTest : public testing::Test {
 protected:
  // 100 x 20 with the box left and centred vertically: box (0, 3)-(14, 17).
  KQ_CheckBox* Make(int y, int32_t group = 0) {
    auto* box = new KQ_CheckBox(root.get(), 10, y, 100, 20, "text");
    box->group = group;
    // A box created after another was closed can get the same address, so the count for that key
    // starts again at zero.
    clicks[box] = 0;
    box->OnClick.Set(&CountClick, &clicks[box]);
    box->Show(SW_SHOW);
    return box;
  }
  // The default point is the centre of the box: 14 / 2 = 7 across and 3 + 14 / 2 = 10 down. It
  // hits only with the default alignment and after a paint has set the box rectangle.
  void Click(KQ_CheckBox* box, int x = 7, int y = 10) {
    Press(root.hwnd(), box, x, y);
    Release(root.hwnd(), box, x, y);
  }
  RootWindow root{300, 200};
  std::map<KQ_Window*, int> clicks;
};

TEST_F(CheckBoxTest, OnlyAPressAndReleaseInTheBoxToggles) {
  KQ_CheckBox* box = Make(10);
  Render(root.get());  // the box rectangle comes from a paint
  EXPECT_EQ(box->client.left, 0);
  EXPECT_EQ(box->client.top, 3);
  EXPECT_EQ(box->client.right, 14);

  Click(box, 50, 10);  // on the text
  EXPECT_EQ(box->checked, 0);
  // Leaving the box with the button held drops the pressed state, and the release on the text then
  // toggles nothing.
  Press(root.hwnd(), box, 7, 10);
  EXPECT_EQ(box->pressed, 1);
  Drag(root.hwnd(), box, 50, 10);
  EXPECT_EQ(box->pressed, 0);
  Release(root.hwnd(), box, 50, 10);
  EXPECT_EQ(box->checked, 0);
  EXPECT_EQ(clicks[box], 0);

  Click(box);
  EXPECT_EQ(box->checked, 1);
  box->SetChecked(KQ_CHECK_INDETERMINATE);
  Click(box);
  EXPECT_EQ(box->checked, 1) << "indeterminate goes to checked";
  Click(box);
  EXPECT_EQ(box->checked, 0);
  // The three clicks inside the box are counted; SetChecked, the click on the text and the drag
  // out add none.
  EXPECT_EQ(clicks[box], 3);
  EXPECT_EQ(root->capturedChild, nullptr);
}

TEST_F(CheckBoxTest, CheckingByMouseClearsTheGroupWithoutTheirClicks) {
  KQ_CheckBox* a = Make(10, 3);
  KQ_CheckBox* b = Make(40, 3);
  KQ_CheckBox* other = Make(70, 4);
  // A radio button with the same number is no check box and stays down.
  auto* radio = new KQ_Button(root.get(), 200, 10, 40, 20, "r");
  radio->SetKind(KQ_BUTTON_RADIO);
  radio->group = 3;
  radio->SetDown(1);
  other->SetChecked(1);
  // One paint of the root gives the boxes their rectangles, without which the clicks below would
  // miss.
  Render(root.get());

  Click(a);
  Click(b);
  EXPECT_EQ(a->checked, 0);
  EXPECT_EQ(b->checked, 1);
  EXPECT_EQ(other->checked, 1);
  EXPECT_EQ(radio->down, 1);
  // Clicking b cleared a, yet a still has just the one click of its own.
  EXPECT_EQ(clicks[a], 1);
  EXPECT_EQ(clicks[b], 1);

  Click(b);
  EXPECT_EQ(a->checked + b->checked, 0) << "a group may end empty";

  a->SetChecked(1);
  b->SetChecked(1);
  EXPECT_EQ(a->checked, 0) << "SetChecked(1) clears the group too";
  // One click on a and two on b make 3, so the SetChecked calls reported nothing, even where they
  // cleared the other box.
  EXPECT_EQ(clicks[a] + clicks[b], 3);
}

TEST_F(CheckBoxTest, StatePixels) {
  // Box at (10, 13): frame 2, so the inside is (12, 15)-(22, 25).
  struct Case {
    int32_t state;
    bool grey, mark;
  } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    KQ_CheckBox* box = Make(10);
    box->SetChecked(c.state);
    auto s = Render(root.get());
    const COLORREF fill = c.grey ? 0x808080 : 0x000000;
    EXPECT_EQ(s->at(12, 15), fill) << "inside corner";
    // The right and bottom edges are exclusive, so (21, 24) is the last inside pixel of the range
    // that ends at (22, 25).
    EXPECT_EQ(s->at(21, 24), fill);
    EXPECT_EQ(s->Count(0x00FF00, 12, 15, 22, 25) > 0, c.mark);
    // Equal counts over the whole surface and over the inside mean that no pixel of the mark's
    // colour lies on the frame or the caption.
    EXPECT_EQ(s->Count(0x00FF00, 0, 0, 300, 200), s->Count(0x00FF00, 12, 15, 22, 25)) << "mark inside the box";
    box->Close();
  }
}

TEST_F(CheckBoxTest, BoxPlacementPerAlignment) {
  // The alignment adds a horizontal part (0 left, 1 centre, 2 right) to a vertical one (0 top, 4
  // centre, 8 bottom). With a box of 14 in 100 x 20, centring gives 43 across and 3 down, right
  // gives 86 and bottom gives 6.
  struct Case {
    int32_t alignment;
    RECT box;
  } cases[] = {
      {4, {0, 3, 14, 17}}, {1 | 4, {43, 3, 57, 17}}, {2 | 4, {86, 3, 100, 17}},
      {0, {0, 0, 14, 14}}, {8, {0, 6, 14, 20}},      {1 | 8, {43, 6, 57, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    KQ_CheckBox* box = Make(10);
    box->SetAlignment(c.alignment);
    Render(root.get());
    EXPECT_TRUE(EqualRect(&box->client, &c.box))
        << box->client.left << "," << box->client.top << "," << box->client.right << "," << box->client.bottom;
    box->Close();
  }
}

TEST(LabelTest, BracketBehindTheTextInTheBlendedColour) {
  RootWindow root(200, 100);
  auto* label = new KQ_Label(root.get(), 10, 10, 100, 20, "", 5);
  label->AddStyle(KQWS_BRACKET);
  label->Show(SW_SHOW);
  auto s = Render(root.get());
  const COLORREF line = ColorInterpolate(0x404040, 0x00FFFF, 2, 1);
  EXPECT_EQ(s->at(10 + 50, 10 + 10), line) << "the level part at half height";
  // Five pixels above the line the background shows, so the bracket is a line and not a filled
  // area.
  EXPECT_EQ(s->at(10 + 50, 10 + 5), COLORREF{0x404040});
  EXPECT_EQ(s->at(10 + 5, 10 + 15), line) << "the rising left end";
  label->RemoveStyle(KQWS_BRACKET);
  EXPECT_EQ(Render(root.get())->at(10 + 50, 10 + 10), COLORREF{0x404040});
}

TEST(AutoLabelTest, GrowsRightAndUpKeepingLeftAndBottom) {
  RootWindow root(200, 100);
  auto* label = new KQ_AutoLabel(root.get(), 100, 300, 10, 10, "A");
  label->Show(SW_SHOWNOACTIVATE);
  Render(label);
  const int left = label->x, bottom = label->y + label->height, narrow = label->width, lineHeight = label->height;
  EXPECT_EQ(left, 100);
  EXPECT_EQ(bottom, 310);
  EXPECT_GT(narrow, 8) << "the frame's share is 8";

  label->SetText("A much longer text\non two lines");
  Render(label);
  Render(label);
  EXPECT_EQ(label->x, left);
  // The height grows while the bottom stays at 310, so y has to move up by as much as the height
  // gains.
  EXPECT_EQ(label->y + label->height, bottom);
  EXPECT_GT(label->width, narrow);
  EXPECT_GT(label->height, lineHeight);
  const int wide = label->width;
  Render(label);
  EXPECT_EQ(label->width, wide) << "a paint without a change keeps the size";
  EXPECT_EQ(label->style & KQWS_QUITONDESTROY, 0u);
}

// Records the client rectangle that the frame leaves to Paint.
class ProbeGroupBox : public KQ_GroupBox {
 public:
  using KQ_GroupBox::KQ_GroupBox;
  // The copy is taken before the base class paints, so it holds the rectangle as the frame left
  // it.
  void Paint() override {
    seen = client;
    KQ_GroupBox::Paint();
  }
  RECT seen{};
};

TEST(GroupBoxTest, FrameKindDecidesTheInset) {
  RootWindow root(300, 200);
  struct Case {
    // Kind 0 insets by the border size. Kind 1 insets by half the radius, rounded down (10 gives
    // 5, 7 gives 3), and the border of 2 in the third case adds nothing to its 10.
    int32_t kind, radius, border, inset;
  } cases[] = {{0, 10, 1, 1}, {1, 10, 1, 5}, {1, 20, 2, 10}, {1, 7, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.radius << "/" << c.border);
    auto* box = new ProbeGroupBox(root.get(), 10, 10, 120, 80, "Group");
    box->SetFrameKind(c.kind);
    box->SetRadius(c.radius);
    box->SetBorderSize(c.border);
    Render(box);
    EXPECT_EQ(box->seen.left, c.inset);
    EXPECT_EQ(box->seen.top, c.inset);
    EXPECT_EQ(box->seen.right, 120 - c.inset);
    EXPECT_EQ(box->seen.bottom, 80 - c.inset);
    box->Close();
    PumpPending();
  }
}

TEST(GroupBoxTest, EtchedFramePixels) {
  RootWindow root(300, 200);
  auto* box = new KQ_GroupBox(root.get(), 10, 10, 120, 80, "");
  box->SetFrameKind(1);
  auto s = Render(box);
  // Border 1: the dark line on row 0, the light one on row 1, mid-edge.
  EXPECT_EQ(s->at(60, 0), ColorPonderate(0x606060, 1, 3));
  EXPECT_EQ(s->at(60, 1), COLORREF{0x606060});
  EXPECT_EQ(s->at(60, 40), COLORREF{0x404040});
  EXPECT_EQ(s->at(0, 0), COLORREF{0x404040}) << "rounded corner";
}

}  // namespace
