#pragma once
// The plug-in's About box: name, version, copyright, two web addresses and
// the logo over an OK button. A key chord swaps the copyright line for a
// credit line for a few seconds.
#include <cstdint>

#include "KQ_PopupWindow.h"

// The chord: three modifier keys held, then the letter key.
constexpr int kAboutChordKeys[3] = {VK_SHIFT, VK_CONTROL, VK_MENU};
constexpr int kAboutChordLetter = 'K';
constexpr UINT kAboutCreditMilliseconds = 5000;

extern const char kAboutCopyright[];
extern const char kAboutCredit[];
extern const char kAboutWebFirst[];
extern const char kAboutWebSecond[];

class AboutWindow : public KQ_PopupWindow {
 public:
  explicit AboutWindow(KQ_Window* parent);

  void Paint() override;
  void OnTimer() override;

  // Key callbacks (context = the window): non-zero when the key was handled.
  static int OnKeyDown(void* context, KQ_Window* window, int key);
  static int OnKeyUp(void* context, KQ_Window* window, int key);
  static void OnOk(void* context, KQ_Window* button);

  // True while the credit line shows.
  bool ShowsCredit() const { return timerId != 0; }

  int32_t keyState = 0;  // bits 1, 2, 4: the chord's modifiers held
};
