#pragma once
// The DefaultShadow and ShadowOffset pair of the controls with a shaded
// non-client border (the edits and the list box), and when that border is
// theirs to paint.
#include "vcl/WinControl.h"

class TBorderShadow {
 public:
  bool DefaultShadow() const { return defaultShadow_; }
  // Stores the flag; a change repaints the frame of a control that has a
  // window.
  void SetDefaultShadow(TWinControl* Control, bool Value);
  int ShadowOffset() const { return offset_; }
  // Stores the offset clamped to 0..360; true when it changed.
  bool SetShadowOffset(int Value);
  // Whether Control paints its own border now: DefaultShadow is off and a
  // window exists (a window is never created just to paint its border).
  bool Owns(const TWinControl* Control) const { return !defaultShadow_ && Control->HandleAllocated(); }
  // Whether Message asks for the border again.
  static bool Repaints(const TMessage& Message) {
    return Message.Msg == WM_NCPAINT || Message.Msg == CM_PARENTCOLORCHANGED;
  }
  // The colour the shades are taken from: the parent's, without a parent
  // the control's own.
  static TColor Base(TWinControl* Control) {
    return Control->Parent() ? Control->Parent()->Brush()->Color() : Control->Color();
  }

 private:
  bool defaultShadow_ = true;
  int offset_ = 50;
};
