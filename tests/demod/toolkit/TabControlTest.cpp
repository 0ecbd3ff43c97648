/*
 * Checks how a tab control keeps its selection, shown page and page count in step, and how it lays
 * out and reacts to its tabs. One table-driven test replays short sequences of operations and
 * compares the state after every step; the others render the control and send it mouse messages. A
 * shared counter records page change reports, which a click must raise and program calls must not.
 * Tests end by discarding the control, which pumps messages before and after the close.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsHarness.h"
#include "KQ_TabControl.h"

using namespace kqtest;

namespace {

class TabControlTest : public testing::Test {
 protected:
  // The handler is attached before the control is shown, so a report made while showing would be
  // counted too.
  KQ_TabControl* Make(int32_t pages, int w = 300, int h = 200) {
    auto* t = new KQ_TabControl(root.get(), 10, 10, w, h, pages);
    t->OnPageChanged.Set(&Changed, &changes);
    t->Show(SW_SHOW);
    return t;
  }
  static void Changed(void* counter, KQ_TabControl*) { ++*static_cast<int*>(counter); }
  // Which pages are shown, as a string of 0 and 1.
  static std::string Shown(const KQ_TabControl* t) {
    // One character for each page in index order, so "0010" means that page 2 of four is shown. No
    // pages give an empty string.
    std::string s;
    for (const KQ_Window* p : t->pages) s += (p->state & KQSTATE_SHOWN) ? '1' : '0';
    return s;
  }
  // The pages are windows with handles: their closes are let through
  // before the control goes, so none waits behind another.
  static void Discard(KQ_TabControl* t) {
    PumpPending();
    t->Close();
    PumpPending();
  }
  RootWindow root{400, 300};
  int changes = 0;
};

TEST_F(TabControlTest, SelectionFollowsPageCountInsertAndRemove) {
  // INSERT and REMOVE take a page index, COUNT a new number of pages, and SELECT an index that may
  // lie outside the range.
  enum Op { COUNT, INSERT, REMOVE, SELECT };
  struct Step {
    Op op;
    int32_t value;
    int32_t selected;   // afterwards
    const char* shown;  // afterwards
  };
  // Steps run in order on one control, each starting from the state the last one left. In "insert
  // before the selection", selecting 1 of three pages gives "010"; a page inserted at 0 then moves
  // the selection to 2 and gives "0010", so the same page stays shown.
  struct Case {
    const char* what;
    int32_t pages;
    std::vector<Step> steps;
  } cases[] = {
      {"no pages keep no selection", 0, {{SELECT, 2, -1, ""}, {COUNT, 0, -1, ""}, {REMOVE, 0, -1, ""}}},
      {"first pages select the first", 0, {{COUNT, 3, 0, "100"}}},
      {"selection is clamped", 3, {{SELECT, 7, 2, "001"}, {SELECT, -4, 0, "100"}}},
      {"shrinking closes the last pages", 4, {{SELECT, 3, 3, "0001"}, {COUNT, 2, 1, "01"}}},
      {"insert before the selection keeps its page", 3, {{SELECT, 1, 1, "010"}, {INSERT, 0, 2, "0010"}}},
      {"insert after the selection", 2, {{INSERT, 9, 0, "100"}}},
      {"removing the selected page selects the one before", 3, {{SELECT, 2, 2, "001"}, {REMOVE, 2, 1, "01"}}},
      {"removing the first selected page shows the next", 3, {{REMOVE, 0, 0, "10"}}},
      {"removing beyond the count does nothing", 2, {{REMOVE, 2, 0, "10"}}},
      {"removing every page", 2, {{REMOVE, 0, 0, "1"}, {REMOVE, 0, -1, ""}}},
      {"insert into an empty control", 0, {{INSERT, 0, 0, "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KQ_TabControl* t = Make(c.pages);
    for (const Step& s : c.steps) {
      switch (s.op) {
        case COUNT: t->SetPageCount(s.value); break;
        case INSERT: t->InsertPage(s.value); break;
        case REMOVE: t->RemovePage(s.value); break;
        // SetSelected returns the index in force after clamping, not the one asked for: 7 of three
        // pages returns 2, and no pages return -1.
        case SELECT: EXPECT_EQ(t->SetSelected(s.value), s.selected); break;
      }
      EXPECT_EQ(t->selected, s.selected);
      EXPECT_EQ(t->pageCount, static_cast<int32_t>(t->pages.size()));
      EXPECT_EQ(Shown(t), s.shown);
    }
    Discard(t);
  }
  EXPECT_EQ(changes, 0) << "program changes are not reported";
}

TEST_F(TabControlTest, PagesKeepTheirIdentityOnInsert) {
  KQ_TabControl* t = Make(3);
  // The window pointer is the page's identity; its index is not. Inserting at the selected index
  // itself pushes the page up, so the selection moves from 1 to 2 with it.
  KQ_Window* second = t->pages[1];
  t->SetSelected(1);
  t->InsertPage(1);
  EXPECT_EQ(t->pages[2], second);
  EXPECT_EQ(t->selected, 2);
  Discard(t);
}

TEST_F(TabControlTest, TopTabsAndClicks) {
  KQ_TabControl* t = Make(3);
  const char* names[] = {"A", "BB", "CCC"};
  for (int i = 0; i < 3; ++i) t->pages[i]->SetText(names[i]);
  Render(t);
  ASSERT_EQ(t->tabRects.size(), 3u);
  int left = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    // A gap of 13 comes before every tab, the first included, and whole-number division drops the
    // rest of 40 / 3. Each tab is as wide as its text, and the next gap starts at its right edge.
    left += 13;  // 2 x 20 / 3
    EXPECT_EQ(t->tabRects[i].left, left);
    EXPECT_EQ(t->tabRects[i].right - t->tabRects[i].left, MeasureText(names[i]).cx);
    left = t->tabRects[i].right;
  }
  // The selected page fills the frame under the tabs, inside the bevel.
  const KQ_Window* page = t->pages[0];
  EXPECT_EQ(page->x, 2);
  EXPECT_EQ(page->y, 19 + 2);
  EXPECT_EQ(page->width, 300 - 4);
  // The frame runs from 19 to 199, so the page covers rows 21 to 197, which is 177 rows with both
  // ends counted.
  EXPECT_EQ(page->height, (199 - 2) - (19 + 2) + 1);  // both edges move 2 inward
  EXPECT_EQ(page->backgroundColor, t->pageColor);

  const RECT third = t->tabRects[2];
  const int cx = (third.left + third.right) / 2;
  ParkPointer(t->handle, t, cx, 10);
  // The move comes first because it sets the hover tab, which is checked before the button goes
  // down.
  Mouse(t->handle, WM_MOUSEMOVE, 0, cx, 10);
  EXPECT_EQ(t->hover, 2);
  Mouse(t->handle, WM_LBUTTONDOWN, MK_LBUTTON, cx, 10);
  Mouse(t->handle, WM_LBUTTONUP, 0, cx, 10);
  EXPECT_EQ(t->selected, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Shown(t), "001");
  // The selected tab is never the hover tab: clicking it changes nothing.
  Render(t);
  Mouse(t->handle, WM_MOUSEMOVE, 0, cx, 10);
  EXPECT_EQ(t->hover, -1);
  Mouse(t->handle, WM_LBUTTONDOWN, MK_LBUTTON, cx, 10);
  EXPECT_EQ(changes, 1);
  // Below the tab strip nothing is hovered.
  Mouse(t->handle, WM_MOUSEMOVE, 0, (t->tabRects[0].left + t->tabRects[0].right) / 2, 30);
  EXPECT_EQ(t->hover, -1);
  // The press before this had no release, so a press on the selected tab must not take the capture
  // at all.
  EXPECT_FALSE(t->state & KQSTATE_CAPTURE);
  Discard(t);
}

TEST_F(TabControlTest, NoTabsStyleIsOnlyAFrame) {
  KQ_TabControl* t = Make(2);
  t->AddStyle(KQWS_NOTABS);
  auto dib = Render(t);
  const KQ_Window* page = t->pages[0];
  EXPECT_EQ(page->x, 2);
  // Without a tab strip the page starts right inside the bevel, at 2 and not 21, and gets the full
  // height less 2 on each side.
  EXPECT_EQ(page->y, 2);
  EXPECT_EQ(page->width, 300 - 4);
  EXPECT_EQ(page->height, 200 - 4);
  EXPECT_NE(dib->at(0, 0), dib->at(299, 199)) << "raised: light and dark edges";
  Mouse(t->handle, WM_MOUSEMOVE, 0, 40, 10);
  Mouse(t->handle, WM_LBUTTONDOWN, MK_LBUTTON, 40, 10);
  EXPECT_EQ(t->selected, 0);
  EXPECT_EQ(t->hover, -1);
  EXPECT_EQ(changes, 0);
  Discard(t);
}

}  // namespace
