#pragma once
// The toolkit's modal message box: a caption, a text and a row of up to
// eight push buttons chosen by 4-bit codes. It sizes itself to its text on
// its first paint and centres itself; RunModal returns the pressed button's
// code, or -1 when the box was closed by the system close command.
#include <cstdint>

#include "KQ_PopupWindow.h"

enum : int32_t {
  KQ_MB_OK = 1,
  KQ_MB_YES = 2,
  KQ_MB_NO = 3,
  KQ_MB_CANCEL = 4,
  KQ_MB_ABORT = 5,
  KQ_MB_RETRY = 6,
  KQ_MB_IGNORE = 7,
};

class KQ_MessageBox : public KQ_PopupWindow {
 public:
  // codes: buttons left to right, lowest nibble first; nibbles without a
  // caption (0, above 7) are skipped, and no button at all means one OK.
  // parent, when given, must be a KQ_PopupWindow: its caption image and
  // icon are taken over.
  KQ_MessageBox(KQ_Window* parent, const char* caption, const char* text, uint32_t codes);
  ~KQ_MessageBox() override;

  void Paint() override;
  static void OnButton(void* box, KQ_Window* button);

  // --- fields, in their documented order ---
  KQString text;
  KQ_Button* buttons[8] = {};
  uint32_t codes = 0;
  uint32_t count = 0;

 private:
  void AddButton(uint32_t code);
  void SelectTextFont();
  bool Layout();
};
