#pragma once
// A small XY (oscilloscope) view: a list of (x, y) points drawn as one
// connected trace over an optional grid and an optional centre scale. The
// points are kept as 32-bit values so the paint converts nothing.
#include <cstdint>
#include <vector>

#include "KQ_Window.h"

// Class style bits of the view.
constexpr uint64_t XYS_GRID = 0x080;
constexpr uint64_t XYS_SCALE = 0x100;

class XYScopeView : public KQ_Window {
 public:
  XYScopeView(KQ_Window* parent, int x, int y, int width, int height);
  ~XYScopeView() override;

  void SetStyle(uint64_t newStyle) override;
  void Paint() override;

  // Interleaved 16-bit x, y values; copies at most PointCount points.
  void SetSamples16(const int16_t* samples, uint32_t count);
  void SetPointCount(int32_t count);
  void SetGridColor(COLORREF color);
  void SetTraceColor(COLORREF color);
  void SetTickLength(int32_t pixels);
  void SetSubTicks(int32_t count);
  void SetGridDivisions(int32_t count);
  void SetScaleX(int32_t value);
  void SetScaleY(int32_t value);

  // --- fields, in their documented order ---
  int32_t PointCount = 512;
  std::vector<int32_t> Points = std::vector<int32_t>(2 * 512);  // x, y pairs
  COLORREF GridColor = 0x008000;
  int32_t GridDivisions = 8;
  int32_t ScaleX = 32768;
  int32_t ScaleY = 32768;
  int32_t TickLength = 2;
  int32_t SubTicks = 5;
  COLORREF TraceColor = 0xFFFFFF;

 private:
  void PaintGrid(int left, int top, int W, int H, int n);
  void PaintScale(int left, int top, int W, int H, int n, bool withGrid);
  void PaintTrace(int left, int top, int W, int H);
};
