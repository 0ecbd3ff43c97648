#pragma once
// The small pop-up window that shows a hint text.
#include "vcl/CustomControl.h"

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The size the text needs, no wider than MaxWidth, at the origin.
  virtual TRect CalcHintRect(int MaxWidth, const AnsiString& Hint);
  // Shows Hint in Rect (screen coordinates) without taking the focus.
  virtual void ActivateHint(const TRect& Rect, const AnsiString& Hint);
  // Hides the hint.
  void ReleaseHandle();
  bool Active() const { return active_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

 private:
  bool active_ = false;
};
