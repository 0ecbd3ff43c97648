#pragma once
// A drawn check box with a text. Boxes of one parent with the same positive
// group number are exclusive; a group may end with none checked.
#include <cstdint>

#include "KQ_Window.h"

enum : int32_t {
  KQ_CHECK_OFF = 0,
  KQ_CHECK_ON = 1,
  KQ_CHECK_INDETERMINATE = 2,  // grey box, no mark
  KQ_CHECK_ON_GREY = 3,
};

class KQ_CheckBox : public KQ_Window {
 public:
  KQ_CheckBox(KQ_Window* parent, int x, int y, int width, int height, const char* text);
  ~KQ_CheckBox() override;

  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;
  COLORREF SetTextColor(COLORREF color) override;

  void SetChecked(int32_t value);
  // Bits 0-1: 0 box left of the text, 1 centred, 2 right; bits 2-3: 0 top,
  // 4 centred vertically, 8 bottom.
  void SetAlignment(int32_t value);
  void SetBoxColor(COLORREF color);
  void SetGreyBoxColor(COLORREF color);
  void SetMarkColor(COLORREF color);
  void SetBoxFrameColor(COLORREF color);
  void SetBoxFrameKind(int32_t value);
  void SetBoxFrameWidth(int32_t value);
  void SetBoxSize(int32_t value);

  // --- fields, in their documented order ---
  int32_t alignment = 4;
  COLORREF boxColor = 0x000000;
  COLORREF greyBoxColor = 0x808080;
  COLORREF markColor = 0x00FF00;
  COLORREF boxFrameColor = 0x404040;
  int32_t boxFrameKind = 1;
  int32_t boxFrameWidth = 2;
  int32_t boxSize = 14;
  int32_t checked = KQ_CHECK_OFF;
  COLORREF checkTextColor = 0x00FFFF;
  int32_t pressed = 0;

 private:
  void UncheckGroup();
  void PlaceBox(RECT& box, RECT& text, UINT& format) const;
  void DrawMark(const RECT& inside);
};
