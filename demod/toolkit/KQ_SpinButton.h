#pragma once
// A pair of auto-repeating arrow buttons, optionally with a drag area between
// them: dragging up or left raises the value, down or right lowers it. Used
// on its own or at the right edge of a numeric edit.
#include <cstdint>

#include "KQ_Button.h"
#include "KQ_Cursor.h"
#include "KQ_Window.h"

constexpr uint64_t KQWS_DRAGAREA = 0x80;

class KQ_SpinButton : public KQ_Window {
 public:
  // orientation 0 is horizontal, anything else vertical.
  KQ_SpinButton(KQ_Window* parent, int x, int y, int width, int height, int32_t orientation);
  ~KQ_SpinButton() override;

  void SetStyle(uint64_t newStyle) override;
  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  void SetValue(double v);
  void SetMaximum(double v);
  void SetMinimum(double v);
  // One step up (direction > 0) or down; notify reports a change.
  void Step(int direction, int notify);
  void SetOrientation(int32_t n);
  void SetAreaColor(COLORREF c);
  void SetGap(int32_t n);
  void SetDragging(int32_t flag);
  static void OnArrowClick(void* spin, KQ_Window* arrow);

  // --- fields, in their documented order ---
  KQ_Button* increaseButton = nullptr;
  KQ_Button* decreaseButton = nullptr;
  COLORREF areaColor = 0x606060;
  int32_t gap = 2;
  double step = 1.0;
  int32_t dragPosition = 0;
  double maximum = 100.0;
  double minimum = 0.0;
  double value = 0.0;
  int32_t dragging = 0;
  KQ_Cursor* dragCursor = nullptr;
  int32_t dragPixels = 1;
  int32_t dragCounter = 0;
  RECT dragArea{};
  int32_t dragSteps = 1;
  int32_t orientation = 0;
  KQ_Callback<void(KQ_Window*, double)> OnValueChanged;
  KQ_Callback<void(KQ_Window*)> OnSpinDown;
  KQ_Callback<void(KQ_Window*)> OnSpinUp;

 private:
  bool Vertical() const { return orientation != 0; }
  double Clamp(double v) const;
  // A change by amount steps, announced by OnSpinUp or OnSpinDown first.
  void Change(int amount);
  void ApplyOrientation();
  void DragTo(int c);
};
