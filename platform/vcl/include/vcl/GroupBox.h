#pragma once
// A frame with a caption around a group of controls.
#include "vcl/CustomControl.h"

class TGroupBox : public TCustomControl {
 public:
  explicit TGroupBox(TComponent* AOwner);

 protected:
  void Paint() override;
  // Children align inside the frame, below the caption.
  void AdjustClientRect(TRect& Rect) override;
  void WndProc(TMessage& Message) override;

 private:
  int CaptionHeight();
};
