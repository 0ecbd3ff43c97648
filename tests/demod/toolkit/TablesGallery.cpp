// Part of the toolkit_gallery program, run by hand, not a test: shows a grid,
// tab controls and list boxes in one window for a look at them on a display
// (--gtest_filter=TablesGallery.*). The window is titled "Tables gallery".
#include <gtest/gtest.h>

#include <cstdio>

#include "ControlsHarness.h"
#include "KQ_Grid.h"
#include "KQ_ListBox.h"
#include "KQ_TabControl.h"

using namespace kqtest;

namespace {

void CellText(void*, KQ_Grid* grid, uint32_t row, uint32_t column, RECT* r) {
  char text[32];
  std::snprintf(text, sizeof text, "%u,%u", row, column);
  grid->SetTextColor(0xFFFFFF);
  grid->DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

TEST(TablesGallery, ShowGridAndTabs) {
  RootWindow root(640, 330);
  KQ_Window* w = root.get();
  w->SetText("Tables gallery");
  MoveWindow(w->handle, 0, 0, 640, 330, TRUE);

  auto* grid = new KQ_Grid(w, 10, 10, 300, 150, 6, 12);
  grid->SetFixedRows(1);
  grid->SetFixedColumns(1);
  grid->SetSelection(2, 3, 3, 4);
  grid->OnDrawCell.Set(&CellText, nullptr);
  grid->Show(SW_SHOW);

  auto* rows = new KQ_Grid(w, 10, 170, 152, 100, 3, 3);
  rows->AddStyle(KQWS_ROWSELECT);
  rows->SetFixedRows(1);
  rows->SetSelection(1, 1, 1, 1);
  rows->Show(SW_SHOW);

  auto* top = new KQ_TabControl(w, 330, 10, 300, 150, 3);
  const char* names[] = {"Audio", "Filters", "Display"};
  for (int i = 0; i < 3; ++i) top->pages[i]->SetText(names[i]);
  top->SetSelected(1);
  top->SetHoverTab(2);
  top->Show(SW_SHOW);

  auto* side = new KQ_TabControl(w, 330, 170, 300, 150, 3);
  for (int i = 0; i < 3; ++i) side->pages[i]->SetText(names[i]);
  side->SetLayout(1);
  side->SetSelected(1);
  side->Show(SW_SHOW);

  auto* list = new KQ_ListBox(w, 170, 170, 140, 64, false);
  list->AddStyle(KQWS_CHECKLIST);
  for (const char* item : {"Speaker", "Headphones", "Line out", "Recorder", "Monitor"}) list->AddItem(item);
  list->selected = 1;
  list->SetCheckMark(2, 1);
  list->Show(SW_SHOW);

  Pump(8000);
}
