/*
 * Checks a list box through its strings, tick marks, scroll bar and mouse messages. Make fills a
 * list with numbered rows and counts its clicks in the fixture, Render paints it before the bar or
 * pixels are examined, and Discard closes it. Row positions are worked out as 2 for the border
 * plus 15 per row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsHarness.h"
#include "KQ_ListBox.h"

using namespace kqtest;

namespace {

class ListBoxTest : public testing::Test {
 protected:
  // 120 x 79 with the border of 2: 75 pixels hold 5 rows of 15.
  KQ_ListBox* Make(int rows, int h = 79) {
    auto* l = new KQ_ListBox(root.get(), 10, 10, 120, h, false);
    for (int i = 0; i < rows; ++i) l->AddItem(("item " + std::to_string(i)).c_str());
    l->OnClick.Set(&CountClick, &clicks);
    l->Show(SW_SHOW);
    return l;
  }
  // One digit per row from row 0 on, so "00011" means that rows 3 and 4 are ticked.
  static std::string Marks(const KQ_ListBox* l) {
    std::string s;
    for (int32_t i = 0; i < l->Count(); ++i) s += l->GetCheckMark(i) ? '1' : '0';
    return s;
  }
  static void Discard(KQ_ListBox* l) {
    l->Close();
    PumpPending();
  }
  RootWindow root{300, 300};
  int clicks = 0;
};

TEST_F(ListBoxTest, CheckMarksMoveWithTheirRows) {
  KQ_ListBox* l = Make(5);
  l->SetCheckMark(3, 1);
  l->SetCheckMark(4, 1);
  // There is no row 9, so this tick is ignored.
  l->SetCheckMark(9, 1);
  EXPECT_EQ(Marks(l), "00011");
  l->RemoveItem(2);
  EXPECT_EQ(Marks(l), "0011");
  EXPECT_EQ(l->GetCheckMark(-1), 0);
  l->Clear();
  EXPECT_EQ(l->selected, -1);
  l->AddItem("again");
  EXPECT_EQ(Marks(l), "0") << "a cleared list starts unticked";
  Discard(l);
}

// The selection belongs to the string, not to the index: "a" sorts before "m" and pushes it from 0
// to 1, so selected has to move along.
TEST_F(ListBoxTest, SelectionFollowsItsStringWhenSorted) {
  KQ_ListBox* l = Make(0);
  KQStringList_Sorting(&l->items, 1);
  l->AddItem("m");
  l->selected = 0;
  l->AddItem("a");
  EXPECT_EQ(l->selected, 1);
  EXPECT_STREQ(KQStringList_Get(&l->items, l->selected), "m");
  Discard(l);
}

// Five rows fill the 75 pixels exactly and need no bar; a sixth brings one whose maximum is 1, the
// number of rows that do not fit.
TEST_F(ListBoxTest, ScrollBarOnlyWhenRowsDoNotFit) {
  struct Case {
    int rows;
    bool bar;
  } cases[] = {{5, false}, {6, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    KQ_ListBox* l = Make(c.rows);
    Render(l);
    ASSERT_EQ(l->scrollBar != nullptr, c.bar);
    if (l->scrollBar) {
      EXPECT_EQ(l->scrollBar->maximum, c.rows - 5);
      EXPECT_EQ(l->scrollBar->width, KQ_ListBox::kBarWidth);
      EXPECT_EQ(l->scrollBar->x, 118 - KQ_ListBox::kBarWidth);
    }
    Discard(l);
  }
}

// A press and release in a check list both selects the row and ticks it, with a single click
// reported. The pointer then moves to row 0, so that hover and selection fall on different rows.
// Row 2 is both ticked and selected, and the selected colour wins.
TEST_F(ListBoxTest, MouseHoverSelectTickAndHighlight) {
  KQ_ListBox* l = Make(4);
  l->AddStyle(KQWS_CHECKLIST);
  Render(l);
  const int y = 2 + 15 * 2 + 7;  // row 2
  Mouse(l->handle, WM_MOUSEMOVE, 0, 40, y);
  EXPECT_EQ(l->hover, 2);
  Mouse(l->handle, WM_LBUTTONDOWN, MK_LBUTTON, 40, y);
  Mouse(l->handle, WM_LBUTTONUP, 0, 40, y);
  EXPECT_EQ(l->selected, 2);
  EXPECT_EQ(Marks(l), "0010");
  EXPECT_EQ(clicks, 1);
  Mouse(l->handle, WM_MOUSEMOVE, 0, 40, 2 + 15 * 0 + 7);
  l->SetCheckMark(3, 1);
  auto dib = Render(l);
  auto rowPixel = [&](int row) { return dib->at(110, 2 + 15 * row + 7); };
  EXPECT_EQ(rowPixel(0), 0x808080u) << "hovered";
  EXPECT_EQ(rowPixel(1), 0x000000u);
  EXPECT_EQ(rowPixel(2), 0x808080u) << "selected";
  EXPECT_EQ(rowPixel(3), 0x800000u) << "ticked only";
  // The control is 79 high, so y = 200 is outside it and no row is hovered.
  Mouse(l->handle, WM_MOUSEMOVE, 0, 40, 200);
  EXPECT_EQ(l->hover, -1);
  Discard(l);
}

TEST_F(ListBoxTest, DropDownModeHidesAfterAPickOrAPressOutside) {
  for (bool outside : {false, true}) {
    SCOPED_TRACE(outside);
    KQ_ListBox* l = Make(3);
    l->AddStyle(KQWS_DROPDOWNLIST);
    Render(l);
    // -5 is above the control, and there the press alone must hide the list and leave nothing
    // selected. 24 lies in row 1, which runs from 17 to 31.
    const int y = outside ? -5 : 2 + 15 + 7;
    Mouse(l->handle, WM_MOUSEMOVE, 0, 40, y);
    Mouse(l->handle, WM_LBUTTONDOWN, MK_LBUTTON, 40, y);
    if (!outside) Mouse(l->handle, WM_LBUTTONUP, 0, 40, y);
    EXPECT_FALSE(l->state & KQSTATE_SHOWN);
    EXPECT_EQ(l->selected, outside ? -1 : 1);
    Discard(l);
  }
}

}  // namespace
