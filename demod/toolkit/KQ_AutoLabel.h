#pragma once
// A small owned tool window that sizes itself to its text at every paint,
// keeping its left and bottom edges.
#include "KQ_Window.h"

class KQ_AutoLabel : public KQ_Window {
 public:
  KQ_AutoLabel(KQ_Window* parent, int x, int y, int width, int height, const char* text);
  ~KQ_AutoLabel() override;

  void Paint() override;

  COLORREF labelTextColor = 0xFFFFFF;
};
