/*
 * Drives a grid control through its setters, its scroll bars and mouse messages, and reads the
 * outcome from its fields, its callbacks and its painted pixels. Make connects the callbacks to
 * one GridLog, Draw forces a repaint into a bitmap, and Discard closes the grid. The tests look at
 * the scroll bars only after a Draw that follows the last change of size or mode. Expected
 * positions rest on a border of 2, columns 50 wide and rows 20 high unless a test sets others.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsHarness.h"
#include "KQ_Grid.h"

using namespace kqtest;

namespace {

struct GridLog {
  std::vector<std::pair<uint32_t, uint32_t>> cells;  // (row, column) drawn
  std::vector<KQ_GridSelection> seenNew, heldOld;
  int clicks = 0;
  // Records the cell but paints nothing, so the pixels a test reads are the grid's own.
  static void Draw(void* self, KQ_Grid*, uint32_t row, uint32_t column, RECT*) {
    static_cast<GridLog*>(self)->cells.emplace_back(row, column);
  }
  // Takes the announced selection and the one the grid holds at that moment; entries with the same
  // index in both lists come from the same call.
  static void Selection(void* self, KQ_Grid* grid, const KQ_GridSelection* s) {
    static_cast<GridLog*>(self)->seenNew.push_back(*s);
    static_cast<GridLog*>(self)->heldOld.push_back(grid->selection);
  }
  static void Click(void* self, KQ_Window*) { ++static_cast<GridLog*>(self)->clicks; }
};

class GridTest : public testing::Test {
 protected:
  // 200 x 100 with the border of 2: the cells start at (2, 2) and the client
  // area is 196 x 96.
  KQ_Grid* Make(uint32_t columns, uint32_t rows, int w = 200, int h = 100) {
    auto* g = new KQ_Grid(root.get(), 10, 10, w, h, columns, rows);
    g->OnDrawCell.Set(&GridLog::Draw, &log);
    g->OnSelectionChanged.Set(&GridLog::Selection, &log);
    g->OnClick.Set(&GridLog::Click, &log);
    g->Show(SW_SHOW);
    return g;
  }
  // A full repaint into a DIB, whatever was asked for before.
  std::unique_ptr<DibSurface> Draw(KQ_Grid* g) {
    // Emptied first, so that the list holds just the cells of this repaint.
    log.cells.clear();
    g->needsRedraw.store(1);
    return Render(g);
  }
  // A grid has a handle and closes through its message: it is let go
  // before the next one, so no close waits behind another window's.
  static void Discard(KQ_Grid* g) {
    g->Close();
    PumpPending();
  }
  RootWindow root{400, 300};
  GridLog log;
};

// Only the last row's height varies; the others stay at 20. Four rows ending in 21 come to 3 x 20
// + 21 = 81 and leave 15 of the 96 pixels, less than the 16 of a bar: mode 1 then shows no bar,
// mode 3 does. A style that forces a bar works in mode 0 too, even without cells.
TEST_F(GridTest, ScrollBarsOnlyWhenNeeded) {
  struct Case {
    const char* what;
    int32_t mode;
    uint64_t style;
    uint32_t columns, columnWidth, rows, lastRowHeight;
    bool vertical, horizontal;
  } cases[] = {
      {"all fit", 3, 0, 3, 50, 3, 20, false, false},
      {"rows fill the height exactly", 1, 0, 3, 50, 4, 16, false, false},
      {"rows beyond the height", 1, 0, 3, 50, 5, 20, true, false},
      {"within 16 of the bottom, mode 1", 1, 0, 3, 50, 4, 21, false, false},
      {"within 16 of the bottom, mode 3", 3, 0, 3, 50, 4, 21, true, false},
      {"no automatic bars", 0, 0, 9, 50, 20, 20, false, false},
      {"vertical forced, no rows", 0, KQWS_VSCROLLBAR, 3, 50, 0, 0, true, false},
      {"both forced, empty grid", 0, KQWS_VSCROLLBAR | KQWS_HSCROLLBAR, 0, 50, 0, 0, true, true},
      {"columns beyond the width, mode 2", 2, 0, 4, 50, 2, 20, false, true},
      {"columns beyond the width, mode 1", 1, 0, 4, 50, 2, 20, false, false},
      // 4 x 46 = 184 fits 196 alone, but not beside a bar of 16.
      {"vertical bar pushes the columns over", 3, 0, 4, 46, 9, 20, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KQ_Grid* g = Make(c.columns, c.rows);
    for (uint32_t i = 0; i < c.columns; ++i) g->SetColumnWidth(i, c.columnWidth);
    // With no rows, c.rows - 1 would wrap round to the largest uint32_t, so the empty cases set no
    // height.
    if (c.rows > 0) g->SetRowHeight(c.rows - 1, c.lastRowHeight);
    g->SetBarMode(c.mode);
    g->AddStyle(c.style);
    Draw(g);
    ASSERT_EQ(g->verticalBar != nullptr, c.vertical);
    ASSERT_EQ(g->horizontalBar != nullptr, c.horizontal);
    if (g->verticalBar) {
      // The bars lie against the inner edge of the border, 200 - 2 = 198 across and 100 - 2 = 98
      // down. When both exist, each is 16 shorter, so they do not overlap in the corner.
      EXPECT_EQ(g->verticalBar->x, 198 - 16);
      EXPECT_EQ(g->verticalBar->y, 2);
      EXPECT_EQ(g->verticalBar->width, 16);
      EXPECT_EQ(g->verticalBar->height, c.horizontal ? 96 - 16 : 96);
    }
    if (g->horizontalBar) {
      EXPECT_EQ(g->horizontalBar->y, 98 - 16);
      EXPECT_EQ(g->horizontalBar->height, 16);
      EXPECT_EQ(g->horizontalBar->width, c.vertical ? 196 - 16 : 196);
    }
    Discard(g);
  }
}

// Ten rows come to 200 pixels and need a bar, two come to 40 and do not. The pointer itself must
// be null again; a bar that is only hidden would fail.
TEST_F(GridTest, BarsGoAwayWhenTheCellsFitAgain) {
  KQ_Grid* g = Make(3, 10);
  Draw(g);
  ASSERT_NE(g->verticalBar, nullptr);
  g->SetRowCount(2);
  Draw(g);
  EXPECT_EQ(g->verticalBar, nullptr);
  PumpPending();
}

TEST_F(GridTest, FixedRowsStayWhileTheRestScrolls) {
  KQ_Grid* g = Make(1, 20);
  g->SetFixedRows(2);
  Draw(g);
  ASSERT_NE(g->verticalBar, nullptr);
  // 96 px hold 2 fixed rows and 2.8 more: the bar scrolls rows 2..17 to the top.
  EXPECT_EQ(g->verticalBar->maximum, 20 - 2 - 2);
  EXPECT_TRUE(g->verticalBar->enabled);
  // A value of 3 puts row 2 + 3 = 5 right under the fixed rows. Rows 5, 6 and 7 then start 40, 60
  // and 80 pixels into the cell area, so row 7 is drawn although it is cut off at 96.
  g->verticalBar->SetValue(3);
  Draw(g);
  std::vector<uint32_t> rows;
  for (auto [row, column] : log.cells) rows.push_back(row);
  EXPECT_EQ(rows, (std::vector<uint32_t>{0, 1, 5, 6, 7}));
  RECT r{};
  // The rectangle is in the control's own coordinates, border included: row 5 starts below 40
  // pixels of fixed rows, and the single column runs from 2 to 52.
  ASSERT_TRUE(g->GetCellRect(5, 0, &r));
  EXPECT_EQ(r.top, 2 + 40);
  EXPECT_EQ(r.bottom, 2 + 60);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 52);
  EXPECT_FALSE(g->GetCellRect(3, 0, &r)) << "scrolled out";
  EXPECT_FALSE(g->GetCellRect(15, 0, &r)) << "below the client area";
  EXPECT_FALSE(g->GetCellRect(20, 0, &r)) << "no such row";
}

// With followEnd set, the first paint already goes to the end, and later paints stay there as rows
// are added. Without it the bar is moved to the end by hand, and the two new rows then raise the
// maximum past its value, so row 11 stays out of view.
TEST_F(GridTest, FollowEndKeepsTheLastRowInView) {
  for (int follow : {1, 0}) {
    SCOPED_TRACE(follow);
    KQ_Grid* g = Make(1, 10);
    g->followEnd = follow;
    Draw(g);
    ASSERT_NE(g->verticalBar, nullptr);
    EXPECT_EQ(g->verticalBar->value, follow ? g->verticalBar->maximum : 0);
    g->verticalBar->SetValue(g->verticalBar->maximum);
    g->SetRowCount(12);
    Draw(g);
    RECT r{};
    EXPECT_EQ(g->GetCellRect(11, 0, &r), follow == 1);
    EXPECT_EQ(g->verticalBar->value == g->verticalBar->maximum, follow == 1);
    Discard(g);
  }
}

// Bars forced on an empty grid exist but are disabled with a maximum of 0. Two columns without
// rows still make no cell.
TEST_F(GridTest, EmptyAxesNeitherDivideByZeroNorDrawCells) {
  KQ_Grid* g = Make(0, 0);
  g->AddStyle(KQWS_VSCROLLBAR | KQWS_HSCROLLBAR);
  auto dib = Draw(g);
  EXPECT_TRUE(log.cells.empty());
  ASSERT_NE(g->verticalBar, nullptr);
  EXPECT_EQ(g->verticalBar->maximum, 0);
  EXPECT_FALSE(g->verticalBar->enabled);
  g->SetColumnCount(2);
  Draw(g);
  EXPECT_TRUE(log.cells.empty());
  RECT r{};
  EXPECT_FALSE(g->GetCellRect(0, 0, &r));
}

// A size of 0 becomes 1, and an index past the end, such as column 2 of 2, changes nothing. A new
// defaultRowHeight affects only rows added later: the third row gets 33 while the first two keep 1
// and 20.
TEST_F(GridTest, SizeSettersClampAndIgnoreOutOfRange) {
  KQ_Grid* g = Make(2, 2);
  g->SetColumnWidth(1, 0);
  g->SetRowHeight(0, 0);
  g->SetColumnWidth(2, 70);
  g->SetRowHeight(5, 70);
  EXPECT_EQ(g->columnWidths, (std::vector<uint32_t>{50, 1}));
  EXPECT_EQ(g->rowHeights, (std::vector<uint32_t>{1, 20}));
  g->defaultRowHeight = 33;
  g->SetRowCount(3);
  EXPECT_EQ(g->rowHeights, (std::vector<uint32_t>{1, 20, 33}));
  g->SetSelection(1, 1, 1, 1);
  g->SetRowCount(1);
  EXPECT_EQ(g->selection, (KQ_GridSelection{1, 1, 1, 1})) << "shrinking keeps the selection";
}

// A selection lists start column, start row, end column and end row, so a press in row 2, column 1
// gives {1, 2, 1, 2}. Dragging to row 4, column 3 keeps the start in a range selection; without
// that style both ends move to the cell under the pointer. A new grid already has the range style,
// so only the second case changes it.
TEST_F(GridTest, DragSelectsARangeOrTheSingleCell) {
  struct Case {
    bool range;
    KQ_GridSelection expected;
  } cases[] = {{true, {1, 2, 3, 4}}, {false, {3, 4, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // Both rounds share the fixture's log, so it is reset to make the click and callback counts
    // those of one drag.
    log = GridLog{};
    KQ_Grid* g = Make(4, 5, 220, 110);
    g->SetBarMode(0);
    if (!c.range) g->RemoveStyle(KQWS_RANGESELECT);
    Draw(g);
    // Takes the row first, while the point has x first: row 2, column 1 gives x = 2 + 50 + 25 = 77
    // and y = 2 + 40 + 10 = 52.
    auto centre = [](int row, int column) { return POINT{2 + 50 * column + 25, 2 + 20 * row + 10}; };
    const POINT from = centre(2, 1), to = centre(4, 3);
    ParkPointer(g->handle, g, from.x, from.y);
    Mouse(g->handle, WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
    EXPECT_EQ(g->selection, (KQ_GridSelection{1, 2, 1, 2}));
    EXPECT_TRUE(g->state & KQSTATE_CAPTURE);
    Mouse(g->handle, WM_MOUSEMOVE, MK_LBUTTON, to.x, to.y);
    Mouse(g->handle, WM_MOUSEMOVE, MK_LBUTTON, to.x, to.y);
    Mouse(g->handle, WM_LBUTTONUP, 0, to.x, to.y);
    EXPECT_EQ(g->selection, c.expected);
    EXPECT_FALSE(g->state & KQSTATE_CAPTURE);
    EXPECT_EQ(log.clicks, 1);
    ASSERT_EQ(log.seenNew.size(), 2u) << "the repeated move changes nothing";
    EXPECT_EQ(log.seenNew[1], c.expected);
    EXPECT_EQ(log.heldOld[1], (KQ_GridSelection{1, 2, 1, 2})) << "the callback runs before the store";
    Discard(g);
  }
}

// Two rows end at y = 42, so 80 lies below them. The row is not clamped to 1 but becomes 2, the
// row count, so code that uses the selection as an index must check it first.
TEST_F(GridTest, ClickBelowTheLastRowSelectsRowCount) {
  KQ_Grid* g = Make(2, 2);
  Draw(g);
  Mouse(g->handle, WM_LBUTTONDOWN, MK_LBUTTON, 30, 80);
  Mouse(g->handle, WM_LBUTTONUP, 0, 30, 80);
  EXPECT_EQ(g->selection, (KQ_GridSelection{0, 2, 0, 2}));
  g->SetSelection(0, 2, 0, 2);
  EXPECT_EQ(log.seenNew.size(), 1u) << "the same selection calls nothing";
}

TEST_F(GridTest, SelectionHighlightAndRowSelect) {
  for (bool rowSelect : {false, true}) {
    SCOPED_TRACE(rowSelect);
    KQ_Grid* g = Make(4, 3, 220, 80);
    g->SetBarMode(0);
    g->SetFixedColumns(1);
    if (rowSelect) g->AddStyle(KQWS_ROWSELECT);
    // SetSelection takes the column first and at() the row first, so the selected cell is at(1,
    // 2).
    g->SetSelection(2, 1, 2, 1);
    auto dib = Draw(g);
    auto at = [&](int row, int column) { return dib->at(2 + 50 * column + 25, 2 + 20 * row + 10); };
    EXPECT_EQ(at(1, 2), 0x800000u);
    EXPECT_EQ(at(1, 3) == 0x800000u, rowSelect);
    EXPECT_EQ(at(1, 1) == 0x800000u, rowSelect);
    EXPECT_EQ(at(1, 0), 0x606060u) << "fixed cells are never highlighted";
    EXPECT_EQ(at(0, 2), 0x000000u);
    // The point (102, 47) is on the left edge of column 2 in row 2, outside the selected row.
    EXPECT_EQ(dib->at(2 + 50 * 2, 2 + 20 * 2 + 5), 0x808080u) << "cell outline";
    Discard(g);
  }
}

}  // namespace
