#pragma once
// The modal "Color Picker" dialog: red, green and blue sliders with a numeric
// field under each, a preview of the mixed colour, OK and Cancel. OK writes
// the previewed colour into the caller's variable; run it with RunModal,
// which answers -1 however it ends.
#include <windows.h>

#include "KQ_NumEdit.h"
#include "KQ_PopupWindow.h"
#include "KQ_Slider.h"

class KQ_ColorPicker : public KQ_PopupWindow {
 public:
  KQ_ColorPicker(KQ_Window* parent, COLORREF* target, bool popup);
  ~KQ_ColorPicker() override;

  void UpdateFromFields();
  static void OnSliderChanged(void* picker, KQ_Window* slider, double v);
  static void OnFieldChanged(void* picker, KQ_Window* field, double v);
  static void OnOk(void* picker, KQ_Window* button);
  static void OnCancel(void* picker, KQ_Window* button);

  // --- fields, in their documented order ---
  KQ_Slider* sliders[3] = {};  // red, green, blue
  KQ_NumEdit* fields[3] = {};
  KQ_Window* preview = nullptr;
  COLORREF* target = nullptr;
};
