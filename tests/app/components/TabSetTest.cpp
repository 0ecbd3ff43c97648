/*
 * Checks a tab strip with scroll buttons and a page below it, in three layers: the plain
 * arithmetic of the run first..last of shown tabs, the component's selection, scrolling and
 * layout, and the pixels it paints. Mouse messages go straight to the component's own window, and
 * a handler counts the selection changes. The component starts at 400 x 300 with tabs of 120 x 60,
 * scroll buttons of 16 and a bevel of 6, and the expected numbers follow from these unless a test
 * sets others. The painting tests extend the same fixture with distinct colours for page, inactive
 * tabs and buttons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureHelpers.h"
#include "TabWindow.h"
#include "TqdTabSet.h"
#include "qdGlobal.h"

namespace {

using capturetest::Capture;
using capturetest::Rgb;

// ---- the run of shown tabs -------------------------------------------------

TEST(TabWindowTest, ACountChangeKeepsTheWindowWhereItCan) {
  struct Case {
    const char* what;
    int first, last, count, visible;
    int wantFirst, wantLast;
  };
  // Here -1..-1 stands for no shown tab. When tabs go, the run slides back just far enough to stay
  // full: of 7 tabs the last is 6, so a run of three starts at 6 - 3 + 1 = 4. With 2 tabs it
  // shrinks to 0..1.
  const Case cases[] = {
      {"an empty window starts at 0", -1, -1, 10, 3, 0, 2},
      {"fewer tabs than room", -1, -1, 2, 3, 0, 1},
      {"a window that still fits keeps its first tab", 4, 6, 8, 3, 4, 6},
      {"more tabs fill a short window", 0, 1, 10, 3, 0, 2},
      {"a window past the new end ends at the last tab", 5, 7, 7, 3, 4, 6},
      {"a window past the end of very few tabs", 5, 7, 2, 3, 0, 1},
      {"no tabs empty the window", 5, 7, 0, 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTabWindow w{c.first, c.last};
    w.CountChanged(c.count, c.visible);
    EXPECT_EQ(w.First, c.wantFirst);
    EXPECT_EQ(w.Last, c.wantLast);
  }
}

TEST(TabWindowTest, BringingATabIntoViewMovesTheWindowTheLeast) {
  struct Case {
    int first, last, index;
    bool moved;
    int wantFirst, wantLast;
  };
  const Case cases[] = {
      {0, 2, 7, true, 5, 7},    // after the window: it ends there
      {5, 7, 1, true, 1, 3},    // before it: it starts there
      {5, 7, 6, false, 5, 7},   // inside it
      {8, 9, 8, false, 8, 9},   // inside a short window at the end
      {0, 2, 10, false, 0, 2},  // no such tab
      {0, 2, -1, false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " showing " << c.index);
    TTabWindow w{c.first, c.last};
    // There is room for 3 tabs out of 10. The result tells whether the run moved; an index that is
    // no tab, 10 or -1, leaves it alone, and a short run that already holds the tab is not filled
    // up.
    EXPECT_EQ(w.BringIntoView(c.index, 3, 10), c.moved);
    EXPECT_EQ(w.First, c.wantFirst);
    EXPECT_EQ(w.Last, c.wantLast);
  }
}

// ---- the component ----------------------------------------------------------

class TabSetTest : public vcltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host->SetBounds(0, 0, 450, 350);
    tabs = Place<TqdTabSet>(host, 0, 0, 400, 300);
    tabs->OnChange = [this](TObject*) { ++changes; };
  }
  void Mouse(UINT msg, int x, int y) {
    SendMessageA(tabs->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  void Click(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
  }
  void ClickButton(int button) {
    const TRect r = tabs->GetButtonRect(button);
    Click(r.left + 4, r.top + 4);
  }
  std::pair<int, int> Shown() const { return {tabs->FirstVisible(), tabs->LastVisible()}; }

  TqdTabSet* tabs = nullptr;
  int changes = 0;
};

TEST_F(TabSetTest, StartsAsAnEmptyStripOfTheDefaultSize) {
  EXPECT_EQ(tabs->Width(), 400);
  EXPECT_EQ(tabs->Height(), 300);
  EXPECT_EQ(tabs->TabCount(), 0);
  EXPECT_EQ(tabs->CurrentIndex(), -1);
  EXPECT_EQ(tabs->VisibleTabs(), 0);
  EXPECT_EQ(Shown(), std::make_pair(-1, -1));
  EXPECT_EQ(tabs->ItemAtPos(10, 10), -1);
  EXPECT_EQ(tabs->ButtonAtPos(390, 5), -1);
  EXPECT_EQ(tabs->InactiveColor(), clBtnFace);
  EXPECT_EQ(tabs->ScrollerColor(), clBtnFace);
}

TEST_F(TabSetTest, ScrollingThroughTenTabsOnFourHundredPixels) {
  tabs->SetTabCount(10);
  EXPECT_EQ(tabs->VisibleTabs(), 3) << "(400 - 2 * 16) / 120";
  EXPECT_EQ(Shown(), std::make_pair(0, 2));
  // The buttons take the last 32 pixels: back from 368, forward from 384. ButtonAtPos gives 0 for
  // back and 1 for forward, and -1 also over a button that has nowhere to scroll.
  EXPECT_EQ(tabs->ButtonAtPos(370, 5), -1) << "back cannot scroll at the first tab";
  EXPECT_EQ(tabs->ButtonAtPos(390, 5), 1);

  tabs->SetCurrentIndex(7);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Shown(), std::make_pair(5, 7));
  EXPECT_EQ(tabs->ButtonAtPos(370, 5), 0);
  EXPECT_EQ(tabs->ButtonAtPos(390, 5), 1);

  ClickButton(tsForward);
  ClickButton(tsForward);
  EXPECT_EQ(Shown(), std::make_pair(7, 9));
  EXPECT_EQ(tabs->ButtonAtPos(390, 5), -1) << "forward cannot scroll at the last tab";
  ClickButton(tsForward);
  EXPECT_EQ(Shown(), std::make_pair(7, 9));
  EXPECT_EQ(tabs->CurrentIndex(), 7) << "scrolling selects nothing";
  EXPECT_EQ(changes, 1);

  ClickButton(tsBack);
  EXPECT_EQ(Shown(), std::make_pair(6, 8));
}

TEST_F(TabSetTest, AClickSelectsTheTabUnderItOnlyWhenPressedAndReleasedThere) {
  tabs->SetTabCount(10);
  Click(130, 30);
  EXPECT_EQ(tabs->CurrentIndex(), 1);
  EXPECT_EQ(changes, 1);

  // The press is on tab 0 and the release on tab 2, while tab 1 is selected, so choosing either of
  // them by mistake would show.
  Mouse(WM_LBUTTONDOWN, 10, 30);
  Mouse(WM_LBUTTONUP, 250, 30);
  EXPECT_EQ(tabs->CurrentIndex(), 1) << "released on another tab";
  Click(10, 100);
  EXPECT_EQ(tabs->CurrentIndex(), 1) << "a click on the page";
  Click(130, 30);
  EXPECT_EQ(changes, 1) << "the selected tab again";

  struct Case {
    int x, y, item;
  };
  // A tab owns its left and top edges but not its right and bottom ones: x = 119 is still tab 0,
  // 120 is tab 1, and x = 360 or y = 60 is outside.
  const Case hits[] = {{0, 0, 0}, {119, 59, 0}, {120, 0, 1}, {359, 30, 2}, {360, 30, -1}, {10, 60, -1}, {-1, 10, -1}};
  for (const Case& h : hits) EXPECT_EQ(tabs->ItemAtPos(h.x, h.y), h.item) << h.x << "," << h.y;
  tabs->SetCurrentIndex(7);
  EXPECT_EQ(tabs->ItemAtPos(10, 10), 5) << "the first shown tab";
}

TEST_F(TabSetTest, SelectingOutsideTheTabsClearsTheSelection) {
  tabs->SetTabCount(4);
  tabs->SetCurrentIndex(2);
  // With 4 tabs, index 4 is one past the end. It counts as none and fires a change, since 2 was
  // selected; -7 then finds nothing left to change.
  tabs->SetCurrentIndex(4);
  EXPECT_EQ(tabs->CurrentIndex(), -1);
  EXPECT_EQ(changes, 2);
  tabs->SetCurrentIndex(-7);
  EXPECT_EQ(changes, 2) << "already none";
}

TEST_F(TabSetTest, FewerTabsThanTheSelectedOneClearTheSelection) {
  tabs->SetTabCount(10);
  tabs->SetCurrentIndex(8);
  changes = 0;
  std::pair<int, int> seenInHandler;
  // This handler replaces the fixture's, so it has to count as well. What it sees proves the
  // order: selecting 8 had shown 6..8, and the run is moved to 2..4 before the event fires.
  tabs->OnChange = [&](TObject*) {
    ++changes;
    seenInHandler = Shown();
  };
  tabs->SetTabCount(5);
  EXPECT_EQ(tabs->CurrentIndex(), -1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seenInHandler, std::make_pair(2, 4)) << "the window already ends at the new last tab";
  tabs->SetTabCount(6);
  EXPECT_EQ(changes, 1) << "more tabs keep the selection as it is";
  EXPECT_EQ(Shown(), std::make_pair(2, 4));
  tabs->SetTabCount(-3);
  EXPECT_EQ(tabs->TabCount(), 0);
  EXPECT_EQ(Shown(), std::make_pair(-1, -1));
}

TEST_F(TabSetTest, AResizeRefitsTheWindowAndKeepsTheSelectedTabInView) {
  tabs->SetTabCount(10);
  tabs->SetCurrentIndex(7);  // 5..7
  // (800 - 32) / 120 gives 6 tabs. Six from tab 5 would run past 9, so the run begins at 4.
  tabs->SetWidth(800);
  EXPECT_EQ(tabs->VisibleTabs(), 6);
  EXPECT_EQ(Shown(), std::make_pair(4, 9)) << "the window ends at the last tab";
  // (150 - 32) / 120 is 0, raised to 1. Cutting 4..9 down to its first tab would show 4; the run
  // goes to the selected 7 instead.
  tabs->SetWidth(150);
  EXPECT_EQ(tabs->VisibleTabs(), 1) << "at least one";
  EXPECT_EQ(Shown(), std::make_pair(7, 7));
  tabs->SetWidth(400);
  tabs->SetTabWidth(60);
  EXPECT_EQ(tabs->VisibleTabs(), 6);
  EXPECT_EQ(Shown(), std::make_pair(4, 9));
  tabs->SetTabWidth(0);
  EXPECT_EQ(tabs->TabWidth(), 1);
  tabs->SetTabWidth(120);
  // Wider buttons cost room for tabs too: (400 - 200) / 120 is 1.
  tabs->SetScrollerWidth(100);
  EXPECT_EQ(tabs->VisibleTabs(), 1);
  EXPECT_EQ(Shown(), std::make_pair(7, 7));
}

TEST_F(TabSetTest, ChildrenSitOnThePageInsideItsBevel) {
  auto* child = Place<vcltest::TBox>(tabs, 0, 0, 10, 10);
  child->SetAlign(alClient);
  // The bevel takes 6 on all sides, and the tabs 60 more at the top. After the two setters the
  // child has moved without a new SetAlign, so they lay the children out again.
  EXPECT_EQ(child->BoundsRect(), TRect(6, 66, 394, 294));
  tabs->SetBevelWidth(2);
  tabs->SetTabHeight(30);
  EXPECT_EQ(child->BoundsRect(), TRect(2, 32, 398, 298));
}

TEST_F(TabSetTest, TheBevelIsBoundedByTheTabsAndTheClient) {
  struct Case {
    int bevel, tabWidth, tabHeight, width, want;
  };
  // In order: 6 fits as it is; half the tab height, 60 / 2 = 30; the whole tab width, 20; half the
  // client width, 30 / 2 = 15. The smallest bound wins.
  const Case cases[] = {{6, 120, 60, 400, 6}, {40, 120, 60, 400, 30}, {40, 20, 60, 400, 20}, {40, 120, 200, 30, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bevel " << c.bevel);
    tabs->SetBevelWidth(c.bevel);
    tabs->SetTabWidth(c.tabWidth);
    tabs->SetTabHeight(c.tabHeight);
    tabs->SetWidth(c.width);
    EXPECT_EQ(tabs->AdjustBevel(), c.want);
  }
}

TEST_F(TabSetTest, OnDrawPaintsEveryShownTabWithItsFace) {
  struct Call {
    int index;
    TRect r;
    bool active;
  };
  std::vector<Call> calls;
  tabs->OnDraw = [&](TObject*, int i, const TRect& r, bool active) { calls.push_back({i, r, active}); };
  tabs->SetTabCount(10);
  tabs->SetCurrentIndex(6);  // 4..6
  DibSurface s(400, 300);
  Capture(tabs, s);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].index, 6) << "the selected tab first, with the page";
  EXPECT_TRUE(calls[0].active);
  // Tab 6 is the third cell, 240..360, less the bevel of 6 at left, right and top. Nothing is
  // taken off at the bottom, where the tab meets the page at 60.
  EXPECT_EQ(calls[0].r, TRect(246, 6, 354, 60));
  EXPECT_EQ(calls[1].index, 4);
  EXPECT_FALSE(calls[1].active);
  EXPECT_EQ(calls[1].r, TRect(6, 6, 114, 60));
  EXPECT_EQ(calls[2].index, 5);
  for (const Call& c : calls) EXPECT_EQ(c.r, tabs->GetTabRect(c.index));
  EXPECT_TRUE(tabs->GetTabRect(3).IsEmpty());
}

// ---- drawing ----------------------------------------------------------------

class TabSetLookTest : public TabSetTest {
 protected:
  const TColor page = RGB(100, 140, 180), inactive = RGB(60, 120, 60), scroller = RGB(90, 90, 160);
  void SetUp() override {
    TabSetTest::SetUp();
    tabs->SetColor(page);
    tabs->SetInactiveColor(inactive);
    tabs->SetScrollerColor(scroller);
  }
  // The arrow of a button as rows of '#' (arrow colour) and '.' (scroller).
  std::vector<std::string> ArrowPicture(const DibSurface& s, int button, COLORREF ink, int shift) {
    // The arrow fills 6 x 6 pixels in the middle of a 16 pixel button, so it starts (16 - 6) / 2 =
    // 5 pixels in; shift follows it when the button is pressed. A colour that is neither arrow nor
    // scroller becomes '?' and so fails the comparison.
    const TRect r = tabs->GetButtonRect(button);
    std::vector<std::string> rows;
    for (int y = 0; y < 6; ++y) {
      std::string row;
      for (int x = 0; x < 6; ++x) {
        const COLORREF c = s.at(r.left + 5 + shift + x, r.top + 5 + shift + y);
        row += c == ink ? '#' : c == Rgb(scroller) ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(TabSetLookTest, TheSelectedTabAndThePageShareOneRaisedFrame) {
  tabs->SetTabCount(10);
  tabs->SetCurrentIndex(1);
  DibSurface s(400, 300);
  Capture(tabs, s);
  const int b = 6;
  for (int i = 0; i < b; ++i) {
    SCOPED_TRACE(testing::Message() << "line " << i);
    const COLORREF light = Rgb(GetColorShadow(page, 50, b, b - i));
    const COLORREF dark = Rgb(GetColorShadow(page, 50, -b, b - i));
    EXPECT_EQ(s.at(i, 200), light) << "page left";
    EXPECT_EQ(s.at(60, 60 + i), light) << "page top, left of the tab";
    EXPECT_EQ(s.at(120 + i, 30), light) << "tab left";
    EXPECT_EQ(s.at(180, i), light) << "tab top";
    EXPECT_EQ(s.at(239 - i, 30), dark) << "tab right";
    EXPECT_EQ(s.at(300, 60 + i), light) << "page top, right of the tab";
    EXPECT_EQ(s.at(399 - i, 200), dark) << "page right";
    EXPECT_EQ(s.at(200, 299 - i), dark) << "page bottom";
  }
  EXPECT_EQ(s.at(180, 30), Rgb(page)) << "the tab's face";
  EXPECT_EQ(s.at(180, 62), Rgb(page)) << "the face runs into the page";
  EXPECT_EQ(s.at(200, 150), Rgb(page));
  EXPECT_EQ(s.at(364, 30), Rgb(clWhite)) << "the parent beside the tabs";
}

TEST_F(TabSetLookTest, OtherTabsAreFilledAndBevelledInTheirOwnShades) {
  tabs->SetTabCount(3);
  tabs->SetCurrentIndex(1);
  DibSurface s(400, 300);
  Capture(tabs, s);
  const int w = 3;  // the inactive bevel within the page's 6
  for (int cell : {0, 240}) {
    SCOPED_TRACE(testing::Message() << "cell at " << cell);
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(s.at(cell + i, 30), Rgb(GetColorShadow(inactive, 50, w, w - i)));
      EXPECT_EQ(s.at(cell + 60, i), Rgb(GetColorShadow(inactive, 50, w, w - i)));
      EXPECT_EQ(s.at(cell + 119 - i, 30), Rgb(GetColorShadow(inactive, 50, -w, w - i)));
    }
    EXPECT_EQ(s.at(cell + w, 30), Rgb(inactive));
    // The last row of the tab is plain face: an unselected tab has no bevel at the bottom, where
    // the page's frame begins.
    EXPECT_EQ(s.at(cell + 60, 59), Rgb(inactive));
  }
  EXPECT_EQ(s.at(370, 8), Rgb(clWhite)) << "all tabs fit: no scroll buttons";
}

TEST_F(TabSetLookTest, WithoutASelectedTabInViewThePageFrameIsClosed) {
  tabs->SetTabCount(10);
  tabs->SetCurrentIndex(9);
  ClickButton(tsBack);  // 6..8: the selected tab scrolled away
  DibSurface s(400, 300);
  Capture(tabs, s);
  EXPECT_EQ(s.at(60, 60), Rgb(GetColorShadow(page, 50, 6, 6)));
  EXPECT_EQ(s.at(180, 62), Rgb(GetColorShadow(page, 50, 6, 4)));
  EXPECT_EQ(s.at(180, 30), Rgb(inactive));
}

TEST_F(TabSetLookTest, ScrollButtonsShowWhichWayTheyCanScroll) {
  tabs->SetTabCount(10);
  DibSurface s(400, 300);
  Capture(tabs, s);
  const COLORREF on = Rgb(clLime), off = RGB(128, 128, 128);
  const std::vector<std::string> back = {".....#", "...###", ".#####", ".#####", "...###", ".....#"};
  const std::vector<std::string> forward = {"#.....", "###...", "#####.", "#####.", "###...", "#....."};
  EXPECT_EQ(ArrowPicture(s, tsBack, off, 0), back) << "back, disabled";
  EXPECT_EQ(ArrowPicture(s, tsForward, on, 0), forward) << "forward, enabled";
  const TRect r = tabs->GetButtonRect(tsForward);
  EXPECT_EQ(r, TRect(384, 0, 400, 16));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.at(r.left + i, 8), Rgb(GetColorShadow(scroller, 50, 3, 3 - i))) << "raised, line " << i;
    EXPECT_EQ(s.at(r.right - 1 - i, 8), Rgb(GetColorShadow(scroller, 50, -3, 3 - i))) << "raised, line " << i;
  }

  // Held down, the button is sunken and its arrow one pixel further in.
  Mouse(WM_LBUTTONDOWN, r.left + 4, r.top + 4);
  Capture(tabs, s);
  // When pressed, light and dark change sides and the steps run the other way: the outermost line
  // takes step 1 of 3, not 3 of 3.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.at(r.left + i, 8), Rgb(GetColorShadow(scroller, 50, -3, i + 1))) << "sunken, line " << i;
    EXPECT_EQ(s.at(r.right - 1 - i, 8), Rgb(GetColorShadow(scroller, 50, 3, i + 1))) << "sunken, line " << i;
  }
  EXPECT_EQ(ArrowPicture(s, tsForward, on, 1), forward);
  Mouse(WM_LBUTTONUP, r.left + 4, r.top + 4);
  // The release has scrolled the run to 1..3, so the back arrow gets the enabled colour.
  Capture(tabs, s);
  EXPECT_EQ(ArrowPicture(s, tsBack, on, 0), back) << "back can scroll now";

  tabs->SetScrollerPos(spBottom);
  // The top is 60 - 16 = 44: the buttons stand at the bottom of the tab row, not of the component.
  EXPECT_EQ(tabs->GetButtonRect(tsBack), TRect(368, 44, 384, 60));
}

}  // namespace
