#pragma once
// A windowless static text drawn with DrawText format flags, optionally over
// a bracket line along its lower half.
#include <cstdint>

#include "KQ_Window.h"

constexpr uint64_t KQWS_BRACKET = 0x80;

class KQ_Label : public KQ_Window {
 public:
  KQ_Label(KQ_Window* parent, int x, int y, int width, int height, const char* text, uint32_t format);
  ~KQ_Label() override;

  void SetStyle(uint64_t newStyle) override;
  void Paint() override;

  void SetColor(COLORREF value);
  void SetFormat(uint32_t value);

  uint32_t format = 0;
  COLORREF color = 0x00FFFF;
};
