#pragma once
// Unit qdSpeedButton: the flat windowless button of every form. A shaded
// bevel, an optional border, a caption, a bitmap or a drawn glyph,
// radio-style groups with a latched Down state, and auto-repeat while the
// left button is held on it.
#include <windows.h>

#include "SpeedButtonGlyph.h"
#include "StoreChanged.h"
#include "vcl/Bitmap.h"
#include "vcl/GraphicControl.h"

class TqdSpeedButton : public TGraphicControl {
 public:
  explicit TqdSpeedButton(TComponent* AOwner);
  ~TqdSpeedButton() override;

  TQDButtonKind Kind() const { return kind_; }
  void SetKind(TQDButtonKind Value) { SetAndInvalidate(kind_, Value); }
  bool ShowKind() const { return showKind_; }
  void SetShowKind(bool Value) { SetAndInvalidate(showKind_, Value); }
  // The glyph's size in percent of the room inside bevel and border; 0
  // sizes it by the font instead.
  int KindPercent() const { return kindPercent_; }
  void SetKindPercent(int Value);
  // Horizontal place of the glyph.
  TAlignment AlignKind() const { return alignKind_; }
  void SetAlignKind(TAlignment Value) { SetAndInvalidate(alignKind_, Value); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value) { SetAndInvalidate(alignment_, Value); }
  // Vertical place of caption and glyph.
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value) { SetAndInvalidate(layout_, Value); }
  int Indent() const { return indent_; }
  void SetIndent(int Value) { SetAndInvalidate(indent_, Value); }
  bool Abbreviate() const { return abbreviate_; }
  void SetAbbreviate(bool Value) { SetAndInvalidate(abbreviate_, Value); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int ShadowOffset() const { return shadowOffset_; }
  void SetShadowOffset(int Value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { SetAndInvalidate(borderColor_, Value); }
  TColor ColorDown() const { return colorDown_; }
  void SetColorDown(TColor Value) { SetStateColor(colorDown_, Value, Pressed()); }
  TColor ColorDisabled() const { return colorDisabled_; }
  void SetColorDisabled(TColor Value) { SetStateColor(colorDisabled_, Value, !Enabled()); }
  TColor FontColorDown() const { return fontColorDown_; }
  void SetFontColorDown(TColor Value) { SetStateColor(fontColorDown_, Value, Pressed()); }
  TColor FontColorDisabled() const { return fontColorDisabled_; }
  void SetFontColorDisabled(TColor Value) { SetStateColor(fontColorDisabled_, Value, !Enabled()); }

  // Buttons of one parent with the same non-zero GroupIndex form a group
  // of which at most one is down.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value);
  bool Down() const { return down_; }
  void SetDown(bool Value);
  // Whether the down button of the group may be released; shared by the
  // whole group.
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value);

  // Shown instead of a glyph, transparent in the colour of its lower-left
  // pixel. The button keeps a copy.
  TBitmap* Bitmap() { return bitmap_; }
  void SetBitmap(TBitmap* Value);

  // Auto-repeat: OnAutoRepeat fires at the press, then every Speed ms once
  // Delay ms have passed, while the pointer stays on the button.
  int Speed = 100;
  int Delay = 500;
  // Looks pressed for as long as the left button is held, wherever the
  // pointer goes.
  bool KeepMouse = false;
  TNotifyEvent OnAutoRepeat;

  void WndProc(TMessage& Message) override;

 protected:
  enum TVisualState { vsUp = 0, vsDisabled = 1, vsPressed = 2, vsDown = 3 };

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Draws the glyph (unless ShowKind is false) and returns the caption's x.
  int DrawKind();
  // Tells the other buttons of the group this one's Down and AllowAllUp.
  void UpdateExclusive();

  TVisualState VisualState() const { return state_; }
  // The hidden window whose timer drives the auto-repeat.
  HWND RepeatWindow() const { return repeatWnd_; }

 private:
  template <class T>
  void SetAndInvalidate(T& Field, T Value) {
    if (StoreChanged(Field, Value)) Invalidate();
  }
  void SetStateColor(TColor& Field, TColor Value, bool Shown);
  bool Pressed() const { return state_ == vsPressed || state_ == vsDown; }
  void SetState(TVisualState Value);
  TColor TextColor();
  void ButtonPressed(TMessage& Message);
  void RepeatWndProc(TMessage& Message);
  void StopRepeat();
  void CancelPress();
  void PaintBevel(const TRect& Inside);
  void PaintCaption(int X, int Y);
  void PaintCaptionInRect(int Bevel);

  TQDButtonKind kind_ = qdbkNone;
  bool showKind_ = true;
  int kindPercent_ = 0;
  TAlignment alignKind_ = taCenter;
  TAlignment alignment_ = taCenter;
  TTextLayout layout_ = tlCenter;
  int indent_ = 0;
  bool abbreviate_ = false;
  int bevelWidth_ = 2;
  int shadowOffset_ = 50;
  int borderWidth_ = 0;
  TColor borderColor_;
  TColor colorDown_;
  TColor colorDisabled_;
  TColor fontColorDown_;
  TColor fontColorDisabled_;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  TBitmap* bitmap_;

  TVisualState state_ = vsUp;
  bool tracking_ = false;
  DWORD pressTick_ = 0;
  HWND repeatWnd_ = nullptr;
};

namespace qdSpeedButton {
void Register();
}
