/*
 * Draws a caption without a window of its own, so it cannot hold the keyboard focus and refers to
 * another control for that. DoDrawText serves both drawing and measuring, so a subclass that
 * overrides it affects both.
 */
#pragma once
// A windowless text label.
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // Alt+accelerator of the caption focuses this control.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);

  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
  void Loaded() override;
  // TComponent reports a dying component here with opRemove. focusControl_ is a plain pointer that
  // owns nothing, so it would dangle if it were kept after its control is gone.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Draws (or with DT_CALCRECT measures) the caption in Rect.
  virtual void DoDrawText(TRect& Rect, UINT Flags);
  UINT DrawTextFlags() const;
  void AdjustBounds();

 private:
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  TWinControl* focusControl_ = nullptr;
};

// Adds no state or behaviour; the inherited constructor still takes the owner explicitly.
class TLabel : public TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
};
