#pragma once
// The toolkit's table: rows and columns of individually sized cells, fixed
// header rows and columns drawn raised, a rectangular selection, contents
// left to an owner-draw callback, and scroll bars added only when the cells
// do not fit. Fixed rows and columns stay in place while the rest scrolls.
#include <cstdint>
#include <vector>

#include "KQ_Slider.h"
#include "KQ_Window.h"

constexpr uint64_t KQWS_ROWSELECT = 0x80;
constexpr uint64_t KQWS_RANGESELECT = 0x100;
constexpr uint64_t KQWS_HSCROLLBAR = 0x800;
constexpr uint64_t KQWS_VSCROLLBAR = 0x1000;

// Left column, top row, right column, bottom row, all inclusive.
struct KQ_GridSelection {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const KQ_GridSelection&) const = default;
};

class KQ_Grid : public KQ_Window {
 public:
  static constexpr int kBarThickness = 16;

  KQ_Grid(KQ_Window* parent, int x, int y, int width, int height, uint32_t columns, uint32_t rows);
  ~KQ_Grid() override;

  void SetStyle(uint64_t newStyle) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  void SetColumnCount(uint32_t n);
  void SetRowCount(uint32_t n);
  void SetColumnWidth(uint32_t column, uint32_t w);
  void SetRowHeight(uint32_t row, uint32_t h);
  void SetFixedRows(uint32_t n);
  void SetFixedColumns(uint32_t n);
  COLORREF SetCellColor(COLORREF c);
  COLORREF SetFixedFrameColor(COLORREF c);
  int32_t SetFixedFrameKind(int32_t k);
  int32_t SetFixedFrameWidth(int32_t w);
  COLORREF SetLineColor(COLORREF c);
  COLORREF SetSelectionColor(COLORREF c);
  int32_t SetBarMode(int32_t mode);
  const KQ_GridSelection* SetSelection(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const KQ_GridSelection* SetSelectionRect(const KQ_GridSelection* s);
  bool GetCellRect(uint32_t row, uint32_t column, RECT* out) const;

  // --- fields, in their documented order ---
  int32_t followEnd = 0;
  std::vector<uint32_t> columnWidths;
  uint32_t defaultColumnWidth = 50;
  uint32_t defaultRowHeight = 20;
  COLORREF cellColor = 0x606060;
  uint32_t fixedColumns = 0;
  COLORREF fixedFrameColor = 0x606060;
  int32_t fixedFrameKind = 2;
  int32_t fixedFrameWidth = 2;
  uint32_t fixedRows = 0;
  COLORREF lineColor = 0x808080;
  int32_t scrolled = 0;
  uint32_t columnCount = 0;
  uint32_t rowCount = 0;
  std::vector<uint32_t> rowHeights;
  COLORREF selectionColor = 0x800000;
  KQ_GridSelection selection;
  KQ_Slider* horizontalBar = nullptr;
  KQ_Slider* verticalBar = nullptr;
  int32_t barMode = 3;
  KQ_Callback<void(KQ_Grid*, uint32_t row, uint32_t column, RECT*)> OnDrawCell;
  KQ_Callback<void(KQ_Grid*, const KQ_GridSelection*)> OnSelectionChanged;

 protected:
  virtual void DrawCell(uint32_t row, uint32_t column, RECT cell);

 private:
  // One axis of the table: the sizes, how many lead entries are fixed and
  // the bar that scrolls the rest.
  struct Axis {
    const std::vector<uint32_t>& sizes;
    uint32_t count;
    uint32_t fixed;
    const KQ_Slider* bar;
  };
  Axis Rows() const { return Axis{rowHeights, rowCount, fixedRows, verticalBar}; }
  Axis Columns() const { return Axis{columnWidths, columnCount, fixedColumns, horizontalBar}; }
  static int32_t BarOffset(const KQ_Slider* bar);
  // The index whose span holds pos when walking from start, or the count.
  static uint32_t IndexAt(const Axis& axis, int start, int pos);
  void LayOutBars();
  void FitBar(KQ_Slider*& bar, bool vertical, bool follow, const RECT& place, const Axis& axis);
  void ChangeSelection(const KQ_GridSelection& s);
  static void Scrolled(void* grid, KQ_Window* bar, double value);
};
