#pragma once
// The toolkit's top-level and dialog window: its own caption bar (gradient,
// optional 16 x 16 image, bold caption) with up to four caption buttons, a
// place on the global popup list, counted enabling, and a modal run that
// closes the window itself, so a caller allocates it, runs it and never
// touches it again.
#include <cstdint>

#include "KQ_Window.h"

class KQ_Button;

// Style bits of the caption buttons.
constexpr uint64_t KQWS_CLOSEBOX = 0x080;
constexpr uint64_t KQWS_EXTRABOX = 0x100;
constexpr uint64_t KQWS_MAXIMIZEBOX = 0x200;
constexpr uint64_t KQWS_MINIMIZEBOX = 0x400;

class KQ_PopupWindow;
extern KQ_PopupWindow* PopupWindowList;  // every living popup window, newest first

class KQ_PopupWindow : public KQ_Window {
 public:
  KQ_PopupWindow(KQ_Window* parent, int x, int y, int width, int height, bool popup);
  ~KQ_PopupWindow() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MoveResize(int newX, int newY, int newWidth, int newHeight) override;
  void SetStyle(uint64_t newStyle) override;
  void Enable(bool enable) override;
  int Show(int command) override;
  void Paint() override;
  virtual void OnExtraCaptionButton() {}

  void CenterOnScreen();
  void SetCaptionImage(const KQ_Image* image);
  HICON SetIcon(HICON value);
  COLORREF SetCaptionLeftColor(COLORREF color);
  COLORREF SetCaptionRightColor(COLORREF color);
  COLORREF SetCaptionTextColor(COLORREF color);
  // Shows the window, disables the other popups, pumps messages until a
  // result is set, then closes (and so deletes) the window.
  int RunModal();
  void EndModal(int result);
  // The caption buttons' OnClick; context is the popup.
  static void OnCaptionButton(void* popup, KQ_Window* button);

  // --- fields, in their documented order ---
  KQ_PopupWindow* nextPopup = nullptr;
  KQ_PopupWindow* previousPopup = nullptr;
  int32_t disableCount = 0;
  KQ_Button* closeButton = nullptr;
  KQ_Button* extraButton = nullptr;
  KQ_Button* maximizeButton = nullptr;
  KQ_Button* minimizeButton = nullptr;
  KQ_Image* captionImage = nullptr;
  HICON icon = nullptr;
  int32_t modalResult = -1;
  COLORREF captionTextColor = 0xFFFFFF;
  COLORREF captionLeftColor = 0x800000;
  COLORREF captionRightColor = 0xFF8000;
  int32_t deleteOnClose = 1;

 private:
  void CloseRequested();
  void LayoutCaptionButtons();
  void CenterAt(int areaWidth, int areaHeight);
  bool NeedsRecentring() const;
};
