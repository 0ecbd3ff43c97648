#pragma once
// Unit qdTabSet: a strip of tabs over a page that holds child controls.
// When not every tab fits, two scroll buttons at the right move the run of
// shown tabs one tab back or forward. The owner draws the tabs' contents
// through OnDraw; a click on a tab selects it.
#include <memory>

#include "TabWindow.h"
#include "vcl/Bitmap.h"
#include "vcl/CustomControl.h"

enum TScrollerPos { spTop, spBottom };

using TDrawTabEvent = TClosure<void(TObject* Control, int Index, const TRect& R, bool Active)>;

class TqdTabSet : public TCustomControl {
 public:
  explicit TqdTabSet(TComponent* AOwner);
  ~TqdTabSet() override;

  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value);
  int InactiveBevelWidth() const { return inactiveBevelWidth_; }
  void SetInactiveBevelWidth(int Value);
  TColor InactiveColor() const { return inactiveColor_; }
  void SetInactiveColor(TColor Value);
  int InactiveShadowOffset() const { return inactiveShadowOffset_; }
  void SetInactiveShadowOffset(int Value);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int Value);
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int Value);
  int ScrollerWidth() const { return scrollerWidth_; }
  void SetScrollerWidth(int Value);
  int ScrollerHeight() const { return scrollerHeight_; }
  void SetScrollerHeight(int Value);
  TScrollerPos ScrollerPos() const { return scrollerPos_; }
  void SetScrollerPos(TScrollerPos Value);
  TColor ScrollerColor() const { return scrollerColor_; }
  void SetScrollerColor(TColor Value);
  int ScrollerBevelWidth() const { return scrollerBevelWidth_; }
  void SetScrollerBevelWidth(int Value);
  int ScrollerShadowOffset() const { return scrollerShadowOffset_; }
  void SetScrollerShadowOffset(int Value);
  TColor ScrollerArrowColor() const { return scrollerArrowColor_; }
  void SetScrollerArrowColor(TColor Value);
  TColor ScrollerArrowDisableColor() const { return scrollerArrowDisableColor_; }
  void SetScrollerArrowDisableColor(TColor Value);
  int TabCount() const { return tabCount_; }
  void SetTabCount(int Value);
  // -1: no tab is selected.
  int CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int Value);

  // The first and last shown tab (-1 when there is none).
  int FirstVisible() const { return window_.First; }
  int LastVisible() const { return window_.Last; }
  // How many tabs fit beside the scroll buttons (at least one while there
  // are tabs).
  int VisibleTabs();
  // The width of the bevels in use: BevelWidth, at most half the client's
  // sides, the tab width and half the tab height.
  int AdjustBevel();
  // The face of a shown tab inside its bevel; empty for other tabs.
  TRect GetTabRect(int Index);
  // The shown tab at a point of the tab row, or -1.
  int ItemAtPos(int X, int Y);
  // The scroll button at a point (0 back, 1 forward), or -1, also for a
  // button that cannot scroll now.
  int ButtonAtPos(int X, int Y);
  TRect GetButtonRect(int Index);
  bool CanScroll(TTabScroll Direction) const { return window_.CanScroll(Direction, tabCount_); }

  void WndProc(TMessage& Message) override;

  TNotifyEvent OnChange;
  TDrawTabEvent OnDraw;

 protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  void InvalidateTabsRect();
  void InvalidateTabRect(int Index);
  // Button 0 or 1, or both for -1.
  void InvalidateScroller(int Button);
  void DoDrawTab(int Index);
  // The button pressed and not yet released (-1: none).
  int PressedButton() const { return pressedButton_; }

 private:
  // The cell of tab row position Index - first, before the bevel.
  TRect TabCell(int Index);
  TRect TabRow();
  void RefitWindow();
  TColor ParentBackground();
  void PaintPage(int b);
  void PaintInactiveTab(int Index, int b);
  void PaintScroller(int Button);
  TBitmap* Arrow(int Button, bool Enabled);
  void BuildArrows();
  template <class T>
  void SetAndInvalidate(T& Field, const T& Value);
  template <class T>
  void SetScrollerLook(T& Field, const T& Value);

  int bevelWidth_ = 6;
  int shadowOffset_ = 50;
  int inactiveBevelWidth_ = 3;
  TColor inactiveColor_;
  int inactiveShadowOffset_ = 50;
  int tabWidth_ = 120;
  int tabHeight_ = 60;
  int scrollerWidth_ = 16;
  int scrollerHeight_ = 16;
  TScrollerPos scrollerPos_ = spTop;
  TColor scrollerColor_;
  int scrollerBevelWidth_ = 3;
  int scrollerShadowOffset_ = 50;
  TColor scrollerArrowColor_ = clLime;
  TColor scrollerArrowDisableColor_ = static_cast<TColor>(0x808080);
  int tabCount_ = 0;
  int currentIndex_ = -1;
  TTabWindow window_;
  int pressedTab_ = -1;
  int pressedButton_ = -1;
  // Back enabled, back disabled, forward enabled, forward disabled; built
  // again on the next paint after a change of the scrollers' look.
  std::unique_ptr<TBitmap> arrows_[4];
  bool arrowsValid_ = false;
};

namespace qdTabSet {
void Register();
}
