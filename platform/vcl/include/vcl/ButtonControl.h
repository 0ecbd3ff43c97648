#pragma once
// The base of the controls on the system's BUTTON class (push buttons, check
// boxes, radio buttons): the window class and the click notification.
#include "vcl/WinControl.h"

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner);
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // The button style bits (BS_*) of the control.
  virtual DWORD ButtonStyle() const = 0;
  // The user clicked the window (BN_CLICKED).
  virtual void Clicked() { Click(); }
};
