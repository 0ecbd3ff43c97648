#pragma once
// The canvas of a control. While the control paints it draws on the paint
// DC; at other times it takes a DC of the control's window (or, for a
// windowless control, of its parent's, moved and clipped to the control) and
// gives it back once the current message has been handled.
#include "vcl/Canvas.h"

class TControl;

class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* Control) : control_(Control) {}
  ~TControlCanvas() override;

  TControl* Control() const { return control_; }
  // Gives back a DC this canvas took for itself.
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TControl* control_;
  HWND dcWindow_ = nullptr;
};
