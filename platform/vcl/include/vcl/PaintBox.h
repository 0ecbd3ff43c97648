#pragma once
// A windowless drawing area: OnPaint draws on Canvas.
#include "vcl/GraphicControl.h"

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
  }

  TNotifyEvent OnPaint;

 protected:
  void Paint() override { OnPaint(this); }
};
