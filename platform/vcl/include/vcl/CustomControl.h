#pragma once
// A windowed control that paints itself through Canvas in Paint.
#include "vcl/ControlCanvas.h"
#include "vcl/WinControl.h"

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  TCanvas* Canvas() { return canvas_; }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  bool HasCustomPaint() const override { return true; }

 private:
  TControlCanvas* canvas_;
};
