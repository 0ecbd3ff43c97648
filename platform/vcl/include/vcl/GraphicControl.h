#pragma once
// A control without a window of its own: its parent paints it (through
// Canvas, clipped and moved to the control) and hands it its mouse messages.
#include "vcl/Control.h"
#include "vcl/ControlCanvas.h"

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  TCanvas* Canvas() { return canvas_; }
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Paint() {}

 private:
  TControlCanvas* canvas_;
};
