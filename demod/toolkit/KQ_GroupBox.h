#pragma once
// A captioned group frame with its own window handle: the window's 3-D frame
// or an etched rounded rectangle.
#include <cstdint>

#include "KQ_Window.h"

class KQ_GroupBox : public KQ_Window {
 public:
  KQ_GroupBox(KQ_Window* parent, int x, int y, int width, int height, const char* caption);
  ~KQ_GroupBox() override;

  void Paint() override;
  void PaintFrame() override;

  void SetRadius(int32_t value);
  // 0 the window's 3-D frame, 1 the etched rounded rectangle.
  void SetFrameKind(int32_t value);

  COLORREF captionColor = 0xFFFF00;
  int32_t radius = 10;
  int32_t groupFrameKind = 0;
};
