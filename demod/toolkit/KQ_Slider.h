#pragma once
// The toolkit's slider and scroll bar: a thumb in a narrow track in one of
// four orientations, with optional auto-repeat arrow buttons at the ends.
// Changes made by the user (drag, paging, arrows) go to OnValueChanged.
#include <cstdint>

#include "KQ_Button.h"
#include "KQ_Timer.h"
#include "KQ_Window.h"

enum : int32_t {
  KQ_SLIDER_RIGHT_TO_LEFT = 0,  // horizontal, maximum at the left
  KQ_SLIDER_BOTTOM_TO_TOP = 1,  // vertical, maximum at the top
  KQ_SLIDER_LEFT_TO_RIGHT = 2,  // horizontal, maximum at the right
  KQ_SLIDER_TOP_TO_BOTTOM = 3,  // vertical, maximum at the bottom
};

constexpr uint32_t KQSTATE_PAGING = 0x1000;
constexpr uint32_t KQSTATE_DRAGGING = 0x2000;

class KQ_Slider : public KQ_Window {
 public:
  KQ_Slider(KQ_Window* parent, int x, int y, int width, int height, int32_t orientation);
  ~KQ_Slider() override;

  void Paint() override;
  void OnMouse(int event, unsigned keys, int mx, int my) override;

  void SetValue(double v);
  void SetMaximum(double v);
  void SetMinimum(double v);
  void ShowArrows(int32_t flag);
  int32_t TrackLength() const;
  void SetThumbLength(int32_t n);
  void SetThumbFrameWidth(int32_t n);
  void SetTrackFrameWidth(int32_t n);
  void SetTrackWidth(int32_t n);
  void SetOrientation(int32_t n);
  void SetThumbColor(COLORREF c);
  void SetThumbFrameColor(COLORREF c);
  void SetThumbFrameKind(int32_t n);
  void SetTrackColor(COLORREF c);
  void SetTrackFrameColor(COLORREF c);
  void SetTrackFrameKind(int32_t n);
  static void OnArrowClick(void* slider, KQ_Window* arrow);

  // --- fields, in their documented order ---
  KQ_Button* firstArrow = nullptr;
  KQ_Button* secondArrow = nullptr;
  int32_t arrowsShown = 0;
  double pageStep = 1.0;
  double maximum = 100.0;
  double minimum = 0.0;
  int32_t mouseX = 0, mouseY = 0;
  double value = 50.0;
  RECT thumb{};
  COLORREF thumbColor = 0x404040;
  COLORREF thumbFrameColor = 0x606060;
  int32_t thumbFrameKind = 2;
  int32_t thumbFrameWidth = 2;
  int32_t thumbLength = 8;
  double arrowStep = 1.0;
  KQ_Timer pagingTimer;
  COLORREF trackColor = 0x404040;
  COLORREF trackFrameColor = 0x606060;
  int32_t trackFrameKind = 1;
  int32_t trackFrameWidth = 2;
  int32_t trackWidth = 4;
  int32_t orientation = 0;
  KQ_Callback<void(KQ_Window*, double)> OnValueChanged;

 private:
  bool Vertical() const { return orientation == 1 || orientation == 3; }
  // True when the maximum lies at the right or bottom end.
  bool MaximumLast() const { return orientation == 2 || orientation == 3; }
  int LongSide() const { return Vertical() ? height : width; }
  int ShortSide() const { return Vertical() ? width : height; }
  double Clamp(double v) const;
  // Stores a user's change and reports it; false when nothing changed.
  bool ChangeByUser(double v);
  void PlaceArrows();
  static void PagingStep(void* slider, KQ_Timer* timer);
  double ValueAt(int mx, int my) const;
};
